#pragma once

#include "frames/CFramePicture.h"
#include "review/Marker.h"
#include "reviewreport/CPackageVideo.h"

#include <memory>
#include <string>

// The pictures of marked frames, decoded exactly by the project's own
// decoder from the package's files: the frame index of each file is read
// once, and one decoder is kept for the file asked about last, so markers in
// clock order (several on one file) decode forward through it. A file that
// leads out of the package is never opened.
class CMarkerPictures {
  public:
    // nKeptBytes: what the decoder may keep of pictures decoded last.
    explicit CMarkerPictures(std::string strPackageDir, std::size_t nKeptBytes = 8u << 20);

    // The picture of the moment's frame of the marker's file; null with the
    // reason when there is none (a file gone, out of the package, without
    // that frame, or one that holds another count of frames than was marked).
    std::unique_ptr<CFramePicture> Picture(const Marker& marker, const MarkerMoment& moment,
                                           std::string& strWhy);

  private:
    CPackageVideo m_video;
};
