#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The page switcher of the navigation bar: the active page's caption on top,
// the page itself below it, and one large button per page at the foot.
class CControlOutLook : public QWidget {
    Q_OBJECT

  public:
    explicit CControlOutLook(QWidget* pParent = nullptr);
    ~CControlOutLook() override;

    // Adds a page (the switcher takes it over) with its button.
    void AddTab(QWidget* pPage, const QString& strName, const QIcon& icon);
    void SetActiveTab(int nTab);
    // Page-change animation: the new page slides in from below.
    void EnableAnimation(bool bEnable) { m_bAnimation = bEnable; }
    bool IsAnimationEnabled() const { return m_bAnimation; }
    int GetActiveTab() const;
    int GetTabCount() const { return static_cast<int>(m_arrButtons.size()); }
    QToolButton* TabButton(int nTab) const { return m_arrButtons[static_cast<std::size_t>(nTab)]; }
    QString ActiveCaption() const;

  private:
    QLabel* m_pCaption;
    QStackedWidget* m_pPages;
    QVBoxLayout* m_pButtonColumn;
    std::vector<QToolButton*> m_arrButtons;
    bool m_bAnimation = true;
};
