#pragma once

#include <optional>
#include <string>
#include <vector>

// A box in the recording's pixels.
struct RedactionBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const RedactionBox&) const = default;
};

enum class RedactionShape { rectangle, ellipse };
enum class RedactionEffect { solid, mosaic, blur };
// Who gave a keyframe its box: the reviewer drew it, a tracker followed the
// content to it, or a detector suggested it.
enum class KeySource { drawn, tracked, suggested };

struct RedactionKey {
    int nFrame = 0; // from 0
    RedactionBox box;
    KeySource source = KeySource::drawn;
    // The tracker lost the content here: no box on this frame, nor after it
    // until the next key.
    bool bLost = false;
    // When the box reaches out of the picture: its part in the picture, the
    // part drawn. The box itself is kept, so an ellipse keeps its shape.
    std::optional<RedactionBox> inPicture;
};

// One frame span of covered frames.
struct FrameSpan {
    int nFirst = 0; // from 0
    int nLast = 0;
};

// One thing covered in the copy: a face, a plate, a screen, over a span of
// frames, with its box given on keyframes.
//
// The box on a frame of the region:
// - between two keyframes with boxes, the edges move in a straight line from
//   the one box to the other (cut outward to whole pixels, so the box never
//   shrinks between its keys);
// - before the first keyframe and after the last, the nearest keyframe's box
//   stands, unless the region is tracked: those frames are the tracker's, and
//   have no box until it has given them one;
// - from a keyframe marked lost up to the next keyframe, there is no box.
// A frame of the region with no box is a gap: the copy is not made while a
// region has one.
class CRedactionRegion {
  public:
    // The box on a frame (from 0); none outside the region's frames or on a gap.
    std::optional<RedactionBox> BoxAt(int nFrame) const;
    // The frames of the region within nFirst..nLast that have no box.
    std::vector<FrameSpan> Gaps(int nFirst, int nLast) const;
    // "Region 'bystander 1' has no box on frames 412 to 418: draw it there or
    // end the region at 411" (frames counted from 1).
    std::string GapText(const FrameSpan& gap) const;
    // Whether any keyframe came from a detector and the region is not drawn
    // or tracked otherwise.
    bool IsSuggested() const { return m_bSuggested; }

    std::string m_strLabel;
    RedactionShape m_shape = RedactionShape::rectangle;
    RedactionEffect m_effect = RedactionEffect::solid;
    int m_nFrom = 0; // from 0
    int m_nTo = 0;
    bool m_bTrack = false;
    // A detector's suggestion: redacted only once accepted.
    bool m_bSuggested = false;
    bool m_bAccepted = false;
    // A suggestion the reviewer turned down: kept so the list still shows
    // it was seen, never redacted.
    bool m_bRejected = false;
    std::string m_strWho;
    std::string m_strWhen;
    // Ascending by frame, one per frame.
    std::vector<RedactionKey> m_arrKeys;
};

const char* ShapeName(RedactionShape shape);
const char* EffectName(RedactionEffect effect);
const char* KeySourceName(KeySource source);
