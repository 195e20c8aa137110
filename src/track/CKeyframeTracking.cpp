#include "track/CKeyframeTracking.h"

#include "track/CRegionTracker.h"
#include "track/CTrackPictures.h"

#include <algorithm>
#include <memory>

bool CKeyframeTracking::Track(CRedactionRegion& region, CTrackPictures& pictures, double fMargin,
                              const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                              Outcome& outcome, std::string& strError)
{
    // The keys the reviewer gave (drawn or suggested, with a box or marked
    // lost) stay; tracking runs from those with a box up to the next of them.
    std::vector<RedactionKey> arrGiven;
    std::vector<RedactionKey> arrAnchors;
    for (const RedactionKey& key : region.m_arrKeys)
        if (key.source != KeySource::tracked) {
            arrGiven.push_back(key);
            if (!key.bLost)
                arrAnchors.push_back(key);
        }
    if (arrAnchors.empty()) {
        strError = "'" + region.m_strLabel + "' has no drawn keyframe to track from";
        return false;
    }
    const int nSpan = std::max(1, region.m_nTo - region.m_nFrom);
    int nDone = 0;
    const auto report = [&](int) {
        ++nDone;
        if (progress)
            progress(std::min(1.0, static_cast<double>(nDone) / nSpan));
    };
    CRegionTracker tracker(pictures, fMargin);
    std::vector<RedactionKey> arrKeys;
    const auto follow = [&](const RedactionKey& anchor, int nTo) {
        const RedactionBox box = anchor.inPicture ? *anchor.inPicture : anchor.box;
        CRegionTracker::Outcome followed = tracker.Follow(anchor.nFrame, box, nTo, stop, report);
        if (followed.bStopped) {
            strError = "stopped";
            return false;
        }
        if (!followed.strError.empty()) {
            strError = followed.strError;
            return false;
        }
        arrKeys.insert(arrKeys.end(), followed.arrKeys.begin(), followed.arrKeys.end());
        if (followed.nLostAt >= 0) {
            outcome.arrLosses.push_back("the tracker lost '" + region.m_strLabel + "' at frame " +
                                        std::to_string(followed.nLostAt + 1) + ", tracking " +
                                        (nTo < anchor.nFrame ? "back" : "forward") + " from frame " +
                                        std::to_string(anchor.nFrame + 1));
            // Forward, the frames from the loss to the next keyframe have no
            // box; back, the frames before the first tracked one have none
            // already (a tracked region has no box before its first key).
            if (nTo > anchor.nFrame) {
                RedactionKey lost;
                lost.nFrame = followed.nLostAt;
                lost.source = KeySource::tracked;
                lost.bLost = true;
                arrKeys.push_back(lost);
            }
        }
        outcome.nFramesFollowed += static_cast<int>(followed.arrKeys.size());
        return true;
    };
    for (std::size_t i = 0; i < arrGiven.size(); ++i) {
        const RedactionKey& given = arrGiven[i];
        if (given.bLost)
            continue;
        // Back only from the first key, and only to the region's start.
        if (i == 0 && given.nFrame > region.m_nFrom && !follow(given, region.m_nFrom))
            return false;
        const int nTo = i + 1 < arrGiven.size() ? arrGiven[i + 1].nFrame - 1 : region.m_nTo;
        if (nTo > given.nFrame && !follow(given, nTo))
            return false;
    }
    arrKeys.insert(arrKeys.end(), arrGiven.begin(), arrGiven.end());
    std::sort(arrKeys.begin(), arrKeys.end(),
              [](const RedactionKey& a, const RedactionKey& b) { return a.nFrame < b.nFrame; });
    region.m_arrKeys = std::move(arrKeys);
    // Frames left open (after a loss, after a key marked lost) are never
    // followed: the region is done all the same.
    if (progress)
        progress(1);
    return true;
}

bool CKeyframeTracking::TrackInRecording(const std::string& strSource, const CFrameIndex& index,
                                         CRedactionRegion& region, const std::atomic<bool>& stop,
                                         const std::function<void(double)>& progress,
                                         std::vector<std::string>& arrNotes, std::string& strError)
{
    // The index outlives the call; the pictures only borrow it.
    CTrackPictures pictures(strSource, std::shared_ptr<const CFrameIndex>(std::shared_ptr<void>(), &index),
                            1.0, &stop);
    Outcome outcome;
    if (!Track(region, pictures, CRegionTracker::kMargin, stop, progress, outcome, strError))
        return false;
    arrNotes.insert(arrNotes.end(), outcome.arrLosses.begin(), outcome.arrLosses.end());
    return true;
}
