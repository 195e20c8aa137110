/*
 * Paints a button with no keyboard focus as a picture: a hover picture under the mouse, ticked
 * pictures when checked, greyed when disabled, and nudged one pixel while pressed. An optional
 * label is drawn to the picture's left or right.
 */
#include "player/CPictureButton.h"

#include <QIcon>
#include <QPainter>

namespace {
constexpr int kGap = 4;
constexpr int kMargin = 4;
} // namespace

CPictureButton::CPictureButton(Picture normal, Picture hover, QWidget* pParent)
    : QAbstractButton(pParent), m_normal(PicturePath(normal)), m_hover(PicturePath(hover))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void CPictureButton::SetTickedPictures(Picture normal, Picture hover)
{
    m_tickedNormal = QPixmap(PicturePath(normal));
    m_tickedHover = QPixmap(PicturePath(hover));
}

void CPictureButton::SetLabel(const QString& strText, TextSide side)
{
    setText(strText);
    m_side = side;
    updateGeometry();
}

QSize CPictureButton::sizeHint() const
{
    // Picture plus a margin on each side, plus gap and text when a label shows: a 16×16 picture
    // with 40-pixel text asks for 68×24.
    int nWidth = m_normal.width() + 2 * kMargin;
    if (m_side != TextNone && !text().isEmpty())
        nWidth += kGap + fontMetrics().horizontalAdvance(text());
    return {nWidth, m_normal.height() + 2 * kMargin};
}

void CPictureButton::enterEvent(QEnterEvent* pEvent)
{
    m_bHover = true;
    update();
    QAbstractButton::enterEvent(pEvent);
}

void CPictureButton::leaveEvent(QEvent* pEvent)
{
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(pEvent);
}

void CPictureButton::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    // Ticked pictures apply only once SetTickedPictures has loaded them; until then a checked
    // button keeps its plain pictures.
    const bool bTicked = isCheckable() && isChecked() && !m_tickedNormal.isNull();
    QPixmap picture = bTicked ? (m_bHover && isEnabled() ? m_tickedHover : m_tickedNormal)
                              : (m_bHover && isEnabled() ? m_hover : m_normal);
    // Hover is ignored while disabled, and the chosen picture is greyed through the icon's
    // disabled mode.
    if (!isEnabled())
        picture = QIcon(picture).pixmap(picture.size(), QIcon::Disabled);
    if (isDown())
        painter.translate(1, 1);

    const int nTextWidth = m_side != TextNone ? fontMetrics().horizontalAdvance(text()) : 0;
    const int nContent = picture.width() + (nTextWidth > 0 ? kGap + nTextWidth : 0);
    // Picture and text are centred together, without the margins: 16 + 4 + 40 = 60 wide in an
    // 80-pixel button starts at x = 10.
    int x = (width() - nContent) / 2;
    const int yPicture = (height() - picture.height()) / 2;
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(150, 150, 150));
    if (m_side == TextLeft && nTextWidth > 0) {
        painter.drawText(QRect(x, 0, nTextWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += nTextWidth + kGap;
    }
    painter.drawPixmap(x, yPicture, picture);
    x += picture.width() + kGap;
    if (m_side == TextRight && nTextWidth > 0)
        painter.drawText(QRect(x, 0, nTextWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
