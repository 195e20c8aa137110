/*
 * Decides whether a snapshot of a changed view keeps the picture as shown or the original frame.
 * The choice lives in QSettings under one key, as "shown" or "original"; g_bAnswered marks that
 * this run already has an answer. Choice returns the stored value whenever the flag is set or the
 * key exists, and asks only otherwise, through g_asker when one is set or else a message box, then
 * stores the answer through SetChoice. ForgetAnswer clears both so that the next Choice asks
 * again.
 */
#include "picture/CSnapshotKeep.h"

#include "common/SettingsKeys.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace {

// The UI thread's: snapshots are taken there.
bool g_bAnswered = false;
// Empty by default, in which case Choice falls back to AskInBox.
std::function<CSnapshotKeep::Keep(QWidget*, CSnapshotKeep::Keep)> g_asker;

CSnapshotKeep::Keep AskInBox(QWidget* pParent, CSnapshotKeep::Keep offered)
{
    QMessageBox box(pParent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Snapshot of a Changed View"));
    box.setText(
        QStringLiteral("The picture is zoomed or adjusted. Keep the picture as shown, or the original "
                       "frame? Either way the snapshot records the view and the frame it shows."));
    box.setInformativeText(
        QStringLiteral("The choice is kept; it can be changed in the Adjust panel (Ctrl+J)."));
    QPushButton* pShown = box.addButton(QStringLiteral("As shown"), QMessageBox::AcceptRole);
    // Both buttons take AcceptRole; any result other than clicking "As shown", including no click
    // at all, counts as the original frame.
    QPushButton* pOriginal = box.addButton(QStringLiteral("The original frame"), QMessageBox::AcceptRole);
    // The stored choice is offered as the default button.
    box.setDefaultButton(offered == CSnapshotKeep::Keep::AsShown ? pShown : pOriginal);
    box.exec();
    return box.clickedButton() == pShown ? CSnapshotKeep::Keep::AsShown : CSnapshotKeep::Keep::Original;
}

} // namespace

CSnapshotKeep::Keep CSnapshotKeep::Choice(QWidget* pParent)
{
    // A choice kept in the settings (in the Adjust panel, or an answer of an
    // earlier run) is the answer: the question is for a user who never chose.
    if (g_bAnswered || QSettings().contains(QLatin1String(SettingsKeys::kSnapshotKeeps)))
        return Stored();
    // The stored choice is passed as the offered one; with no key it is the original frame.
    const Keep answer = g_asker ? g_asker(pParent, Stored()) : AskInBox(pParent, Stored());
    SetChoice(answer);
    return answer;
}

CSnapshotKeep::Keep CSnapshotKeep::Stored()
{
    QSettings settings;
    // Any value other than "shown", a missing one included, reads as the original frame.
    return settings.value(QLatin1String(SettingsKeys::kSnapshotKeeps)).toString() == QLatin1String("shown")
               ? Keep::AsShown
               : Keep::Original;
}

void CSnapshotKeep::SetChoice(Keep keep)
{
    QSettings settings;
    settings.setValue(QLatin1String(SettingsKeys::kSnapshotKeeps),
                      keep == Keep::AsShown ? QStringLiteral("shown") : QStringLiteral("original"));
    // Once set, later calls to Choice in this run skip the settings lookup.
    g_bAnswered = true;
}

void CSnapshotKeep::SetAsker(std::function<Keep(QWidget*, Keep)> asker)
{
    g_asker = std::move(asker);
}

void CSnapshotKeep::ForgetAnswer()
{
    g_bAnswered = false;
    // The key is removed too, so the check in Choice fails and the next call asks again.
    QSettings().remove(QLatin1String(SettingsKeys::kSnapshotKeeps));
}
