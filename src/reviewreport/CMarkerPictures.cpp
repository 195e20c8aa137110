/*
 * Gives a marker's moment its picture through one CPackageVideo, once the file still holds the
 * frame count the marker recorded and has the frame asked for.
 */
#include "reviewreport/CMarkerPictures.h"

CMarkerPictures::CMarkerPictures(std::string strPackageDir, std::size_t nKeptBytes)
    : m_video(std::move(strPackageDir), nKeptBytes)
{
}

std::unique_ptr<CFramePicture> CMarkerPictures::Picture(const Marker& marker, const MarkerMoment& moment,
                                                        std::string& strWhy)
{
    if (!m_video.Open(marker.file, strWhy))
        return nullptr;
    if (m_video.Count() != marker.frameCount) {
        strWhy = "the file now holds " + std::to_string(m_video.Count()) + " frames, not the " +
                 std::to_string(marker.frameCount) + " it held when marked";
        return nullptr;
    }
    if (moment.frame < 1 || moment.frame > m_video.Count()) {
        strWhy = "the file has no frame " + std::to_string(moment.frame);
        return nullptr;
    }
    // Markers count frames from 1 and the video from 0, so frame 1 is index 0.
    return m_video.Picture(static_cast<int>(moment.frame - 1), strWhy);
}
