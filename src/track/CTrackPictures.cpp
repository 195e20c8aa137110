/*
 * Decodes frames of the index and hands each one out as an 8-bit BGR picture, reduced by the scale
 * set at construction. Picture reuses one member matrix, so every call replaces the last result.
 * The first frame decoded fixes the recording's size, and any later frame of another size is
 * refused.
 */
#include "track/CTrackPictures.h"

#include "frames/CFrameDecoder.h"

#include <opencv2/imgproc.hpp>

CTrackPictures::CTrackPictures(const std::string& strPath, std::shared_ptr<const CFrameIndex> pIndex,
                               double fScale, const std::atomic<bool>* pStop)
    : m_pIndex(pIndex),
      m_pDecoder(std::make_unique<CFrameDecoder>(strPath, std::move(pIndex), kKeptBytes, pStop)),
      m_fScale(fScale)
{
}

CTrackPictures::~CTrackPictures() = default;

int CTrackPictures::Count() const
{
    return m_pIndex->Count();
}

const cv::Mat& CTrackPictures::Picture(int nFrame)
{
    // Released first so that every failure returns an empty picture rather than the previous
    // frame.
    m_picture.release();
    if (nFrame < 0 || nFrame >= m_pIndex->Count()) {
        m_strError = "frame " + std::to_string(nFrame + 1) + " is not in the recording";
        return m_picture;
    }
    const std::unique_ptr<CFramePicture> pPicture = m_pDecoder->Picture(nFrame);
    if (!pPicture || pPicture->nWidth <= 0 || pPicture->nHeight <= 0) {
        m_strError = "frame " + std::to_string(nFrame + 1) + " could not be decoded" +
                     (m_pDecoder->Error().empty() ? std::string() : ": " + m_pDecoder->Error());
        return m_picture;
    }
    // m_nWidth stays 0 until a frame decodes, so the first good frame sets the size.
    if (m_nWidth != 0 && (pPicture->nWidth != m_nWidth || pPicture->nHeight != m_nHeight)) {
        m_strError = "the picture size changes at frame " + std::to_string(nFrame + 1);
        return m_picture;
    }
    m_nWidth = pPicture->nWidth;
    m_nHeight = pPicture->nHeight;
    // The decoder's 32-bit pixels (B, G, R, unused), reduced first, so the
    // colour conversion has fewer pixels to do.
    const cv::Mat whole(pPicture->nHeight, pPicture->nWidth, CV_8UC4, pPicture->arrPixels.data());
    if (m_fScale != 1) {
        // INTER_AREA averages the source pixels when shrinking; m_reduced is a member, so its
        // buffer is reused from frame to frame.
        cv::resize(whole, m_reduced, cv::Size(), m_fScale, m_fScale, cv::INTER_AREA);
        cv::cvtColor(m_reduced, m_picture, cv::COLOR_BGRA2BGR);
    } else {
        cv::cvtColor(whole, m_picture, cv::COLOR_BGRA2BGR);
    }
    return m_picture;
}
