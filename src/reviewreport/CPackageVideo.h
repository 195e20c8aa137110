#pragma once

#include "frames/AvHandles.h"
#include "frames/CFramePicture.h"

#include <atomic>
#include <memory>
#include <string>

class CFrameDecoder;
class CFrameIndex;

// One video of a package opened for its exact frames: the file's frame
// index read once and a decoder kept for it, so frames asked for in order
// decode forward. A file is opened only where it lies inside the package;
// one that leads out of it is never opened.
class CPackageVideo {
  public:
    // nKeptBytes: what the decoder may keep of pictures decoded last.
    explicit CPackageVideo(std::string strPackageDir, std::size_t nKeptBytes = 8u << 20);
    ~CPackageVideo();
    CPackageVideo(const CPackageVideo&) = delete;
    CPackageVideo& operator=(const CPackageVideo&) = delete;

    // Opens the file (relative to the package), unless it is the one open;
    // false with the reason (the same reason again for the same file).
    bool Open(const std::string& strRelative, std::string& strWhy);
    // The open file's frame count.
    int Count() const;
    // Frame nFrame (from 0) of the open file as 32-bit pixels, or in the
    // decoder's planar form; null with the reason.
    std::unique_ptr<CFramePicture> Picture(int nFrame, std::string& strWhy);
    AvFramePtr PlanarPicture(int nFrame, std::string& strWhy);

  private:
    // Whether the open file has the frame; else strWhy says so.
    bool HasFrame(int nFrame, std::string& strWhy) const;
    std::string DecodeFailure() const;

    std::string m_strPackageDir;
    std::size_t m_nKeptBytes;
    std::atomic<bool> m_bStop{false};
    std::string m_strFile; // relative path of the file open, or empty
    std::string m_strFileError;
    std::shared_ptr<const CFrameIndex> m_pIndex;
    std::unique_ptr<CFrameDecoder> m_pDecoder;
};
