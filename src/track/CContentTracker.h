#pragma once

#include <opencv2/core.hpp>
#include <opencv2/tracking.hpp>

// OpenCV's KCF tracker on one box, as the region tracker and the
// suggestions use it. The tracker works on the Fourier transforms of a
// patch twice or four times the box: it is given a box whose sides have no
// prime factor above 5, since a side with a larger one makes every
// transform several times slower, and gives back boxes of the size it was
// started with, around the centre it found.
class CContentTracker {
  public:
    // Starts on the box (the picture's pixels) of the picture.
    CContentTracker(const cv::Mat& picture, const cv::Rect2d& box);

    // The box on the next picture; false when the tracker lost the content
    // (its answer too weak, the box more than half off the picture, or a
    // picture it could not take).
    bool Update(const cv::Mat& picture, cv::Rect2d& box);

  private:
    cv::Ptr<cv::Tracker> m_pTracker;
    cv::Size2d m_size;
};
