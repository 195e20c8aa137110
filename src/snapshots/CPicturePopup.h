#pragma once

#include <QImage>
#include <QWidget>

// A snapshot shown full size: a frameless, topmost tool window of exactly the
// picture's size with no time-out, which closes and frees itself when the
// user releases the left mouse button or double-clicks inside it.
class CPicturePopup : public QWidget {
    Q_OBJECT

  public:
    explicit CPicturePopup(const QImage& picture);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

  private:
    QImage m_picture;
};
