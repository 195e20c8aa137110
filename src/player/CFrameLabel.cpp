#include "player/CFrameLabel.h"

#include <QPainter>

CFrameLabel::CFrameLabel(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void CFrameLabel::SetPicture(std::shared_ptr<const CFramePicture> pPicture)
{
    m_pPicture = std::move(pPicture);
    m_image = m_pPicture ? QImage(m_pPicture->arrPixels.data(), m_pPicture->nWidth, m_pPicture->nHeight,
                                  m_pPicture->nWidth * 4, QImage::Format_RGB32)
                         : QImage();
    update();
}

void CFrameLabel::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    // The picture's shape on screen: its pixels' shape times their count.
    const double fShape = static_cast<double>(m_pPicture->nWidth) * m_pPicture->nSarNum /
                          (static_cast<double>(m_pPicture->nHeight) * m_pPicture->nSarDen);
    int nWidth = width();
    int nHeight = static_cast<int>(nWidth / fShape + 0.5);
    if (nHeight > height()) {
        nHeight = height();
        nWidth = static_cast<int>(nHeight * fShape + 0.5);
    }
    const QRect target((width() - nWidth) / 2, (height() - nHeight) / 2, nWidth, nHeight);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
