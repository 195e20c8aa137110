#pragma once

#include "redact/CRedactionRegion.h"

#include <opencv2/core/types.hpp>

// Boxes between the recording's pixels (a region's boxes) and a reduced
// picture's (what the tracker and the detector look at).

// A box of a picture reduced by fScale in the recording's pixels: cut
// outward to whole pixels, so it never shrinks.
RedactionBox RecordingBox(const cv::Rect2d& box, double fScale);
// A box of the recording in a picture reduced by fScale.
cv::Rect2d ReducedBox(const RedactionBox& box, double fScale);
// The box grown by fMargin of its width and height (half on each side), cut
// to a picture of nWidth x nHeight; an empty box when nothing of it lies in
// it.
RedactionBox GrownBox(const RedactionBox& box, double fMargin, int nWidth, int nHeight);
// The overlap of two boxes: the area they share over the area they cover
// (0 to 1).
double Overlap(const cv::Rect2d& a, const cv::Rect2d& b);
