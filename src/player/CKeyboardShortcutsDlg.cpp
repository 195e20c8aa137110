/*
 * Builds the list of keys once, as three groups of keys and what they do, and shows it in a
 * two-column dialog with a bold heading row above each group. The view's and the grid's commands
 * are read from the player's command table by owner; the keys the main window binds itself are
 * written here by hand, so a key changed there has to be changed here as well.
 */
#include "player/CKeyboardShortcutsDlg.h"

#include "playback/CPlayerCommands.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

const std::vector<CKeyboardShortcutsDlg::Group>& CKeyboardShortcutsDlg::Groups()
{
    // The lambda runs on the first call only; the vector lives for the rest of the program and
    // every later call returns the same object.
    static const std::vector<Group> s_arrGroups = [] {
        // The player's own commands come from its table; the main window's
        // keys follow them where a reviewer looks for them.
        const auto fromTable = [](CPlayerCommands::Owner owner) {
            // Keeps the table's order and takes only the rows of the owner asked for.
            std::vector<Shortcut> arrShortcuts;
            for (const CPlayerCommands::Row& row : CPlayerCommands::Table())
                if (row.owner == owner)
                    arrShortcuts.push_back({row.arrKeys, row.strText});
            return arrShortcuts;
        };
        Group playing{QStringLiteral("While a video plays"), fromTable(CPlayerCommands::Owner::View)};
        // Appended after the view's table rows, so Ctrl+E is listed last in its group.
        playing.arrShortcuts.push_back(
            {{QKeySequence(Qt::CTRL | Qt::Key_E)}, QStringLiteral("Export the clip from In to Out")});
        Group grid{QStringLiteral("Cameras side by side"),
                   {{{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
                     QStringLiteral("Play all cameras of the event")}}};
        // The grid's table rows follow the hand-written Ctrl+Shift+A entry.
        for (Shortcut& shortcut : fromTable(CPlayerCommands::Owner::Grid))
            grid.arrShortcuts.push_back(std::move(shortcut));
        Group anywhere{
            QStringLiteral("Anywhere in the window"),
            {
                {{QKeySequence(Qt::CTRL | Qt::Key_O)},
                 QStringLiteral("Open a package, a .qvplayer file or a video")},
                {{QKeySequence(Qt::Key_F11)}, QStringLiteral("Full screen")},
                {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                 QStringLiteral(
                     "Copy the clock time line of the frame on screen (a line per camera side by side)")},
                {{QKeySequence(Qt::Key_F1)}, QStringLiteral("This list of keys")},
            }};
        return std::vector<Group>{std::move(playing), std::move(grid), std::move(anywhere)};
    }();
    return s_arrGroups;
}

QString CKeyboardShortcutsDlg::KeysText(const Shortcut& shortcut)
{
    return CPlayerCommands::KeysText(shortcut.arrKeys);
}

CKeyboardShortcutsDlg::CKeyboardShortcutsDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    auto* pList = new QTreeWidget(this);
    pList->setColumnCount(2);
    pList->setHeaderLabels({QStringLiteral("Keys"), QStringLiteral("What they do")});
    pList->setRootIsDecorated(false);
    pList->setSelectionMode(QAbstractItemView::NoSelection);
    pList->setFocusPolicy(Qt::NoFocus);
    // Headings and shortcuts are all top-level rows; only the bold, spanned heading marks a group,
    // which is why the root decoration is off.
    for (const Group& group : Groups()) {
        auto* pHeading = new QTreeWidgetItem(pList, {group.strHeading});
        pHeading->setFirstColumnSpanned(true);
        QFont bold = pHeading->font(0);
        bold.setBold(true);
        pHeading->setFont(0, bold);
        for (const Shortcut& shortcut : group.arrShortcuts)
            new QTreeWidgetItem(pList, {KeysText(shortcut), shortcut.strAction});
    }
    // The keys column is as wide as its widest text and the description column takes the rest.
    pList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pList->header()->setStretchLastSection(true);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pList);
    pLayout->addWidget(pButtons);
    resize(560, 560);
}
