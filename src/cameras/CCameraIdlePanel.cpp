/*
 * Paints a camera's idle state: a black panel with the idle picture centred above a strip three
 * text lines high, and the panel's text drawn under the picture. The picture is only ever shrunk
 * to fit, never enlarged, and SetText repaints with the new words.
 */
#include "cameras/CCameraIdlePanel.h"

#include "gui/Pictures.h"
#include "res/resource.h"

#include <QPainter>

CCameraIdlePanel::CCameraIdlePanel(QWidget* pParent)
    : QWidget(pParent), m_picture(PicturePath(IDB_IDLE_PANEL))
{
    // paintEvent fills every pixel black, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCameraIdlePanel::SetText(const QString& strText)
{
    m_strText = strText;
    update();
}

void CCameraIdlePanel::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Three lines' height is reserved for wrapped text.
    const int nTextHeight = fontMetrics().height() * 3;
    QRect rcText(8, height() - nTextHeight - 8, width() - 16, nTextHeight);
    if (!m_picture.isNull()) {
        // Fitted within the margins above the text strip; max(1, ...) keeps the target size
        // positive in a very small panel.
        const QSize size = m_picture.size().scaled(
            std::max(1, width() - 16), std::max(1, height() - nTextHeight - 24), Qt::KeepAspectRatio);
        // Only shrinks: a picture 400 pixels wide, in an area that could fit 600, stays at 400.
        const QSize shown = size.width() < m_picture.width() ? size : m_picture.size();
        const QRect rcPicture(
            QPoint((width() - shown.width()) / 2, (height() - nTextHeight - shown.height()) / 2), shown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rcPicture, m_picture);
        // The text starts 8 pixels below the picture rather than at the bottom of the panel.
        rcText.moveTop(rcPicture.bottom() + 8);
    }
    painter.setPen(Qt::white);
    // drawText with flags draws the string as it is: no markup is read.
    painter.drawText(rcText, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_strText);
}
