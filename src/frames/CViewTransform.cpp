/*
 * Keeps a zoom relative to fit, the pixel shape and two centres, the chosen one and the shown one.
 * Each change goes through Clamp, which bounds the zoom and derives the shown centre from the
 * chosen one. The user actions then take the shown centre as the chosen one, so only a viewport
 * change leaves the two apart. ToScreen and ToSource invert each other about the shown centre.
 */
#include "frames/CViewTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// Zoom factors this close count as the same: a fit reached again by
// zooming in and out is a fit.
constexpr double kSameZoom = 1e-9;

} // namespace

void CViewTransform::SetSource(int nWidth, int nHeight, int nSarNum, int nSarDen)
{
    // A missing or non-positive ratio counts as square pixels; a ratio of 4:3 gives 1.333, so each
    // source pixel takes 1.333 screen pixels across for each one down.
    const double fShape = nSarNum > 0 && nSarDen > 0 ? static_cast<double>(nSarNum) / nSarDen : 1.0;
    // Unchanged values keep the zoom and the centre; only a real change refits.
    if (nWidth == m_nSourceWidth && nHeight == m_nSourceHeight && fShape == m_fPixelShape)
        return;
    m_nSourceWidth = std::max(nWidth, 0);
    m_nSourceHeight = std::max(nHeight, 0);
    m_fPixelShape = fShape;
    Fit();
}

void CViewTransform::SetViewport(int nWidth, int nHeight)
{
    m_nViewWidth = std::max(nWidth, 0);
    m_nViewHeight = std::max(nHeight, 0);
    Clamp();
}

bool CViewTransform::HasPicture() const
{
    return m_nSourceWidth > 0 && m_nSourceHeight > 0 && m_nViewWidth > 0 && m_nViewHeight > 0;
}

double CViewTransform::FitScale() const
{
    if (!HasPicture())
        return 1.0;
    // Widths are measured in shaped pixels: a 1920 by 1080 square-pixel picture in a 960 by 720
    // window gives min(0.5, 0.667) = 0.5.
    return std::min(m_nViewWidth / (m_nSourceWidth * m_fPixelShape),
                    static_cast<double>(m_nViewHeight) / m_nSourceHeight);
}

double CViewTransform::Scale() const
{
    return FitScale() * m_fZoom;
}

double CViewTransform::MinZoom() const
{
    // With a fit of 2 (a picture smaller than the window) the zoom may go down to 0.5, which is
    // one source pixel per screen pixel; otherwise the zoom never goes below fit.
    return std::min(1.0, 1.0 / FitScale());
}

double CViewTransform::MaxZoom() const
{
    // With a fit of 0.05 the limit is 20 rather than 16, so one source pixel per screen pixel
    // stays reachable.
    return std::max(kMaxZoom, 1.0 / FitScale());
}

bool CViewTransform::IsChanged() const
{
    // Only the zoom is checked: at fit the whole picture fits both ways, so Clamp centres it
    // whatever centre was chosen.
    return std::abs(m_fZoom - 1.0) > kSameZoom;
}

void CViewTransform::Fit()
{
    m_fZoom = 1.0;
    m_centre = {m_nSourceWidth / 2.0, m_nSourceHeight / 2.0};
    m_shown = m_centre;
}

void CViewTransform::ShowSourcePixels()
{
    if (!HasPicture())
        return;
    m_fZoom = 1.0 / FitScale();
    Clamp();
    m_centre = m_shown;
}

void CViewTransform::ZoomAt(Point screen, double fFactor)
{
    if (!HasPicture() || !(fFactor > 0.0))
        return;
    // This point is taken at the old scale, before the zoom changes.
    const Point source = ToSource(screen);
    m_fZoom = std::clamp(m_fZoom * fFactor, MinZoom(), MaxZoom());
    // The point under the pointer stays there: the centre moves by the
    // pointer's distance from it at the new scale.
    const double fScale = Scale();
    m_centre.x = source.x - (screen.x - m_nViewWidth / 2.0) / (fScale * m_fPixelShape);
    m_centre.y = source.y - (screen.y - m_nViewHeight / 2.0) / fScale;
    Clamp();
    m_centre = m_shown;
}

void CViewTransform::ZoomAtCentre(double fFactor)
{
    ZoomAt({m_nViewWidth / 2.0, m_nViewHeight / 2.0}, fFactor);
}

void CViewTransform::PanBy(double fScreenDx, double fScreenDy)
{
    if (!HasPicture())
        return;
    const double fScale = Scale();
    // The move starts from the shown centre, not the chosen one, so a drag never first jumps back
    // from a clamped position; dragging to the right moves the centre left.
    m_centre.x = m_shown.x - fScreenDx / (fScale * m_fPixelShape);
    m_centre.y = m_shown.y - fScreenDy / fScale;
    Clamp();
    m_centre = m_shown;
}

void CViewTransform::CentreOn(Point source)
{
    m_centre = source;
    Clamp();
    m_centre = m_shown;
}

void CViewTransform::Clamp()
{
    if (!HasPicture())
        return;
    m_fZoom = std::clamp(m_fZoom, MinZoom(), MaxZoom());
    const double fScale = Scale();
    // Half the window in source pixels, across and down.
    const double fHalfWidth = m_nViewWidth / (2.0 * fScale * m_fPixelShape);
    const double fHalfHeight = m_nViewHeight / (2.0 * fScale);
    const auto clampAxis = [](double fCentre, double fHalf, int nSize) {
        // For example, a 1000 pixel side with a half of 300 keeps the centre between 300 and 700;
        // with a half of 600 the centre is 500.
        if (2.0 * fHalf >= nSize)
            return nSize / 2.0; // the whole of it fits: centred
        return std::clamp(fCentre, fHalf, nSize - fHalf);
    };
    m_shown.x = clampAxis(m_centre.x, fHalfWidth, m_nSourceWidth);
    m_shown.y = clampAxis(m_centre.y, fHalfHeight, m_nSourceHeight);
}

CViewTransform::Point CViewTransform::ToScreen(Point source) const
{
    const double fScale = Scale();
    return {(source.x - m_shown.x) * fScale * m_fPixelShape + m_nViewWidth / 2.0,
            (source.y - m_shown.y) * fScale + m_nViewHeight / 2.0};
}

CViewTransform::Point CViewTransform::ToSource(Point screen) const
{
    const double fScale = Scale();
    return {(screen.x - m_nViewWidth / 2.0) / (fScale * m_fPixelShape) + m_shown.x,
            (screen.y - m_nViewHeight / 2.0) / fScale + m_shown.y};
}

CViewTransform::Rect CViewTransform::SourceRect() const
{
    if (!HasPicture())
        return {};
    const Point topLeft = ToSource({0.0, 0.0});
    const Point bottomRight =
        ToSource({static_cast<double>(m_nViewWidth), static_cast<double>(m_nViewHeight)});
    // The corners of a window larger than the picture fall outside it, so the rectangle is cut
    // back to the picture.
    const double fLeft = std::max(topLeft.x, 0.0);
    const double fTop = std::max(topLeft.y, 0.0);
    const double fRight = std::min(bottomRight.x, static_cast<double>(m_nSourceWidth));
    const double fBottom = std::min(bottomRight.y, static_cast<double>(m_nSourceHeight));
    return {fLeft, fTop, std::max(fRight - fLeft, 0.0), std::max(fBottom - fTop, 0.0)};
}

void CViewTransform::SourcePixelRect(int& nX, int& nY, int& nWidth, int& nHeight) const
{
    const Rect rect = SourceRect();
    // A hair's rounding error must not add a whole pixel on either side.
    constexpr double kSlack = 1e-6;
    // With the slack, a left edge at 9.9999999 floors to 10, not 9.
    const int nLeft = std::max(static_cast<int>(std::floor(rect.x + kSlack)), 0);
    const int nTop = std::max(static_cast<int>(std::floor(rect.y + kSlack)), 0);
    const int nRight = std::min(static_cast<int>(std::ceil(rect.x + rect.width - kSlack)), m_nSourceWidth);
    const int nBottom = std::min(static_cast<int>(std::ceil(rect.y + rect.height - kSlack)), m_nSourceHeight);
    nX = nLeft;
    nY = nTop;
    nWidth = std::max(nRight - nLeft, 0);
    nHeight = std::max(nBottom - nTop, 0);
}

CViewTransform::Rect CViewTransform::ScreenRectOf(const Rect& source) const
{
    const Point topLeft = ToScreen({source.x, source.y});
    const Point bottomRight = ToScreen({source.x + source.width, source.y + source.height});
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}
