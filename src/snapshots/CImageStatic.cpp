/*
 * Shows one snapshot's picture fitted to the widget and centred on black; the picture is decoded
 * once in SetSnapshot and drawn with nearest-pixel scaling.
 */
#include "snapshots/CImageStatic.h"

#include "snapshots/CSnapShot.h"

#include <QPainter>

CImageStatic::CImageStatic(QWidget* pParent) : QWidget(pParent)
{
    // Each paint fills the whole widget, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CImageStatic::SetSnapshot(CSnapShot* pSnapshot)
{
    m_pSnapshot = pSnapshot;
    // A null snapshot or a failed load leaves a null picture, which paints only black.
    m_picture =
        (m_pSnapshot != nullptr && m_pSnapshot->LoadPicture()) ? m_pSnapshot->FullPicture() : QImage();
    update();
}

QRect CImageStatic::PictureRect() const
{
    if (m_pSnapshot == nullptr || m_picture.isNull())
        return {};
    const QRect rcClient = rect();
    const QRect rcFit = m_pSnapshot->FitRect(rcClient);
    // FitRect returns a size at 0,0, and the spare room is split evenly; for example, a 400x300
    // area with a 400x225 fit gives dy 37.
    const int dx = rcFit.width() == rcClient.width() ? 0 : (rcClient.width() - rcFit.width()) / 2;
    const int dy = rcFit.height() == rcClient.height() ? 0 : (rcClient.height() - rcFit.height()) / 2;
    return {rcClient.left() + dx, rcClient.top() + dy, rcFit.width(), rcFit.height()};
}

void CImageStatic::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect rcPicture = PictureRect();
    if (rcPicture.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rcPicture, m_picture);
}
