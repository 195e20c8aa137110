#include "picture/CFrameLabel.h"

#include "picture/CPictureCover.h"
#include "picture/CPictureSurface.h"
#include "picture/CPictureView.h"

#include "frames/PictureConversion.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

CFrameLabel::CFrameLabel(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void CFrameLabel::SetPlayingPicture(std::shared_ptr<const CPlanarPicture> pPicture)
{
    m_pPicture.reset();
    m_pShownPicture.reset();
    m_image = QImage();
    m_adjusted = QImage();
    m_pPlaying = std::move(pPicture);
    if (m_pPlaying && m_pCover != nullptr)
        if (std::shared_ptr<const CPlanarPicture> pCovered = m_pCover->CoverPlaying(*m_pPlaying))
            m_pPlaying = std::move(pCovered);
    m_pPartOf = nullptr;
    m_pWholeOf = nullptr;
    m_playingWhole = QImage();
    ShowPlaying();
}

void CFrameLabel::SetPicture(std::shared_ptr<const CFramePicture> pPicture)
{
    m_pPlaying.reset();
    m_pPartOf = nullptr;
    m_pWholeOf = nullptr;
    m_playingWhole = QImage();
    m_playingPart = QImage();
    m_pPlayingPartPixels.reset();
    if (m_pSurface != nullptr)
        m_pSurface->hide();
    m_pPicture = std::move(pPicture);
    CoverAgain();
}

void CFrameLabel::SetCover(CPictureCover* pCover)
{
    m_pCover = pCover;
    CoverAgain();
}

void CFrameLabel::CoverAgain()
{
    m_pShownPicture = m_pPicture;
    if (m_pPicture && m_pCover != nullptr)
        if (std::shared_ptr<const CFramePicture> pCovered = m_pCover->Cover(*m_pPicture))
            m_pShownPicture = std::move(pCovered);
    const CFramePicture* pShown = m_pShownPicture.get();
    m_image = pShown != nullptr ? QImage(pShown->arrPixels.data(), pShown->nWidth, pShown->nHeight,
                                         pShown->nWidth * 4, QImage::Format_RGB32)
                                : QImage();
    MakeAdjusted();
    update();
}

bool CFrameLabel::PictureGeometry(QRect& source, QRectF& target) const
{
    const Placement place = Place();
    source = place.source;
    target = place.target;
    return place.bValid;
}

void CFrameLabel::UseServerScaling(bool bUse)
{
    m_bServerScaling = bUse;
    if (!bUse && m_pSurface != nullptr)
        m_pSurface->hide();
    if (m_pPlaying)
        ShowPlaying();
}

bool CFrameLabel::ScalesOnServer() const
{
    return m_pSurface != nullptr && m_pSurface->isVisible();
}

void CFrameLabel::ShowPlaying()
{
    if (m_bServerScaling && !m_bNoSurface && m_pSurface == nullptr) {
        auto* pSurface = new CPictureSurface(this);
        pSurface->setGeometry(rect());
        if (pSurface->IsAvailable()) {
            m_pSurface = pSurface;
        } else {
            delete pSurface;
            m_bNoSurface = true;
        }
    }
    if (m_bServerScaling && m_pSurface != nullptr) {
        const Placement place = Place();
        if (place.bValid && MakePlayingPart(place.source, true)) {
            if (!m_pSurface->isVisible()) {
                m_pSurface->setGeometry(rect());
                m_pSurface->show();
            }
            if (m_pSurface->Draw(m_playingPart, QRectF(place.source).translated(-QPointF(m_partOrigin)),
                                 place.target, place.bSmooth))
                return;
        }
        m_pSurface->hide();
    }
    update();
}

void CFrameLabel::resizeEvent(QResizeEvent* /*pEvent*/)
{
    if (m_pSurface != nullptr)
        m_pSurface->setGeometry(rect());
    if (m_pPlaying)
        ShowPlaying();
}

void CFrameLabel::SetView(const CPictureView* pView)
{
    if (m_pView != nullptr)
        disconnect(m_pView, nullptr, this, nullptr);
    m_pView = pView;
    if (m_pView != nullptr)
        connect(m_pView, &CPictureView::Changed, this, &CFrameLabel::OnViewChanged);
    MakeAdjusted();
    if (m_pPlaying)
        ShowPlaying();
    else
        update();
}

void CFrameLabel::OnViewChanged()
{
    if (m_pPlaying) {
        ShowPlaying();
        return;
    }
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
    if (m_image.isNull() || !m_adjustedWith.IsChanged()) {
        m_adjusted = m_image;
        return;
    }
    // A copy of its own: the decoded frame is shared and never changed.
    QImage adjusted = m_image.copy();
    m_adjustedWith.Apply(adjusted.bits(), adjusted.width(), adjusted.height(),
                         static_cast<int>(adjusted.bytesPerLine()));
    m_adjusted = std::move(adjusted);
}

namespace {

// The levels of the view for a playing picture: the engine deinterlaced it
// already, as asked.
CPictureAdjust PlayingLevels(const CPictureView* pView)
{
    CPictureAdjust adjust = pView != nullptr ? pView->Adjust() : CPictureAdjust();
    adjust.deinterlace = CPictureAdjust::Deinterlace::Off;
    return adjust;
}

} // namespace

QImage CFrameLabel::AdjustedImage() const
{
    if (!m_pPlaying)
        return m_adjusted;
    // Made once per picture and levels: the overview asks on every step of
    // a drag.
    const CPictureAdjust adjust = PlayingLevels(m_pView);
    if (m_pWholeOf == m_pPlaying.get() && m_wholeAdjust == adjust)
        return m_playingWhole;
    m_pWholeOf = m_pPlaying.get();
    m_wholeAdjust = adjust;
    m_playingWhole = QImage();
    PicturePart part{0, 0, m_pPlaying->nWidth, m_pPlaying->nHeight};
    SwsContextPtr pScaler;
    std::shared_ptr<CFramePicture> pWhole = ConvertPartToPicture(*m_pPlaying, part, pScaler);
    if (!pWhole)
        return {};
    if (adjust.LevelsChanged())
        adjust.Apply(pWhole->arrPixels.data(), pWhole->nWidth, pWhole->nHeight, pWhole->nWidth * 4);
    // The image keeps its pixels alive.
    CFramePicture* pPixels = pWhole.get();
    m_playingWhole = QImage(
        pPixels->arrPixels.data(), pPixels->nWidth, pPixels->nHeight, pPixels->nWidth * 4,
        QImage::Format_RGB32, [](void* pKeep) { delete static_cast<std::shared_ptr<CFramePicture>*>(pKeep); },
        new std::shared_ptr<CFramePicture>(std::move(pWhole)));
    return m_playingWhole;
}

bool CFrameLabel::MakePlayingPart(const QRect& source, bool bForSurface)
{
    const CPictureAdjust adjust = PlayingLevels(m_pView);
    if (m_pPartOf == m_pPlaying.get() && m_partWanted == source && m_partAdjust == adjust &&
        !m_playingPart.isNull())
        return true;
    m_pPartOf = nullptr;
    PicturePart part{source.x(), source.y(), source.width(), source.height()};
    // The levels go on the picture's samples in the conversion's one pass.
    if (!adjust.LevelsChanged())
        m_pLevels.reset();
    else if (!m_pLevels || !(m_pLevels->Adjust() == adjust))
        m_pLevels = std::make_unique<CPlanarLevels>(adjust);
    // Drawn by the server, the picture is converted straight into the
    // memory it reads pictures from.
    if (bForSurface && m_pSurface != nullptr && AlignPart(*m_pPlaying, part)) {
        m_playingPart = QImage();
        m_pPlayingPartPixels.reset();
        int nStride = 0;
        std::uint8_t* pShared = m_pSurface->SharedPixels(part.nWidth, part.nHeight, nStride);
        if (pShared != nullptr &&
            ConvertAlignedPartInto(*m_pPlaying, part, m_pScaler, m_pLevels.get(), pShared, nStride)) {
            m_playingPart = QImage(static_cast<const uchar*>(pShared), part.nWidth, part.nHeight, nStride,
                                   QImage::Format_RGB32);
            m_partOrigin = QPoint(part.nX, part.nY);
            m_partWanted = source;
            m_partAdjust = adjust;
            m_pPartOf = m_pPlaying.get();
            return true;
        }
        part = PicturePart{source.x(), source.y(), source.width(), source.height()};
    }
    std::shared_ptr<CFramePicture> pPixels = ConvertPartToPicture(*m_pPlaying, part, m_pScaler, m_pLevels.get());
    if (!pPixels) {
        m_playingPart = QImage();
        m_pPlayingPartPixels.reset();
        return false;
    }
    m_playingPart = QImage(pPixels->arrPixels.data(), pPixels->nWidth, pPixels->nHeight, pPixels->nWidth * 4,
                           QImage::Format_RGB32);
    m_pPlayingPartPixels = std::move(pPixels);
    m_partOrigin = QPoint(part.nX, part.nY);
    m_partWanted = source;
    m_partAdjust = adjust;
    m_pPartOf = m_pPlaying.get();
    return true;
}

QImage CFrameLabel::ShownImage() const
{
    if (m_adjusted.isNull())
        return {};
    if (m_pView == nullptr || !m_pView->IsZoomed())
        return m_adjusted.copy();
    return m_adjusted.copy(m_pView->ZoomRect());
}

void CFrameLabel::DrawPart(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source)
{
    if (!m_pPlaying) {
        painter.drawImage(target, image, source);
        return;
    }
    // Only the part shown was converted: its pixels begin at the part's
    // place in the picture.
    if (!MakePlayingPart(source.toAlignedRect(), false)) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.drawImage(target, m_playingPart, source.translated(-QPointF(m_partOrigin)));
}

CFrameLabel::Placement CFrameLabel::Place() const
{
    Placement place;
    const int nPictureWidth = m_pPlaying ? m_pPlaying->nWidth : m_image.width();
    const int nPictureHeight = m_pPlaying ? m_pPlaying->nHeight : m_image.height();
    if (nPictureWidth <= 0 || nPictureHeight <= 0)
        return place;
    place.bValid = true;
    if (m_pView != nullptr && m_pView->Transform().HasPicture() &&
        m_pView->Transform().SourceWidth() == nPictureWidth &&
        m_pView->Transform().SourceHeight() == nPictureHeight) {
        // Only the source pixels in the window are drawn, whatever the zoom.
        place.source = m_pView->ZoomRect();
        const CViewTransform::Rect target =
            m_pView->Transform().ScreenRectOf({double(place.source.x()), double(place.source.y()),
                                               double(place.source.width()), double(place.source.height())});
        // On whole screen pixels: one source pixel per screen pixel then
        // lands on one, not across two.
        place.target =
            QRectF(std::floor(target.x + 1e-6), std::floor(target.y + 1e-6), target.width, target.height);
        // Fitted, the picture is scaled smoothly as the engine shows it;
        // zoomed, nearest pixel shows each recorded pixel as a square unless
        // smooth is chosen.
        place.bSmooth = m_pView->Smooth() || !m_pView->IsZoomed();
        return place;
    }
    // The picture's shape on screen: its pixels' shape times their count (a
    // playing picture's pixels taken as square until the view knows them).
    const int nSarNum = m_pPicture ? m_pPicture->nSarNum : 1;
    const int nSarDen = m_pPicture ? m_pPicture->nSarDen : 1;
    const double fShape =
        static_cast<double>(nPictureWidth) * nSarNum / (static_cast<double>(nPictureHeight) * nSarDen);
    int nWidth = width();
    int nHeight = static_cast<int>(nWidth / fShape + 0.5);
    if (nHeight > height()) {
        nHeight = height();
        nWidth = static_cast<int>(nHeight * fShape + 0.5);
    }
    place.source = QRect(0, 0, nPictureWidth, nPictureHeight);
    place.target = QRectF((width() - nWidth) / 2, (height() - nHeight) / 2, nWidth, nHeight);
    place.bSmooth = true;
    return place;
}

void CFrameLabel::paintEvent(QPaintEvent* /*pEvent*/)
{
    // The X server draws the playing picture in the window over this one.
    if (m_pPlaying && ScalesOnServer())
        return;
    QPainter painter(this);
    const Placement place = Place();
    if (!place.bValid) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Black only around the picture: while playing zoomed the picture
    // covers the window, and each picture is drawn once, not twice.
    const QRect covered(
        QPoint(int(std::ceil(place.target.left())), int(std::ceil(place.target.top()))),
        QPoint(int(std::floor(place.target.right())) - 1, int(std::floor(place.target.bottom())) - 1));
    const QRegion black = QRegion(rect()).subtracted(QRegion(covered));
    for (const QRect& part : black)
        painter.fillRect(part, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, place.bSmooth);
    DrawPart(painter, place.target, m_adjusted, QRectF(place.source));
    if (m_pCover != nullptr)
        m_pCover->PaintOver(painter, place.source, place.target);
}
