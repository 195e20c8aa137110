#include "snapshots/SnapshotMessages.h"

#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapFileHandler.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>

bool HandleSnapshotMessage(QEvent* pEvent, CThumbnailListCtrl& list, QWidget* pMessageParent)
{
    const int nType = static_cast<int>(pEvent->type());
    if (nType != WM_SNAPSHOT_READY && nType != WM_SNAPSHOT_FAILED)
        return false;
    auto* pSnapshotEvent = dynamic_cast<CSnapshotEvent*>(pEvent);
    if (pSnapshotEvent == nullptr || pSnapshotEvent->Snapshot() == nullptr)
        return true;
    std::unique_ptr<CSnapShot> pSnapshot = pSnapshotEvent->TakeSnapshot();
    if (nType == WM_SNAPSHOT_READY) {
        list.AddSnapshot(std::move(pSnapshot));
        return true;
    }
    // Without a private folder there was no path; the temporary folder is
    // what could not be used.
    const QString strPath = pSnapshot->GetPath().isEmpty() ? QDir::tempPath() : pSnapshot->GetPath();
    pSnapshot.reset();
    // One box at a time: a failure that comes while it is shown is added to
    // it, so each failure is shown once and never as a stack of boxes.
    static QPointer<QMessageBox> s_pShown;
    if (s_pShown != nullptr) {
        s_pShown->setText(s_pShown->text() + QLatin1Char('\n') + strPath);
        return true;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error!"),
                    QStringLiteral("Unable to create snapshot for:\n%1").arg(strPath), QMessageBox::Ok,
                    pMessageParent);
    box.setTextFormat(Qt::PlainText);
    s_pShown = &box;
    box.exec();
    return true;
}
