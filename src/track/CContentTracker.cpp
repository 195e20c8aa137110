#include "track/CContentTracker.h"

#include <algorithm>
#include <cmath>

namespace {

// The box widened around its centre to sides of 2^a 3^b 5^c pixels.
cv::Rect SmoothBox(const cv::Rect2d& box)
{
    const int nWidth = cv::getOptimalDFTSize(std::max(4, static_cast<int>(std::ceil(box.width))));
    const int nHeight = cv::getOptimalDFTSize(std::max(4, static_cast<int>(std::ceil(box.height))));
    const double fCentreX = box.x + box.width / 2;
    const double fCentreY = box.y + box.height / 2;
    return {static_cast<int>(std::lround(fCentreX - nWidth / 2.0)),
            static_cast<int>(std::lround(fCentreY - nHeight / 2.0)), nWidth, nHeight};
}

} // namespace

CContentTracker::CContentTracker(const cv::Mat& picture, const cv::Rect2d& box)
    : m_pTracker(cv::TrackerKCF::create()), m_size(box.width, box.height)
{
    // A picture the tracker cannot take (it says so by an exception) is
    // content lost from the start, never the end of the run.
    try {
        m_pTracker->init(picture, SmoothBox(box));
    } catch (const cv::Exception&) {
        m_pTracker.reset();
    }
}

bool CContentTracker::Update(const cv::Mat& picture, cv::Rect2d& box)
{
    cv::Rect found;
    try {
        if (!m_pTracker || !m_pTracker->update(picture, found) || found.width <= 0 || found.height <= 0)
            return false;
    } catch (const cv::Exception&) {
        m_pTracker.reset();
        return false;
    }
    const double fInside = (found & cv::Rect(0, 0, picture.cols, picture.rows)).area();
    if (fInside * 2 < found.area())
        return false;
    box = cv::Rect2d(found.x + found.width / 2.0 - m_size.width / 2,
                     found.y + found.height / 2.0 - m_size.height / 2, m_size.width, m_size.height);
    return true;
}
