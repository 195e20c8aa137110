/*
 * Moves boxes between a reduced picture's pixels and the recording's, grows them by a margin, and
 * measures how much two boxes overlap.
 */
#include "track/TrackBoxes.h"

#include <algorithm>
#include <cmath>

RedactionBox RecordingBox(const cv::Rect2d& box, double fScale)
{
    // At fScale 0.5, x 10.3 and width 5 give left floor(20.6) = 20 and right ceil(30.6) = 31, so
    // the width is 11.
    const int nLeft = static_cast<int>(std::floor(box.x / fScale));
    const int nTop = static_cast<int>(std::floor(box.y / fScale));
    const int nRight = static_cast<int>(std::ceil((box.x + box.width) / fScale));
    const int nBottom = static_cast<int>(std::ceil((box.y + box.height) / fScale));
    return {nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

cv::Rect2d ReducedBox(const RedactionBox& box, double fScale)
{
    // Left fractional for the tracker, with no rounding.
    return {box.x * fScale, box.y * fScale, box.w * fScale, box.h * fScale};
}

RedactionBox GrownBox(const RedactionBox& box, double fMargin, int nWidth, int nHeight)
{
    const double fGrowX = box.w * fMargin / 2;
    const double fGrowY = box.h * fMargin / 2;
    const int nLeft = std::max(0, static_cast<int>(std::floor(box.x - fGrowX)));
    const int nTop = std::max(0, static_cast<int>(std::floor(box.y - fGrowY)));
    const int nRight = std::min(nWidth, static_cast<int>(std::ceil(box.x + box.w + fGrowX)));
    const int nBottom = std::min(nHeight, static_cast<int>(std::ceil(box.y + box.h + fGrowY)));
    if (nRight <= nLeft || nBottom <= nTop)
        return {};
    return {nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

double Overlap(const cv::Rect2d& a, const cv::Rect2d& b)
{
    const double fShared = (a & b).area();
    const double fCovered = a.area() + b.area() - fShared;
    // Two empty boxes cover nothing, and this gives 0 instead of dividing by zero.
    return fCovered > 0 ? fShared / fCovered : 0;
}
