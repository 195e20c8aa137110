#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

// Finds faces, or licence plates, on one picture, with what Debian's
// packages ship and nothing fetched:
// - faces: dlib's HOG frontal face detector (its model is in the library).
//   On the test recording it found the face on every frame in less than
//   half the time OpenCV's frontal face cascades took on a picture of half
//   the size, one of which also missed one frame in twelve;
// - plates: OpenCV's licence plate cascade from the opencv-data package.
// The detector looks at a picture reduced to at most kDetectLines lines.
class CSuggestionDetector {
  public:
    enum class Kind { face, plate };
    static constexpr int kDetectLines = 720;
    static constexpr const char* kPlateCascade =
        "/usr/share/opencv4/haarcascades/haarcascade_russian_plate_number.xml";

    explicit CSuggestionDetector(Kind kind);
    ~CSuggestionDetector();
    CSuggestionDetector(const CSuggestionDetector&) = delete;
    CSuggestionDetector& operator=(const CSuggestionDetector&) = delete;

    // False with Error() when the detector's model could not be read.
    bool IsReady() const { return m_strError.empty(); }
    const std::string& Error() const { return m_strError; }
    Kind GetKind() const { return m_kind; }
    // "dlib HOG frontal face detector", for the plan and its log.
    std::string Name() const;

    // The boxes found on a grey picture, in its own pixels.
    std::vector<cv::Rect> Detect(const cv::Mat& grey);

  private:
    struct Models;
    Kind m_kind;
    std::unique_ptr<Models> m_pModels;
    std::string m_strError;
};
