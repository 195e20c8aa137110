/*
 * Turns the boxes a detector finds on sampled frames into suggested regions, one tracked
 * suggestion per object. Detected moves every open tracker onto the look's frame, pairs the new
 * boxes with the suggestions by overlap, re-seeds the matched trackers, counts misses on the rest
 * and starts suggestions for boxes left over. Follow moves the open trackers across the frames
 * between looks, and Finish emits every suggestion that has keys. Each key is changed from the
 * reduced picture's pixels into the recording's and grown by the margin before it is stored. Calls
 * must come in frame order, because keys are only appended.
 */
#include "track/CSuggestionLinker.h"

#include "track/TrackBoxes.h"

#include <algorithm>

CSuggestionLinker::CSuggestionLinker(std::string strLabel, double fScale, int nWidth, int nHeight,
                                     double fMargin)
    : m_strLabel(std::move(strLabel)), m_fScale(fScale), m_nWidth(nWidth), m_nHeight(nHeight),
      m_fMargin(fMargin)
{
}

void CSuggestionLinker::AddKey(Track& track, int nFrame, const cv::Rect2d& box)
{
    RedactionKey key;
    key.nFrame = nFrame;
    key.source = KeySource::suggested;
    // Scaled up first, then grown and cut to the recording: with fScale 0.5, a box at x 10 and
    // width 20 becomes x 20 and width 40, and a margin of 0.15 adds 3 pixels on each side, giving
    // x 17 and width 46.
    key.box = GrownBox(RecordingBox(box, m_fScale), m_fMargin, m_nWidth, m_nHeight);
    // GrownBox returns a box of zero size when nothing of it lies in the recording, so such a
    // frame gets no key.
    if (key.box.w <= 0 || key.box.h <= 0)
        return;
    // Keeps at most one key per frame: a key for the frame of the last key replaces that key.
    if (!track.arrKeys.empty() && track.arrKeys.back().nFrame == nFrame)
        track.arrKeys.back() = key;
    else
        track.arrKeys.push_back(key);
}

bool CSuggestionLinker::Update(Track& track, const Picture& picture, cv::Rect2d& found)
{
    return track.pTracker->Update(picture.second, found);
}

void CSuggestionLinker::Follow(const Picture& picture)
{
    // Closed tracks stay in m_arrTracks so that Finish can still emit their keys.
    for (Track& track : m_arrTracks) {
        if (!track.bOpen)
            continue;
        cv::Rect2d found;
        // A track whose tracker loses the content closes at once, so it ends on the last frame it
        // was followed.
        if (Update(track, picture, found))
            AddKey(track, picture.first, found);
        else
            Close(track);
    }
}

void CSuggestionLinker::Close(Track& track)
{
    track.bOpen = false;
    // pTracker is only used while bOpen is true, so a closed track needs no tracker.
    track.pTracker.reset();
}

void CSuggestionLinker::Start(const Picture& picture, const cv::Rect& found,
                              const std::vector<Picture>& arrSinceLastLook)
{
    Track track;
    // Back over the frames since the last look, newest first, while the
    // content holds.
    CContentTracker back(picture.second, found);
    for (auto it = arrSinceLastLook.rbegin(); it != arrSinceLastLook.rend(); ++it) {
        cv::Rect2d box;
        // Stops at the first frame where the content is lost, so the backward keys form an
        // unbroken run that ends just before the look's frame.
        if (!back.Update(it->second, box))
            break;
        AddKey(track, it->first, box);
    }
    // The keys were gathered newest first: a look at frame 24 that follows back to 23, 22 and 21
    // gives 21, 22, 23, and then 24 is appended.
    std::reverse(track.arrKeys.begin(), track.arrKeys.end());
    AddKey(track, picture.first, found);
    track.pTracker = std::make_unique<CContentTracker>(picture.second, found);
    m_arrTracks.push_back(std::move(track));
}

void CSuggestionLinker::Detected(const Picture& picture, const std::vector<cv::Rect>& arrFound,
                                 const std::vector<Picture>& arrSinceLastLook)
{
    // Where each open suggestion is on this frame, by its tracker.
    std::vector<std::pair<std::size_t, cv::Rect2d>> arrOpen;
    // Pairing compares the detector's boxes with where each suggestion is now; a tracker that is
    // lost here closes, and it cannot take a box.
    for (std::size_t i = 0; i < m_arrTracks.size(); ++i) {
        Track& track = m_arrTracks[i];
        if (!track.bOpen)
            continue;
        cv::Rect2d box;
        if (Update(track, picture, box))
            arrOpen.emplace_back(i, box);
        else
            Close(track);
    }
    // Each box found continues the suggestion it overlaps most, one box to a
    // suggestion, the best overlaps first.
    struct Pair {
        double fOverlap;
        std::size_t nFound;
        std::size_t nOpen;
    };
    std::vector<Pair> arrPairs;
    for (std::size_t f = 0; f < arrFound.size(); ++f)
        for (std::size_t o = 0; o < arrOpen.size(); ++o) {
            // Two 10 by 10 boxes offset 5 pixels sideways share 50 of the 150 they cover, 0.33,
            // which is just above kMinOverlap.
            const double fOverlap = Overlap(arrFound[f], arrOpen[o].second);
            if (fOverlap >= kMinOverlap)
                arrPairs.push_back({fOverlap, f, o});
        }
    std::sort(arrPairs.begin(), arrPairs.end(),
              [](const Pair& a, const Pair& b) { return a.fOverlap > b.fOverlap; });
    std::vector<bool> arrFoundUsed(arrFound.size()), arrOpenSeen(arrOpen.size());
    // Taking pairs greedily means a box that overlaps two suggestions goes to the one it overlaps
    // more, and the other stays unseen.
    for (const Pair& pair : arrPairs) {
        if (arrFoundUsed[pair.nFound] || arrOpenSeen[pair.nOpen])
            continue;
        arrFoundUsed[pair.nFound] = arrOpenSeen[pair.nOpen] = true;
        Track& track = m_arrTracks[arrOpen[pair.nOpen].first];
        // The detector's box is the truer one: the tracker starts again
        // from it.
        AddKey(track, picture.first, arrFound[pair.nFound]);
        track.pTracker = std::make_unique<CContentTracker>(picture.second, arrFound[pair.nFound]);
        // Misses are counted only in a row.
        track.nMissed = 0;
    }
    for (std::size_t o = 0; o < arrOpen.size(); ++o) {
        if (arrOpenSeen[o])
            continue;
        Track& track = m_arrTracks[arrOpen[o].first];
        // A suggestion unmatched at three looks in a row keeps its tracker's box as the key each
        // time; at the fourth it closes.
        if (++track.nMissed > kMissedLooks)
            Close(track);
        else
            AddKey(track, picture.first, arrOpen[o].second);
    }
    // Boxes that overlapped nothing, or lost in the pairing, start new suggestions.
    for (std::size_t f = 0; f < arrFound.size(); ++f)
        if (!arrFoundUsed[f])
            Start(picture, arrFound[f], arrSinceLastLook);
}

std::vector<CRedactionRegion> CSuggestionLinker::Finish()
{
    std::vector<CRedactionRegion> arrRegions;
    for (Track& track : m_arrTracks) {
        // Tracks that are already closed are closed again; resetting an empty pointer does
        // nothing.
        Close(track);
        if (track.arrKeys.empty())
            continue;
        CRedactionRegion region;
        // Only emitted regions are counted, so a track without keys leaves no gap in "face 1",
        // "face 2".
        region.m_strLabel = m_strLabel + " " + std::to_string(arrRegions.size() + 1);
        region.m_bSuggested = true;
        region.m_nFrom = track.arrKeys.front().nFrame;
        region.m_nTo = track.arrKeys.back().nFrame;
        region.m_arrKeys = std::move(track.arrKeys);
        arrRegions.push_back(std::move(region));
    }
    m_arrTracks.clear();
    return arrRegions;
}
