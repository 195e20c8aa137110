#include "player/CKeyboardShortcutsDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

const std::vector<CKeyboardShortcutsDlg::Group>& CKeyboardShortcutsDlg::Groups()
{
    static const std::vector<Group> s_arrGroups = {
        {QStringLiteral("While a video plays"),
         {
             {{QKeySequence(Qt::Key_Space)}, QStringLiteral("Play or pause")},
             {{QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Period)},
              QStringLiteral("One frame on (paused; held, it repeats)")},
             {{QKeySequence(Qt::SHIFT | Qt::Key_Left), QKeySequence(Qt::Key_Comma)},
              QStringLiteral("One frame back (paused; held, it repeats)")},
             {{QKeySequence(Qt::CTRL | Qt::Key_G)},
              QStringLiteral("Go to a frame number (the first is 1), a media time or a clock time")},
             {{QKeySequence(Qt::Key_Left)}, QStringLiteral("Jump back to two thirds of the way played")},
             {{QKeySequence(Qt::CTRL | Qt::Key_Up)}, QStringLiteral("Play faster, up to 4X")},
             {{QKeySequence(Qt::CTRL | Qt::Key_Down)}, QStringLiteral("Play slower, down to 0.25X")},
             {{QKeySequence(Qt::CTRL | Qt::Key_M)}, QStringLiteral("Sound on or off")},
             {{QKeySequence(Qt::Key_M)},
              QStringLiteral("Mark the frame on screen (paused first), with a title and a note")},
             {{QKeySequence(Qt::SHIFT | Qt::Key_M)},
              QStringLiteral("Mark a range: the first press marks its start, the second its end")},
             {{QKeySequence(Qt::CTRL | Qt::Key_Period), QKeySequence(Qt::CTRL | Qt::Key_Comma)},
              QStringLiteral("Go to the next or the previous marker, paused on its frame")},
             {{QKeySequence(Qt::Key_C)}, QStringLiteral("Captions on or off")},
             {{QKeySequence(Qt::Key_S)}, QStringLiteral("Take a snapshot of the frame on screen")},
             {{QKeySequence(Qt::Key_I)}, QStringLiteral("Set the clip's In on the frame on screen")},
             {{QKeySequence(Qt::Key_O)}, QStringLiteral("Set the clip's Out on the frame on screen")},
             {{QKeySequence(Qt::CTRL | Qt::Key_E)}, QStringLiteral("Export the clip from In to Out")},
             {{QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
              QStringLiteral("Zoom in (up to 16\u00D7); the wheel zooms about the pointer, a drag pans")},
             {{QKeySequence(Qt::Key_Minus)}, QStringLiteral("Zoom out, down to the whole picture")},
             {{QKeySequence(Qt::Key_0)}, QStringLiteral("Fit the whole picture")},
             {{QKeySequence(Qt::Key_1)}, QStringLiteral("One source pixel per screen pixel")},
             {{QKeySequence(Qt::CTRL | Qt::Key_J)},
              QStringLiteral("Adjust the picture: brightness, contrast, gamma, saturation, deinterlacing")},
             {{QKeySequence(Qt::Key_F), QKeySequence(Qt::Key_F11)}, QStringLiteral("Full screen")},
             {{QKeySequence(Qt::Key_Escape)}, QStringLiteral("Leave full screen")},
         }},
        {QStringLiteral("Cameras side by side"),
         {
             {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
              QStringLiteral("Play all cameras of the event")},
             {{QKeySequence(Qt::Key_BracketLeft)},
              QStringLiteral("Shift the focused camera one frame earlier")},
             {{QKeySequence(Qt::Key_BracketRight)},
              QStringLiteral("Shift the focused camera one frame later")},
             {{QKeySequence(Qt::SHIFT | Qt::Key_S)}, QStringLiteral("One picture of the whole grid")},
         }},
        {QStringLiteral("Anywhere in the window"),
         {
             {{QKeySequence(Qt::CTRL | Qt::Key_O)},
              QStringLiteral("Open a package, a .qvplayer file or a video")},
             {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
              QStringLiteral(
                  "Copy the clock time line of the frame on screen (a line per camera side by side)")},
             {{QKeySequence(Qt::Key_F1)}, QStringLiteral("This list of keys")},
         }},
    };
    return s_arrGroups;
}

QString CKeyboardShortcutsDlg::KeysText(const Shortcut& shortcut)
{
    QStringList arrTexts;
    for (const QKeySequence& key : shortcut.arrKeys)
        arrTexts << key.toString(QKeySequence::NativeText);
    return arrTexts.join(QStringLiteral(" or "));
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
