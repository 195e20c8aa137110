#include "player/CFrameLabel.h"

#include "player/CPictureView.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

CFrameLabel::CFrameLabel(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void CFrameLabel::SetPlayingPicture(std::shared_ptr<const CFramePicture> pPicture)
{
    Show(std::move(pPicture), true);
}

void CFrameLabel::SetPicture(std::shared_ptr<const CFramePicture> pPicture)
{
    Show(std::move(pPicture), false);
}

void CFrameLabel::Show(std::shared_ptr<const CFramePicture> pPicture, bool bPlaying)
{
    m_bPlaying = bPlaying;
    m_pPicture = std::move(pPicture);
    m_image = m_pPicture ? QImage(m_pPicture->arrPixels.data(), m_pPicture->nWidth, m_pPicture->nHeight,
                                  m_pPicture->nWidth * 4, QImage::Format_RGB32)
                         : QImage();
    MakeAdjusted();
    update();
}

void CFrameLabel::SetView(const CPictureView* pView)
{
    if (m_pView != nullptr)
        disconnect(m_pView, nullptr, this, nullptr);
    m_pView = pView;
    if (m_pView != nullptr)
        connect(m_pView, &CPictureView::Changed, this, &CFrameLabel::OnViewChanged);
    MakeAdjusted();
    update();
}

void CFrameLabel::OnViewChanged()
{
    // The levels are applied once per change of them, not once per paint:
    // a pan repaints the copy already made.
    const CPictureAdjust adjust = m_pView != nullptr ? m_pView->Adjust() : CPictureAdjust();
    if (!(adjust == m_adjustedWith))
        MakeAdjusted();
    update();
}

void CFrameLabel::MakeAdjusted()
{
    m_adjustedWith = m_pView != nullptr ? m_pView->Adjust() : CPictureAdjust();
    if (m_image.isNull() || !m_adjustedWith.IsChanged() || m_bPlaying) {
        m_adjusted = m_image;
        return;
    }
    // A copy of its own: the decoded frame is shared and never changed.
    QImage adjusted = m_image.copy();
    m_adjustedWith.Apply(adjusted.bits(), adjusted.width(), adjusted.height(),
                         static_cast<int>(adjusted.bytesPerLine()));
    m_adjusted = std::move(adjusted);
}

QImage CFrameLabel::ShownImage() const
{
    if (m_adjusted.isNull())
        return {};
    if (m_pView == nullptr || !m_pView->IsZoomed())
        return m_adjusted.copy();
    return m_adjusted.copy(m_pView->ZoomRect());
}

void CFrameLabel::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (m_pView != nullptr && m_pView->Transform().HasPicture() &&
        m_pView->Transform().SourceWidth() == m_image.width() &&
        m_pView->Transform().SourceHeight() == m_image.height()) {
        // Only the source pixels in the window are drawn, whatever the zoom.
        const QRect source = m_pView->ZoomRect();
        const CViewTransform::Rect target = m_pView->Transform().ScreenRectOf(
            {double(source.x()), double(source.y()), double(source.width()), double(source.height())});
        // On whole screen pixels: one source pixel per screen pixel then
        // lands on one, not across two.
        const QRectF targetRect(std::floor(target.x + 1e-6), std::floor(target.y + 1e-6), target.width,
                                target.height);
        // Black only around the picture: while playing zoomed the picture
        // covers the window, and each picture is drawn once, not twice.
        const QRect covered(
            QPoint(int(std::ceil(targetRect.left())), int(std::ceil(targetRect.top()))),
            QPoint(int(std::floor(targetRect.right())) - 1, int(std::floor(targetRect.bottom())) - 1));
        const QRegion black = QRegion(rect()).subtracted(QRegion(covered));
        for (const QRect& part : black)
            painter.fillRect(part, Qt::black);
        // Fitted, the picture is scaled smoothly as the engine shows it;
        // zoomed, nearest pixel shows each recorded pixel as a square unless
        // smooth is chosen.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_pView->Smooth() || !m_pView->IsZoomed());
        painter.drawImage(targetRect, m_adjusted, QRectF(source));
        return;
    }
    painter.fillRect(rect(), Qt::black);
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
    painter.drawImage(target, m_adjusted);
}
