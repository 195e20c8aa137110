#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QString>

#include <vector>

// "Keyboard Shortcuts" (F1, and the application menu): every key of the
// window with what it does, in one place instead of only in tooltips.
class CKeyboardShortcutsDlg : public QDialog {
    Q_OBJECT

  public:
    struct Shortcut {
        std::vector<QKeySequence> arrKeys; // any of them
        QString strAction;
    };
    struct Group {
        QString strHeading;
        std::vector<Shortcut> arrShortcuts;
    };
    // The keys as the window binds them, grouped as a reviewer meets them.
    static const std::vector<Group>& Groups();

    explicit CKeyboardShortcutsDlg(QWidget* pParent = nullptr);

    // The keys as they are written in the list: "Right or .".
    static QString KeysText(const Shortcut& shortcut);
};
