#pragma once

#include "redact/CRedactionRegion.h"

extern "C" {
#include <libavutil/frame.h>
}

// Covers a region's box on a decoded picture of planar YUV 4:2:0 (as the
// frame decoder gives them), in place. The copy and the preview draw with
// it alike, so what the reviewer sees is what the copy holds.
//
// Every pixel the shape touches is covered, in the colour planes as well:
// a colour sample is covered when any picture pixel it spans is, so no
// colour of the face bleeds out at the edge.
// - solid: filled with black;
// - mosaic: cells of Cell() pixels, each the mean of the box's pixels in it;
// - blur: three passes of a box blur as wide as half the box's smaller side
//   (at least 8 pixels), from the box's own pixels alone.
class CRedactionRenderer {
  public:
    // Whether the picture is in a form Paint covers.
    static bool Covers(const AVFrame& picture);
    static void Paint(AVFrame& picture, RedactionBox box, RedactionShape shape, RedactionEffect effect);
    // The side of a mosaic's cells: at least 12 pixels and an eighth of the
    // box's smaller side, a multiple of 8. The cells lie on a grid from the
    // picture's corner, so each is whole blocks of the encoder's transform
    // and stays one flat value through the encoding, in the colour planes
    // as well.
    static int Cell(const RedactionBox& box);
    // The blur's half width.
    static int BlurRadius(const RedactionBox& box);
};
