/*
 * Shows a picture unscaled in a borderless topmost window of its size, which deletes itself when
 * closed by a left-button release or double-click.
 */
#include "snapshots/CPicturePopup.h"

#include <QMouseEvent>
#include <QPainter>

CPicturePopup::CPicturePopup(const QImage& picture)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(picture)
{
    // Closing deletes the widget, so no owner needs to keep or free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_picture.size());
}

void CPicturePopup::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void CPicturePopup::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        close();
}

void CPicturePopup::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        close();
}
