#pragma once

#include "frames/CFramePicture.h"
#include "frames/CPlanarPicture.h"

#include <memory>

class QPainter;
class QRect;
class QRectF;

// What may lie over the exact frame the view shows (CFrameLabel): the frame
// given in another form (covered as a redacted copy will have it), and a
// drawing over it in the picture's place on screen. The label asks it for
// every frame and playing picture it shows and every paint; it knows nothing of what it draws.
class CPictureCover {
  public:
    virtual ~CPictureCover() = default;
    // The picture to show for a decoded frame: another one, or null to show
    // the frame as it is.
    virtual std::shared_ptr<const CFramePicture> Cover(const CFramePicture& picture) = 0;
    // The same for a picture the engine plays, drawn by the player.
    virtual std::shared_ptr<const CPlanarPicture> CoverPlaying(const CPlanarPicture& picture) = 0;
    // Draws over the picture painted: source (in the picture's pixels) lies
    // at target in the label.
    virtual void PaintOver(QPainter& painter, const QRect& source, const QRectF& target) = 0;
};
