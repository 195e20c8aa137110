/*
 * Shows a thumbnail map of the picture with the shown part outlined. SetView sizes the widget from
 * the picture's shape, keeps the thumbnail and the shown fractions, and asks for a repaint.
 * paintEvent then draws them inside a one-pixel frame.
 */
#include "picture/CViewOverview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CViewOverview::CViewOverview(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_NativeWindow);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void CViewOverview::SetView(double fShape, const QImage& thumbnail, const QRectF& shown)
{
    // A shape of zero or less falls back to 16:9.
    const double fSafeShape = fShape > 0.0 ? fShape : 16.0 / 9.0;
    // For example, shape 16/9 gives 160 x 90 and shape 0.5 gives 80 x 160; neither side goes below
    // 1.
    const QSize size =
        fSafeShape >= 1.0
            ? QSize(kLongSide, std::max(1, static_cast<int>(std::lround(kLongSide / fSafeShape))))
            : QSize(std::max(1, static_cast<int>(std::lround(kLongSide * fSafeShape))), kLongSide);
    // Adds one pixel on each side for the frame.
    resize(size + QSize(2, 2));
    m_thumbnail = thumbnail;
    m_shown = shown;
    update();
}

void CViewOverview::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(60, 60, 60));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (!m_thumbnail.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(inner, m_thumbnail);
    }
    painter.setPen(QPen(QColor(255, 200, 40), 2));
    painter.setBrush(Qt::NoBrush);
    // The fractions are scaled to the inner rectangle, so x 0.5 starts 80 pixels in. Sides are at
    // least 3 pixels so a tiny part stays visible.
    const QRectF outline(inner.x() + m_shown.x() * inner.width(), inner.y() + m_shown.y() * inner.height(),
                         std::max(m_shown.width() * inner.width(), 3.0),
                         std::max(m_shown.height() * inner.height(), 3.0));
    painter.drawRect(outline);
    painter.setPen(QColor(230, 230, 230));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
