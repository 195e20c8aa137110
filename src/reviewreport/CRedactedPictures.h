#pragma once

#include "frames/CFramePicture.h"
#include "reviewreport/CPackageVideo.h"

#include <memory>
#include <string>

struct RedactedCopyPage;

// The frame a redacted copy's page shows: decoded exactly from its source in
// the package through the frame index, its regions drawn on it by the
// renderer the copy is made with, so the page shows what the copy holds.
class CRedactedPictures {
  public:
    explicit CRedactedPictures(std::string strPackageDir);

    // Null with the reason when there is no picture (the source cannot be
    // read, lacks the frame, or its picture is of a form not drawn on).
    std::unique_ptr<CFramePicture> Picture(const RedactedCopyPage& page, std::string& strWhy);

  private:
    CPackageVideo m_video;
    SwsContextPtr m_pScaler;
};
