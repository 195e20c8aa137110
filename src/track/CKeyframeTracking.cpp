#include "track/CKeyframeTracking.h"

#include "track/CRegionTracker.h"
#include "track/CTrackPictures.h"

#include <algorithm>
#include <memory>

bool CKeyframeTracking::Track(CRedactionRegion& region, CTrackPictures& pictures, double fMargin,
                              const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                              Outcome& outcome, std::string& strError)
{
    std::vector<RedactionKey> arrAnchors;
    for (const RedactionKey& key : region.m_arrKeys)
        if (key.source != KeySource::tracked && !key.bLost)
            arrAnchors.push_back(key);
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
    if (arrAnchors.front().nFrame > region.m_nFrom && !follow(arrAnchors.front(), region.m_nFrom))
        return false;
    for (std::size_t i = 0; i < arrAnchors.size(); ++i) {
        const int nTo = i + 1 < arrAnchors.size() ? arrAnchors[i + 1].nFrame - 1 : region.m_nTo;
        if (nTo > arrAnchors[i].nFrame && !follow(arrAnchors[i], nTo))
            return false;
    }
    arrKeys.insert(arrKeys.end(), arrAnchors.begin(), arrAnchors.end());
    std::sort(arrKeys.begin(), arrKeys.end(),
              [](const RedactionKey& a, const RedactionKey& b) { return a.nFrame < b.nFrame; });
    region.m_arrKeys = std::move(arrKeys);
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
