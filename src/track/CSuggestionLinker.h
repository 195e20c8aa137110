#pragma once

#include "redact/CRedactionRegion.h"
#include "track/CContentTracker.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Links what a detector finds on every few frames into suggested regions:
// a box found overlapping a suggestion's box on that frame continues it,
// any other starts one. Between the frames the detector looks at, and
// across a few of them where it misses, each suggestion's tracker follows
// it; a suggestion unseen by the detector for kMissedLooks looks, or lost
// by its tracker, ends on the last frame it was followed. A new suggestion
// is followed back over the frames since the detector's last look, so it
// starts where the content first showed.
class CSuggestionLinker {
  public:
    static constexpr double kMinOverlap = 0.3;
    static constexpr int kMissedLooks = 3;

    // A frame's picture at the detector's size.
    using Picture = std::pair<int, cv::Mat>;

    // strLabel: "face" names the suggestions "face 1", "face 2" ...; fScale:
    // how much smaller the pictures are than the recording (nWidth x
    // nHeight); fMargin: how much each box is grown.
    CSuggestionLinker(std::string strLabel, double fScale, int nWidth, int nHeight, double fMargin);

    // A frame the detector looked at, with what it found (in the picture's
    // pixels), and the pictures since its last look, oldest first.
    void Detected(const Picture& picture, const std::vector<cv::Rect>& arrFound,
                  const std::vector<Picture>& arrSinceLastLook);
    // A frame between the detector's looks.
    void Follow(const Picture& picture);
    // Ends every suggestion; all of them as regions, each marked suggested
    // and not accepted, with a key on each of its frames, in the order they
    // started.
    std::vector<CRedactionRegion> Finish();

  private:
    struct Track {
        std::unique_ptr<CContentTracker> pTracker;
        std::vector<RedactionKey> arrKeys;
        int nMissed = 0;
        bool bOpen = true;
    };
    void Start(const Picture& picture, const cv::Rect& found, const std::vector<Picture>& arrSinceLastLook);
    // The tracker's box on the picture, or none when it lost the content.
    bool Update(Track& track, const Picture& picture, cv::Rect2d& found);
    void AddKey(Track& track, int nFrame, const cv::Rect2d& box);
    static void Close(Track& track);

    std::string m_strLabel;
    double m_fScale;
    int m_nWidth;
    int m_nHeight;
    double m_fMargin;
    std::vector<Track> m_arrTracks;
};
