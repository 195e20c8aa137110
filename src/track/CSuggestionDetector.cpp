/*
 * Puts either dlib's frontal face detector or an OpenCV cascade read from kPlateCascade behind one
 * interface. Models holds both, but the constructor fills only the one for the chosen kind. A
 * cascade that cannot be read leaves m_strError set, so IsReady is false and Detect returns
 * nothing.
 */
#include "track/CSuggestionDetector.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/objdetect.hpp>

// Defined here, so the header includes neither the dlib nor the objdetect headers.
struct CSuggestionDetector::Models {
    dlib::frontal_face_detector faces;
    cv::CascadeClassifier plates;
};

CSuggestionDetector::CSuggestionDetector(Kind kind) : m_kind(kind), m_pModels(std::make_unique<Models>())
{
    if (kind == Kind::face) {
        m_pModels->faces = dlib::get_frontal_face_detector();
        return;
    }
    bool bRead = false;
    // load can throw as well as return false; both count as not read.
    try {
        bRead = m_pModels->plates.load(kPlateCascade);
    } catch (const cv::Exception&) {
        bRead = false;
    }
    if (!bRead)
        m_strError = std::string("the licence plate cascade ") + kPlateCascade +
                     " could not be read (Debian package opencv-data)";
}

CSuggestionDetector::~CSuggestionDetector() = default;

std::string CSuggestionDetector::Name() const
{
    return m_kind == Kind::face ? "dlib HOG frontal face detector"
                                : "OpenCV cascade haarcascade_russian_plate_number.xml";
}

std::vector<cv::Rect> CSuggestionDetector::Detect(const cv::Mat& grey)
{
    std::vector<cv::Rect> arrFound;
    // Only 8-bit single-channel pictures are looked at; anything else gives an empty list rather
    // than an error.
    if (!IsReady() || grey.empty() || grey.type() != CV_8UC1)
        return arrFound;
    if (m_kind == Kind::face) {
        const dlib::cv_image<unsigned char> image(grey);
        for (const dlib::rectangle& face : m_pModels->faces(image))
            arrFound.emplace_back(static_cast<int>(face.left()), static_cast<int>(face.top()),
                                  static_cast<int>(face.width()), static_cast<int>(face.height()));
        return arrFound;
    }
    // Plates are wide: the smallest looked for is three times as wide as it
    // is high, and a sixtieth of the picture high (12 lines at least).
    const int nSmallest = std::max(12, grey.rows / 60);
    // The arguments are a scale step of 1.1 and four neighbouring hits needed to keep a box.
    m_pModels->plates.detectMultiScale(grey, arrFound, 1.1, 4, 0, cv::Size(nSmallest * 3, nSmallest));
    return arrFound;
}
