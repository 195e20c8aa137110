/*
 * Paints the idle panel black and centres the picture by half its 390 x 86 size, offsets 195 and
 * 43.
 */
#include "player/CAddPanel.h"

#include "gui/Pictures.h"

#include <QPainter>

CAddPanel::CAddPanel(QWidget* pParent) : QWidget(pParent), m_picture(PicturePath(Picture::IdlePanel))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CAddPanel::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(width() / 2 - 195, height() / 2 - 43, m_picture);
}
