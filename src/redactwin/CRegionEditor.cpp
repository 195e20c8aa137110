/*
 * Edits the plan's regions within the picture size last given by SetPicture. Draw adds a region
 * with one drawn key, while SetKey, Move and Resize add or replace the key at a frame, always
 * through Clip. HitTest finds the topmost region under a point and which edge or corner is near
 * it. The accept and reject calls set a suggestion's state, which IsCovered and StateName read.
 * Region numbers are positions in the plan, so Delete shifts every later region down by one.
 */
#include "redactwin/CRegionEditor.h"

#include <algorithm>
#include <cmath>
#include <set>

void CRegionEditor::SetPicture(int nWidth, int nHeight, int nFrameCount)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nFrameCount = nFrameCount;
}

// Null for any number out of range; each per-region edit checks through it.
CRedactionRegion* CRegionEditor::At(int nRegion)
{
    if (nRegion < 0 || nRegion >= Count())
        return nullptr;
    return &m_plan.m_arrRegions[std::size_t(nRegion)];
}

// Trims the box to the picture and drops it when a side ends up under kMinSide. For example, {-10,
// 5, 50, 40} on 640 by 480 becomes {0, 5, 40, 40}.
std::optional<RedactionBox> CRegionEditor::Clip(RedactionBox box) const
{
    const int nLeft = std::max(box.x, 0);
    const int nTop = std::max(box.y, 0);
    const int nRight = std::min(box.x + box.w, m_nWidth);
    const int nBottom = std::min(box.y + box.h, m_nHeight);
    if (nRight - nLeft < kMinSide || nBottom - nTop < kMinSide)
        return std::nullopt;
    return RedactionBox{nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

int CRegionEditor::Draw(int nFrame, int x0, int y0, int x1, int y1, RedactionShape shape,
                        const std::string& strWho, const std::string& strWhen)
{
    // A frame count of 0 stands for an unknown length, and any frame of 0 or more is then
    // accepted.
    if (nFrame < 0 || (m_nFrameCount > 0 && nFrame >= m_nFrameCount))
        return -1;
    const std::optional<RedactionBox> box =
        Clip({std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)});
    if (!box)
        return -1;
    std::set<std::string> labels;
    for (const CRedactionRegion& region : m_plan.m_arrRegions)
        labels.insert(region.m_strLabel);
    // Takes the lowest unused number: with "region 1" and "region 3" present, the new region is
    // "region 2".
    int nNumber = 1;
    while (labels.count("region " + std::to_string(nNumber)) != 0)
        ++nNumber;
    CRedactionRegion region;
    region.m_strLabel = "region " + std::to_string(nNumber);
    region.m_shape = shape;
    region.m_nFrom = nFrame;
    // Runs to the last frame when the count is known, otherwise covers only the frame drawn on.
    region.m_nTo = m_nFrameCount > 0 ? m_nFrameCount - 1 : nFrame;
    region.m_strWho = strWho;
    region.m_strWhen = strWhen;
    region.m_arrKeys.push_back({nFrame, *box, KeySource::drawn, false, std::nullopt});
    m_plan.m_arrRegions.push_back(std::move(region));
    // The new region is always last, so its number is Count() - 1.
    return Count() - 1;
}

bool CRegionEditor::SetKey(int nRegion, int nFrame, RedactionBox box)
{
    CRedactionRegion* pRegion = At(nRegion);
    const std::optional<RedactionBox> clipped = Clip(box);
    if (pRegion == nullptr || !clipped || nFrame < 0 || (m_nFrameCount > 0 && nFrame >= m_nFrameCount))
        return false;
    std::vector<RedactionKey>& arrKeys = pRegion->m_arrKeys;
    // Keys stay sorted by frame. lower_bound finds the first key at or after nFrame; a key at the
    // same frame is replaced, otherwise the new key is inserted in front of it.
    const auto it = std::lower_bound(arrKeys.begin(), arrKeys.end(), nFrame,
                                     [](const RedactionKey& key, int n) { return key.nFrame < n; });
    const RedactionKey key{nFrame, *clipped, KeySource::drawn, false, std::nullopt};
    if (it != arrKeys.end() && it->nFrame == nFrame)
        *it = key;
    else
        arrKeys.insert(it, key);
    // The region's range only widens to include the key and never shrinks.
    pRegion->m_nFrom = std::min(pRegion->m_nFrom, nFrame);
    pRegion->m_nTo = std::max(pRegion->m_nTo, nFrame);
    return true;
}

bool CRegionEditor::Move(int nRegion, int nFrame, const RedactionBox& start, int dx, int dy)
{
    // Held within the picture whole, so a moved box keeps its size.
    RedactionBox box = start;
    // The whole box stays inside: at width 640, a box 100 wide at x 580 moved 30 to the right
    // stops at x 540.
    box.x = std::clamp(start.x + dx, 0, std::max(0, m_nWidth - start.w));
    box.y = std::clamp(start.y + dy, 0, std::max(0, m_nHeight - start.h));
    return SetKey(nRegion, nFrame, box);
}

bool CRegionEditor::Resize(int nRegion, int nFrame, const RedactionBox& start, Handle handle, int dx, int dy)
{
    int nLeft = start.x;
    int nTop = start.y;
    int nRight = start.x + start.w;
    int nBottom = start.y + start.h;
    // A corner handle moves two sides, an edge handle one.
    const bool bLeft = handle == Handle::Left || handle == Handle::TopLeft || handle == Handle::BottomLeft;
    const bool bRight =
        handle == Handle::Right || handle == Handle::TopRight || handle == Handle::BottomRight;
    const bool bTop = handle == Handle::Top || handle == Handle::TopLeft || handle == Handle::TopRight;
    const bool bBottom =
        handle == Handle::Bottom || handle == Handle::BottomLeft || handle == Handle::BottomRight;
    // Inside and any other handle that names no side are refused; moving the whole box is Move's
    // job.
    if (!bLeft && !bRight && !bTop && !bBottom)
        return false;
    if (bLeft)
        nLeft = std::clamp(nLeft + dx, 0, nRight - kMinSide);
    if (bRight)
        nRight = std::clamp(nRight + dx, nLeft + kMinSide, m_nWidth);
    if (bTop)
        nTop = std::clamp(nTop + dy, 0, nBottom - kMinSide);
    if (bBottom)
        nBottom = std::clamp(nBottom + dy, nTop + kMinSide, m_nHeight);
    return SetKey(nRegion, nFrame, {nLeft, nTop, nRight - nLeft, nBottom - nTop});
}

bool CRegionEditor::Delete(int nRegion)
{
    if (At(nRegion) == nullptr)
        return false;
    m_plan.m_arrRegions.erase(m_plan.m_arrRegions.begin() + nRegion);
    return true;
}

CRegionEditor::Hit CRegionEditor::HitTest(int nFrame, double x, double y, double fTolerance) const
{
    // Searched from the last region, the one painted on top, so overlapping boxes hit the one the
    // user sees.
    for (int i = Count() - 1; i >= 0; --i) {
        const std::optional<RedactionBox> box = Region(i).BoxAt(nFrame);
        if (!box)
            continue;
        const double fLeft = box->x;
        const double fTop = box->y;
        const double fRight = box->x + box->w;
        const double fBottom = box->y + box->h;
        // The tolerance widens the box on every side, so an edge just outside still counts.
        if (x < fLeft - fTolerance || x > fRight + fTolerance || y < fTop - fTolerance ||
            y > fBottom + fTolerance)
            continue;
        const bool bLeft = std::abs(x - fLeft) <= fTolerance;
        // In a box narrower than twice the tolerance, left wins over right and top over bottom.
        const bool bRight = !bLeft && std::abs(x - fRight) <= fTolerance;
        const bool bTop = std::abs(y - fTop) <= fTolerance;
        const bool bBottom = !bTop && std::abs(y - fBottom) <= fTolerance;
        Handle handle = Handle::Inside;
        if (bLeft)
            handle = bTop ? Handle::TopLeft : bBottom ? Handle::BottomLeft : Handle::Left;
        else if (bRight)
            handle = bTop ? Handle::TopRight : bBottom ? Handle::BottomRight : Handle::Right;
        else if (bTop)
            handle = Handle::Top;
        else if (bBottom)
            handle = Handle::Bottom;
        return {i, handle};
    }
    // Default Hit when no region's box at this frame is near the point.
    return {};
}

bool CRegionEditor::SetLabel(int nRegion, const std::string& strLabel)
{
    CRedactionRegion* pRegion = At(nRegion);
    if (pRegion == nullptr)
        return false;
    pRegion->m_strLabel = strLabel;
    return true;
}

bool CRegionEditor::SetEffect(int nRegion, RedactionEffect effect)
{
    CRedactionRegion* pRegion = At(nRegion);
    if (pRegion == nullptr)
        return false;
    pRegion->m_effect = effect;
    return true;
}

bool CRegionEditor::SetShape(int nRegion, RedactionShape shape)
{
    CRedactionRegion* pRegion = At(nRegion);
    if (pRegion == nullptr)
        return false;
    pRegion->m_shape = shape;
    return true;
}

bool CRegionEditor::Accept(int nRegion)
{
    CRedactionRegion* pRegion = At(nRegion);
    // Only suggestions can be accepted or rejected; each call clears the other flag.
    if (pRegion == nullptr || !pRegion->m_bSuggested)
        return false;
    pRegion->m_bAccepted = true;
    pRegion->m_bRejected = false;
    return true;
}

bool CRegionEditor::Reject(int nRegion)
{
    CRedactionRegion* pRegion = At(nRegion);
    if (pRegion == nullptr || !pRegion->m_bSuggested)
        return false;
    pRegion->m_bAccepted = false;
    pRegion->m_bRejected = true;
    return true;
}

int CRegionEditor::AcceptAll()
{
    int nAccepted = 0;
    for (CRedactionRegion& region : m_plan.m_arrRegions)
        if (region.m_bSuggested && !region.m_bAccepted && !region.m_bRejected) {
            region.m_bAccepted = true;
            ++nAccepted;
        }
    return nAccepted;
}

const char* CRegionEditor::StateName(const CRedactionRegion& region)
{
    // Suggestions are named by their decision. Other regions are "tracked" if the region is set to
    // track or any key came from tracking.
    if (region.m_bSuggested)
        return region.m_bRejected ? "rejected" : region.m_bAccepted ? "accepted" : "suggested";
    const bool bTracked =
        std::any_of(region.m_arrKeys.begin(), region.m_arrKeys.end(),
                    [](const RedactionKey& key) { return key.source == KeySource::tracked; });
    return region.m_bTrack || bTracked ? "tracked" : "drawn";
}

bool CRegionEditor::IsCovered(const CRedactionRegion& region)
{
    // Regions that are not suggestions are always covered; a suggestion only once it is accepted
    // and not rejected.
    return !region.m_bSuggested || (region.m_bAccepted && !region.m_bRejected);
}
