/*
 * Finds the earliest frame in [nFirst, nLast] where the most regions show a box. It turns each
 * clipped region into +1/-1 change events and sweeps them in frame order.
 */
#include "redact/BusiestFrame.h"

#include <algorithm>
#include <utility>

std::optional<BusiestFrame> FindBusiestFrame(const std::vector<const CRedactionRegion*>& arrRegions,
                                             int nFirst, int nLast)
{
    // Where each region's box comes (+1) and goes (-1), as BoxAt says.
    std::vector<std::pair<int, int>> arrChanges;
    // The frames tested for a region are its clipped start, plus each key's frame and the frame
    // after it, wherever these fall after the start and within the region.
    std::vector<int> arrFrames;
    for (const CRedactionRegion* pRegion : arrRegions) {
        const int nFrom = std::max(nFirst, pRegion->m_nFrom);
        const int nTo = std::min(nLast, pRegion->m_nTo);
        if (nFrom > nTo)
            continue;
        // assign resets the list for each region.
        arrFrames.assign({nFrom});
        for (const RedactionKey& key : pRegion->m_arrKeys)
            for (const int nFrame : {key.nFrame, key.nFrame + 1})
                if (nFrame > nFrom && nFrame <= nTo)
                    arrFrames.push_back(nFrame);
        std::sort(arrFrames.begin(), arrFrames.end());
        arrFrames.erase(std::unique(arrFrames.begin(), arrFrames.end()), arrFrames.end());
        bool bBox = false;
        for (const int nFrame : arrFrames) {
            const bool bNow = pRegion->BoxAt(nFrame).has_value();
            if (bNow != bBox)
                arrChanges.emplace_back(nFrame, bNow ? 1 : -1);
            bBox = bNow;
        }
        // A box still showing at the region's clipped end closes the frame after it. At nLast no
        // closing is needed.
        if (bBox && nTo < nLast)
            arrChanges.emplace_back(nTo + 1, -1);
    }
    // Goings before comings on one frame: a region whose box ends where
    // another's begins is not counted twice.
    std::sort(arrChanges.begin(), arrChanges.end());
    std::optional<BusiestFrame> busiest;
    int nNow = 0;
    // Pairs sort by frame and then change, so -1 comes before +1 on one frame.
    for (const auto& [nFrame, nChange] : arrChanges) {
        nNow += nChange;
        // Strictly greater keeps the earliest frame at the peak. For example, regions at 10–20 and
        // 15–30 give 15 with 2 regions. With no box in range the result stays empty.
        if (nNow > 0 && (!busiest || nNow > busiest->nRegions))
            busiest = BusiestFrame{nFrame, nNow};
    }
    return busiest;
}
