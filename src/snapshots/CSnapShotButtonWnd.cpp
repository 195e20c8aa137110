/*
 * Paints one of the viewer's picture buttons and, on a left-button release, calls the viewer
 * member function it was built with. Pictures come from a run-wide cache keyed by Picture, so each
 * file is read once however many viewers exist. The hover flag is set on enter, cleared on leave,
 * and only decides whether paintEvent adds the raised frame.
 */
#include "snapshots/CSnapShotButtonWnd.h"

#include "gui/Pictures.h"
#include "snapshots/CSnapShotWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <map>

namespace {

// Each picture is read once per run and shared by every viewer's button.
QImage CachedPicture(Picture picture)
{
    static std::map<Picture, QImage> s_cache;
    auto it = s_cache.find(picture);
    if (it == s_cache.end())
        it = s_cache.emplace(picture, QImage(PicturePath(picture))).first;
    return it->second;
}

} // namespace

CSnapShotButtonWnd::CSnapShotButtonWnd(CSnapShotWnd* pOwner, Action action, Picture picture,
                                       const QString& strName, const QString& strTip)
    : QWidget(pOwner), m_pOwner(pOwner), m_action(action), m_picture(CachedPicture(picture))
{
    setObjectName(strName);
    setCursor(Qt::PointingHandCursor);
    setToolTip(strTip);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Created with an empty rectangle; the viewer places it once it shows its
    // picture.
    setGeometry(0, 0, 0, 0);
}

void CSnapShotButtonWnd::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Only the picture's top-left 20 x 20 pixels are drawn, at the button's origin; the white fill
    // covers any room beyond them.
    painter.drawImage(QPoint(0, 0), m_picture, QRect(0, 0, 20, 20));
    if (m_bHover) {
        const QRect r = rect();
        // Light top and left edges with dark bottom and right edges give the raised look.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

void CSnapShotButtonWnd::enterEvent(QEnterEvent* pEvent)
{
    QWidget::enterEvent(pEvent);
    // Repaints only when the state changes, since enter can arrive while already hovered.
    if (!m_bHover) {
        m_bHover = true;
        update();
    }
}

void CSnapShotButtonWnd::leaveEvent(QEvent* pEvent)
{
    QWidget::leaveEvent(pEvent);
    m_bHover = false;
    update();
}

void CSnapShotButtonWnd::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Other buttons do nothing; the action runs on the owning viewer through the member pointer.
    if (pEvent->button() == Qt::LeftButton)
        (m_pOwner->*m_action)();
}

void CSnapShotButtonWnd::moveEvent(QMoveEvent* pEvent)
{
    QWidget::moveEvent(pEvent);
    update();
}
