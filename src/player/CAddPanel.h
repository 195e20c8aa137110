#pragma once

#include <QPixmap>
#include <QWidget>

// The player view's idle panel: black, with the program's 390 x 86 picture
// in its centre, never scaled (a narrower panel clips it evenly).
class CAddPanel : public QWidget {
  public:
    explicit CAddPanel(QWidget* pParent = nullptr);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    QPixmap m_picture;
};
