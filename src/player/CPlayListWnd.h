#pragma once

#include <QWidget>

class CPlayListTreeCtrl;
class CSeparatorEx;

// The "Videos" page of the navigation bar: a hint line on top, a divider and
// the play list tree below it.
class CPlayListWnd : public QWidget {
    Q_OBJECT

  public:
    explicit CPlayListWnd(QWidget* pParent = nullptr);
    ~CPlayListWnd() override;

    CPlayListTreeCtrl& Tree() const { return *m_pTree; }
    CSeparatorEx& Separator() const { return *m_separator; }

    static const char* HintText() { return "Double click a Video to play."; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    CSeparatorEx* m_separator;
    CPlayListTreeCtrl* m_pTree;
};
