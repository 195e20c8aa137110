#include "player/CSeparatorEx.h"
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CSeparatorEx::CSeparatorEx(QWidget* pParent) : QWidget(pParent)
{
    // Every move over the bar is seen, not only moves with a button held.
    setMouseTracking(true);
}

void CSeparatorEx::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    const QRect rcClient = rect();
    painter.setPen(m_clrBorder);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rcClient.adjusted(0, 0, -1, -1));

    const QRect rc = rcClient.adjusted(1, 1, -1, -1);
    if (rc.isEmpty())
        return;
    // Vertical gradient in bands of one blended colour each.
    const int nHeight = rc.height();
    const int nBand = std::max(1, nHeight / 255);
    for (int y = 0; y < nHeight; y += nBand) {
        const double f = nHeight > 1 ? static_cast<double>(y) / (nHeight - 1) : 0.0;
        const auto blend = [f](int a, int b) { return static_cast<int>(a + (b - a) * f); };
        const QColor clr(blend(m_clrTop.red(), m_clrBottom.red()),
                         blend(m_clrTop.green(), m_clrBottom.green()),
                         blend(m_clrTop.blue(), m_clrBottom.blue()));
        painter.fillRect(rc.left(), rc.top() + y, rc.width(), std::min(nBand, nHeight - y), clr);
    }

    // Nine 2 x 2 grip dots, dark with a light bottom-right pixel.
    const int xFirst = rc.left() + (rc.width() / 2 - 20);
    const int yTop = rc.top() + (rc.height() / 2 - 1);
    for (int i = 0; i < 9; ++i) {
        const int x = xFirst + 5 * i;
        painter.fillRect(x, yTop, 2, 2, m_clrGrip);
        painter.fillRect(x + 1, yTop + 1, 1, 1, m_clrTop);
    }
}

void CSeparatorEx::OnPointerAt(const QPoint& ptLocal)
{
    if (rect().contains(ptLocal)) {
        // Held, so that the move that leaves the bar comes here too.
        if (QWidget::mouseGrabber() != this)
            grabMouse();
        if (m_bHover != 1) {
            // Set first: the parent may move the bar away from under the mouse.
            m_bHover = 1;
            if (m_bNotify == 1)
                emit PointerEntered();
        }
    } else {
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        m_bHover = 0;
    }
}

void CSeparatorEx::mouseMoveEvent(QMouseEvent* pEvent)
{
    OnPointerAt(pEvent->position().toPoint());
    QWidget::mouseMoveEvent(pEvent);
}

void CSeparatorEx::enterEvent(QEnterEvent* pEvent)
{
    OnPointerAt(pEvent->position().toPoint());
    QWidget::enterEvent(pEvent);
}

void CSeparatorEx::leaveEvent(QEvent* pEvent)
{
    // The bar may have been moved away from under the mouse.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_bHover = 0;
    QWidget::leaveEvent(pEvent);
}
