#pragma once

#include "frames/AvHandles.h"
#include "frames/CFramePicture.h"
#include "frames/CPlanarPicture.h"
#include "redact/CRedactionRegion.h"

#include <memory>
#include <vector>

// A frame of the recording covered as the redacted copy will have it: the
// picture the window shows (32-bit RGB) is taken to planar YUV 4:2:0, the
// form the copy's frames are covered in, covered there by the copy's own
// renderer (CRedactionRenderer) and taken back. What the reviewer sees is
// what the copy's code draws, not a drawing of its own. Used on one thread.
class CRedactionPreview {
  public:
    // The picture of frame nFrame with the regions' boxes there covered;
    // null when none of them has a box there or the picture cannot be
    // converted (the picture then stands as decoded).
    std::shared_ptr<const CFramePicture> Cover(const CFramePicture& picture, int nFrame,
                                               const std::vector<const CRedactionRegion*>& arrRegions);

    // A playing picture (planar 4:2:0 already) covered in a copy of its own
    // at frame nFrame; null when no region has a box there.
    static std::shared_ptr<const CPlanarPicture>
    CoverPlaying(const CPlanarPicture& picture, int nFrame,
                 const std::vector<const CRedactionRegion*>& arrRegions);

  private:
    SwsContextPtr m_pToPlanar;
    SwsContextPtr m_pToPicture;
};
