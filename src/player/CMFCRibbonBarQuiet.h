#pragma once

#include <QWidget>

class QAbstractButton;
class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;

// The command bar at the top of the main window, kept minimised: a row of
// the application button, the tab names and, at the right end, the about
// button. A tab's panel drops down while its name is clicked. A right click
// on the bar opens nothing.
class CMFCRibbonBarQuiet : public QWidget {
    Q_OBJECT

  public:
    explicit CMFCRibbonBarQuiet(QWidget* pParent = nullptr);
    ~CMFCRibbonBarQuiet() override;

    // The application button: its picture, tooltip and the menu it drops.
    void SetApplicationButton(const QPixmap& picture, const QString& strToolTip, QMenu* pMenu);
    // A tab with its name and the panel it drops down.
    QToolButton* AddCategory(const QString& strName, QMenu* pPanel);
    // The button at the right end of the tab row.
    void AddToTabs(QAction* pAction);

    QAbstractButton* ApplicationButton() const { return m_pApplicationButton; }
    QMenu* ApplicationMenu() const { return m_pApplicationMenu; }

  protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    QHBoxLayout* m_pLayout;
    QAbstractButton* m_pApplicationButton;
    QMenu* m_pApplicationMenu = nullptr;
    int m_nTabCount = 0;
};
