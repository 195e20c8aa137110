/*
 * Draws a bold white label on a red box as a native child window that lets clicks and the wheel
 * through, hidden until it has text. SetText resizes it to the text plus padding and shows it only
 * when the text is not empty; PlaceAt only moves it.
 */
#include "picture/CViewBadge.h"

#include <QPainter>

namespace {

constexpr int kPadding = 6;

} // namespace

CViewBadge::CViewBadge(QWidget* pParent) : QWidget(pParent)
{
    // A native window of its own, so it can stack above the engine's native video window; opaque
    // because the paint fills its whole rect.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks and the wheel reach the picture beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = this->font();
    font.setBold(true);
    setFont(font);
    hide();
}

void CViewBadge::SetText(const QString& strText)
{
    m_strText = strText;
    // Padding on both sides but one padding of height: a 100x16 text gives a 112x22 badge.
    const QSize size = fontMetrics().size(Qt::TextSingleLine, m_strText) + QSize(2 * kPadding, kPadding);
    resize(size);
    setVisible(!m_strText.isEmpty());
    update();
}

void CViewBadge::PlaceAt(QPoint topLeft)
{
    move(topLeft);
}

void CViewBadge::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(200, 30, 30));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_strText);
}
