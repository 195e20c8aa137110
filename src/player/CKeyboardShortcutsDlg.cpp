#include "player/CKeyboardShortcutsDlg.h"

#include "playback/CPlayerCommands.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

const std::vector<CKeyboardShortcutsDlg::Group>& CKeyboardShortcutsDlg::Groups()
{
    static const std::vector<Group> s_arrGroups = [] {
        // Every keyed command of the table, in its order, under the heading
        // where a reviewer looks for it.
        using Heading = CPlayerCommands::Heading;
        const auto fromTable = [](Heading heading) {
            std::vector<Shortcut> arrShortcuts;
            for (const CPlayerCommands::Row& row : CPlayerCommands::Table())
                if (!row.arrKeys.empty() && CPlayerCommands::HeadingOf(row) == heading)
                    arrShortcuts.push_back({row.arrKeys, row.strText});
            return arrShortcuts;
        };
        return std::vector<Group>{
            {QStringLiteral("While a video plays"), fromTable(Heading::Playing)},
            {QStringLiteral("Cameras side by side"), fromTable(Heading::Cameras)},
            {QStringLiteral("Anywhere in the window"), fromTable(Heading::Anywhere)},
        };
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
    for (const Group& group : Groups()) {
        auto* pHeading = new QTreeWidgetItem(pList, {group.strHeading});
        pHeading->setFirstColumnSpanned(true);
        QFont bold = pHeading->font(0);
        bold.setBold(true);
        pHeading->setFont(0, bold);
        for (const Shortcut& shortcut : group.arrShortcuts)
            new QTreeWidgetItem(pList, {KeysText(shortcut), shortcut.strAction});
    }
    pList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pList->header()->setStretchLastSection(true);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pList);
    pLayout->addWidget(pButtons);
    resize(560, 560);
}
