#include "redact/CRedactionRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// The covered pixels of one plane: for each row of [nTop, nBottom), the
// columns [first, second).
struct PlaneSpans {
    int nTop = 0;
    std::vector<std::pair<int, int>> arrRows;
};

// The covered columns of one picture row (empty: first >= second).
std::pair<int, int> PictureRow(const RedactionBox& box, RedactionShape shape, int nRow)
{
    if (shape == RedactionShape::rectangle)
        return {box.x, box.x + box.w};
    // The pixels the ellipse touches on this row: its widest extent over the
    // row's height, cut outward to whole pixels.
    const double fRx = box.w / 2.0;
    const double fRy = box.h / 2.0;
    const double fCx = box.x + fRx;
    const double fCy = box.y + fRy;
    const double fTop = nRow - fCy;
    const double fBottom = nRow + 1 - fCy;
    const double fNearest = (fTop <= 0 && fBottom >= 0) ? 0 : std::min(std::fabs(fTop), std::fabs(fBottom));
    const double fDy = fNearest / fRy;
    if (fDy >= 1)
        return {0, 0};
    const double fHalf = fRx * std::sqrt(1 - fDy * fDy);
    return {std::max(box.x, static_cast<int>(std::floor(fCx - fHalf))),
            std::min(box.x + box.w, static_cast<int>(std::ceil(fCx + fHalf)))};
}

// The covered columns of the plane's rows [nFirstRow, nEndRow); colour rows
// span two picture rows each. Only the rows asked for are looked at, so a
// box far larger than the picture costs no more than the picture.
PlaneSpans Spans(const RedactionBox& box, RedactionShape shape, bool bColour, int nFirstRow, int nEndRow)
{
    PlaneSpans spans;
    spans.nTop = nFirstRow;
    for (int nRow = nFirstRow; nRow < nEndRow; ++nRow) {
        if (!bColour) {
            spans.arrRows.push_back(PictureRow(box, shape, nRow));
            continue;
        }
        int nFirst = INT32_MAX;
        int nEnd = INT32_MIN;
        for (int nPictureRow = 2 * nRow; nPictureRow <= 2 * nRow + 1; ++nPictureRow) {
            if (nPictureRow < box.y || nPictureRow - box.y >= box.h)
                continue;
            const auto [nLeft, nRight] = PictureRow(box, shape, nPictureRow);
            if (nLeft < nRight) {
                nFirst = std::min(nFirst, nLeft >> 1);
                nEnd = std::max(nEnd, (nRight + 1) >> 1);
            }
        }
        spans.arrRows.emplace_back(nFirst == INT32_MAX ? 0 : nFirst, nFirst == INT32_MAX ? 0 : nEnd);
    }
    return spans;
}

// A plane's window: its pixels at (x, y) within [nLeft, nRight) x [nTop, nBottom).
struct Plane {
    std::uint8_t* pData;
    int nStride;
    int nLeft, nTop, nRight, nBottom;
    std::uint8_t& At(int x, int y) const { return pData[static_cast<std::ptrdiff_t>(y) * nStride + x]; }
};

void Fill(const Plane& plane, const PlaneSpans& spans, std::uint8_t nValue)
{
    for (std::size_t i = 0; i < spans.arrRows.size(); ++i)
        for (int x = spans.arrRows[i].first; x < spans.arrRows[i].second; ++x)
            plane.At(x, spans.nTop + static_cast<int>(i)) = nValue;
}

// Cells on a grid from the plane's corner: only those that reach into the
// window are looked at.
void Mosaic(const Plane& plane, const PlaneSpans& spans, int nCell)
{
    for (int nCellTop = plane.nTop / nCell * nCell; nCellTop < plane.nBottom; nCellTop += nCell)
        for (int nCellLeft = plane.nLeft / nCell * nCell; nCellLeft < plane.nRight; nCellLeft += nCell) {
            const int nX0 = std::max(nCellLeft, plane.nLeft), nX1 = std::min(nCellLeft + nCell, plane.nRight);
            const int nY0 = std::max(nCellTop, plane.nTop), nY1 = std::min(nCellTop + nCell, plane.nBottom);
            long long nSum = 0;
            for (int y = nY0; y < nY1; ++y)
                for (int x = nX0; x < nX1; ++x)
                    nSum += plane.At(x, y);
            const long long nCount = static_cast<long long>(nX1 - nX0) * (nY1 - nY0);
            if (nCount <= 0)
                continue;
            const auto nMean = static_cast<std::uint8_t>((nSum + nCount / 2) / nCount);
            for (int y = nY0; y < nY1; ++y) {
                const auto& row = spans.arrRows[static_cast<std::size_t>(y - spans.nTop)];
                for (int x = std::max(nX0, row.first); x < std::min(nX1, row.second); ++x)
                    plane.At(x, y) = nMean;
            }
        }
}

// One pass of a box blur along a line of n values, the ends held.
void BlurLine(std::vector<int>& arrLine, int nRadius, std::vector<int>& arrOut)
{
    const int n = static_cast<int>(arrLine.size());
    arrOut.resize(arrLine.size());
    const auto at = [&](int i) { return arrLine[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]; };
    long long nSum = 0;
    for (int i = -nRadius; i <= nRadius; ++i)
        nSum += at(i);
    const int nWidth = 2 * nRadius + 1;
    for (int i = 0; i < n; ++i) {
        arrOut[static_cast<std::size_t>(i)] = static_cast<int>(nSum / nWidth);
        nSum += at(i + nRadius + 1) - at(i - nRadius);
    }
    arrLine.swap(arrOut);
}

void Blur(const Plane& plane, const PlaneSpans& spans, int nRadius)
{
    const int nW = plane.nRight - plane.nLeft;
    const int nH = plane.nBottom - plane.nTop;
    if (nW <= 0 || nH <= 0)
        return;
    // Wider than the window, the blur is its mean all the same.
    nRadius = std::min(nRadius, std::max(nW, nH));
    std::vector<int> arrValues(static_cast<std::size_t>(nW) * nH);
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x)
            arrValues[static_cast<std::size_t>(y) * nW + x] = plane.At(plane.nLeft + x, plane.nTop + y);
    std::vector<int> arrLine, arrOut;
    for (int nPass = 0; nPass < 3; ++nPass) {
        for (int y = 0; y < nH; ++y) {
            arrLine.assign(arrValues.begin() + static_cast<std::ptrdiff_t>(y) * nW,
                           arrValues.begin() + static_cast<std::ptrdiff_t>(y + 1) * nW);
            BlurLine(arrLine, nRadius, arrOut);
            std::copy(arrLine.begin(), arrLine.end(),
                      arrValues.begin() + static_cast<std::ptrdiff_t>(y) * nW);
        }
        for (int x = 0; x < nW; ++x) {
            arrLine.resize(static_cast<std::size_t>(nH));
            for (int y = 0; y < nH; ++y)
                arrLine[static_cast<std::size_t>(y)] = arrValues[static_cast<std::size_t>(y) * nW + x];
            BlurLine(arrLine, nRadius, arrOut);
            for (int y = 0; y < nH; ++y)
                arrValues[static_cast<std::size_t>(y) * nW + x] = arrLine[static_cast<std::size_t>(y)];
        }
    }
    for (int y = plane.nTop; y < plane.nBottom; ++y) {
        const auto& row = spans.arrRows[static_cast<std::size_t>(y - spans.nTop)];
        for (int x = std::max(row.first, plane.nLeft); x < std::min(row.second, plane.nRight); ++x)
            plane.At(x, y) = static_cast<std::uint8_t>(
                arrValues[static_cast<std::size_t>(y - plane.nTop) * nW + (x - plane.nLeft)]);
    }
}

} // namespace

bool CRedactionRenderer::Covers(const AVFrame& picture)
{
    return picture.format == AV_PIX_FMT_YUV420P || picture.format == AV_PIX_FMT_YUVJ420P;
}

int CRedactionRenderer::Cell(const RedactionBox& box)
{
    const int nCell = std::max(12, (std::min(box.w, box.h) + 7) / 8);
    return (nCell + 7) / 8 * 8;
}

int CRedactionRenderer::BlurRadius(const RedactionBox& box)
{
    return std::max(8, std::min(box.w, box.h) / 2);
}

void CRedactionRenderer::Paint(AVFrame& picture, RedactionBox box, RedactionShape shape,
                               RedactionEffect effect)
{
    if (!Covers(picture))
        return;
    // Cut to the picture (keys are cut when a plan is read; this keeps a
    // box of any caller within the planes).
    const int nLeft = std::max(box.x, 0), nTop = std::max(box.y, 0);
    const int nRight = std::min(box.x + box.w, picture.width),
              nBottom = std::min(box.y + box.h, picture.height);
    if (nRight <= nLeft || nBottom <= nTop)
        return;
    // The shape is the whole box's; only its part in the picture is touched.
    const bool bFull = picture.format == AV_PIX_FMT_YUVJ420P || picture.color_range == AVCOL_RANGE_JPEG;
    const int nCell = Cell(box);
    for (int nPlane = 0; nPlane < 3; ++nPlane) {
        const bool bColour = nPlane > 0;
        const int nShift = bColour ? 1 : 0;
        // The rows in the picture, their columns cut to it.
        const int nPlaneTop = nTop >> nShift;
        const int nPlaneBottom = (nBottom + nShift) >> nShift;
        const int nPlaneLeft = nLeft >> nShift;
        const int nPlaneRight = (nRight + nShift) >> nShift;
        PlaneSpans spans = Spans(box, shape, bColour, nPlaneTop, nPlaneBottom);
        for (auto& row : spans.arrRows) {
            row.first = std::max(row.first, nPlaneLeft);
            row.second = std::min(row.second, nPlaneRight);
        }
        const Plane plane{picture.data[nPlane], picture.linesize[nPlane], nPlaneLeft, nPlaneTop, nPlaneRight,
                          nPlaneBottom};
        switch (effect) {
        case RedactionEffect::solid:
            Fill(plane, spans, bColour ? 128 : (bFull ? 0 : 16));
            break;
        case RedactionEffect::mosaic:
            Mosaic(plane, spans, nCell >> nShift);
            break;
        case RedactionEffect::blur:
            Blur(plane, spans, std::max(1, BlurRadius(box) >> nShift));
            break;
        }
    }
}
