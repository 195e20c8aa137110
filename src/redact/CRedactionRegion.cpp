/*
 * Works out a region's box on each frame from its keyframes and reports the frames left without
 * one. BoxAt finds the keys around a frame by binary search, then takes a key's box, holds the
 * nearest key's box, or hands both keys to Between. Gaps asks BoxAt about every frame of a range
 * and merges the empty frames into spans, which GapText turns into a message. SortKeys must
 * succeed before BoxAt is used, since the search needs keys ascending and one per frame.
 */
#include "redact/CRedactionRegion.h"

#include <algorithm>
#include <cmath>

namespace {

// The box between two keys: each edge on the straight line from the one
// key's edge to the other's, cut outward to whole pixels.
RedactionBox Between(const RedactionKey& before, const RedactionKey& after, int nFrame)
{
    // f is the share of the way from before to after: keys on frames 10 and 20 give 0.3 on frame
    // 13. With keys sorted one per frame, after's frame is above before's, so the divisor is
    // positive.
    const double f = static_cast<double>(nFrame - before.nFrame) / (after.nFrame - before.nFrame);
    const auto edge = [f](int a, int b) { return a + (b - a) * f; };
    const RedactionBox& a = before.box;
    const RedactionBox& b = after.box;
    // Left and top round down and right and bottom round up, with width and height taken from the
    // rounded edges: a left edge of 10.4 and a right edge of 30.6 give x 10 and w 21.
    const int nLeft = static_cast<int>(std::floor(edge(a.x, b.x)));
    const int nTop = static_cast<int>(std::floor(edge(a.y, b.y)));
    const int nRight = static_cast<int>(std::ceil(edge(a.x + a.w, b.x + b.w)));
    const int nBottom = static_cast<int>(std::ceil(edge(a.y + a.h, b.y + b.h)));
    return {nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

} // namespace

std::optional<RedactionBox> CRedactionRegion::BoxAt(int nFrame) const
{
    if (nFrame < m_nFrom || nFrame > m_nTo || m_arrKeys.empty())
        return std::nullopt;
    // after is the first key on or past nFrame, so the key before it, when there is one, is the
    // last key earlier than nFrame.
    const auto after = std::lower_bound(m_arrKeys.begin(), m_arrKeys.end(), nFrame,
                                        [](const RedactionKey& key, int n) { return key.nFrame < n; });
    if (after != m_arrKeys.end() && after->nFrame == nFrame)
        return after->bLost ? std::nullopt : std::optional(after->box);
    // A frame before the first key holds that key's box unless the region is tracked.
    if (after == m_arrKeys.begin())
        return m_bTrack || after->bLost ? std::nullopt : std::optional(after->box);
    const RedactionKey& before = *(after - 1);
    // A lost key leaves every frame up to the next key without a box.
    if (before.bLost)
        return std::nullopt;
    if (after == m_arrKeys.end())
        return m_bTrack ? std::nullopt : std::optional(before.box);
    // A lost next key has no box to move toward, so before's box stands until that key.
    if (after->bLost)
        return before.box;
    return Between(before, *after, nFrame);
}

std::vector<FrameSpan> CRedactionRegion::Gaps(int nFirst, int nLast) const
{
    std::vector<FrameSpan> arrGaps;
    // Only frames in both the asked range and the region are checked; with no overlap the list is
    // empty. Frames 5, 6 and 8 without a box give the spans 5..6 and 8..8.
    for (int n = std::max(nFirst, m_nFrom); n <= std::min(nLast, m_nTo); ++n) {
        if (BoxAt(n))
            continue;
        if (!arrGaps.empty() && arrGaps.back().nLast == n - 1)
            arrGaps.back().nLast = n;
        else
            arrGaps.push_back({n, n});
    }
    return arrGaps;
}

std::string CRedactionRegion::GapText(const FrameSpan& gap) const
{
    std::string strText = "Region '" + m_strLabel + "' has no box on ";
    // Frames are shown counted from 1, so the 0-based gap 411..417 reads as frames 412 to 418.
    strText += gap.nFirst == gap.nLast
                   ? "frame " + std::to_string(gap.nFirst + 1)
                   : "frames " + std::to_string(gap.nFirst + 1) + " to " + std::to_string(gap.nLast + 1);
    strText += ": draw it there or ";
    // gap.nFirst is the 1-based number of the frame just before the gap, and gap.nLast + 2 that of
    // the frame just after it.
    if (gap.nFirst > m_nFrom)
        strText += "end the region at " + std::to_string(gap.nFirst);
    else if (gap.nLast < m_nTo)
        strText += "start the region at " + std::to_string(gap.nLast + 2);
    else
        strText += "delete the region";
    return strText;
}

const char* ShapeName(RedactionShape shape)
{
    return shape == RedactionShape::ellipse ? "ellipse" : "rectangle";
}

const char* EffectName(RedactionEffect effect)
{
    // solid, and any value outside the listed cases, leaves the switch and reads "solid".
    switch (effect) {
    case RedactionEffect::mosaic:
        return "mosaic";
    case RedactionEffect::blur:
        return "blur";
    case RedactionEffect::solid:
        break;
    }
    return "solid";
}

const char* KeySourceName(KeySource source)
{
    switch (source) {
    case KeySource::tracked:
        return "tracked";
    case KeySource::suggested:
        return "suggested";
    case KeySource::drawn:
        break;
    }
    return "drawn";
}

bool CRedactionRegion::SortKeys(std::string& strError)
{
    std::sort(m_arrKeys.begin(), m_arrKeys.end(),
              [](const RedactionKey& a, const RedactionKey& b) { return a.nFrame < b.nFrame; });
    // The keys stay sorted even when a duplicate frame is found.
    for (std::size_t i = 1; i < m_arrKeys.size(); ++i)
        if (m_arrKeys[i].nFrame == m_arrKeys[i - 1].nFrame) {
            strError = "two keyframes on frame " + std::to_string(m_arrKeys[i].nFrame + 1);
            return false;
        }
    return true;
}
