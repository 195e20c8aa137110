#pragma once

#include "gui/Pictures.h"

#include <QImage>
#include <QWidget>

class CSnapShotWnd;

// One of a snapshot viewer's five 20 x 20 picture buttons: the picture, a
// raised frame while the pointer is over it, and the viewer's action when the
// left button is released on it.
class CSnapShotButtonWnd : public QWidget {
    Q_OBJECT

  public:
    using Action = void (CSnapShotWnd::*)();

    CSnapShotButtonWnd(CSnapShotWnd* pOwner, Action action, Picture picture, const QString& strName,
                       const QString& strTip);

    bool IsHovered() const { return m_bHover; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;

  private:
    CSnapShotWnd* m_pOwner;
    Action m_action;
    bool m_bHover = false;
    QImage m_picture;
};
