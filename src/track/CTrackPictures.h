#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

class CFrameDecoder;
class CFrameIndex;

// The pictures a tracker or a detector looks at: frames of the frame index,
// each decoded exactly (the frame decoder's own matching of pictures to
// frames), as 8-bit BGR and reduced by a fixed factor. Frames asked for in
// either direction: the decoder keeps the pictures of a stretch, so stepping
// back is mostly a look-up.
//
// One thread at a time.
class CTrackPictures {
  public:
    // fScale: the reduction (1: the recording's own size; 0.5: half its
    // width and height). pStop (optional, outlives this) breaks off decoding.
    CTrackPictures(const std::string& strPath, std::shared_ptr<const CFrameIndex> pIndex, double fScale,
                   const std::atomic<bool>* pStop = nullptr);
    ~CTrackPictures();
    CTrackPictures(const CTrackPictures&) = delete;
    CTrackPictures& operator=(const CTrackPictures&) = delete;

    // The frame's picture (0 .. Count() - 1), valid until the next call;
    // empty when it cannot be decoded (Error() says why).
    const cv::Mat& Picture(int nFrame);
    // The recording's picture size, known once a picture was decoded.
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    double Scale() const { return m_fScale; }
    int Count() const;
    const std::string& Error() const { return m_strError; }

  private:
    static constexpr std::size_t kKeptBytes = 48u << 20;

    std::shared_ptr<const CFrameIndex> m_pIndex;
    std::unique_ptr<CFrameDecoder> m_pDecoder;
    double m_fScale;
    int m_nWidth = 0;
    int m_nHeight = 0;
    cv::Mat m_picture;
    cv::Mat m_reduced;
    std::string m_strError;
};
