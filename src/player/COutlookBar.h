#pragma once

#include <QDockWidget>
#include <QIcon>

class CControlOutLook;

// The navigation bar on the left of the main window, titled "Shortcuts":
// resizable, but it cannot be floated, closed or torn apart.
class COutlookBar : public QDockWidget {
    Q_OBJECT

  public:
    explicit COutlookBar(QWidget* pParent = nullptr);
    ~COutlookBar() override;

    CControlOutLook* GetUnderlyingWindow() const { return m_pSwitcher; }

  private:
    CControlOutLook* m_pSwitcher;
};
