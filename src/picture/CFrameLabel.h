#pragma once

#include "frames/AvHandles.h"
#include "frames/CFramePicture.h"
#include "frames/CPictureAdjust.h"
#include "frames/CPlanarLevels.h"
#include "frames/CPlanarPicture.h"

#include <QImage>
#include <QWidget>

#include <memory>

class CPictureCover;
class CPictureSurface;
class CPictureView;

// Shows one decoded frame over the engine's video area while the view is
// paused on an exact frame (or, where the player draws the engine's
// pictures itself, each picture while playing): the picture scaled to fit,
// its shape kept, centred on black, as the engine shows it. A native window
// of its own, so it stacks above the engine's. Given a picture view, it
// shows the part of the frame the view is zoomed to, scaled by nearest pixel
// or smoothly, with the view's levels applied to a copy of the frame. Of a
// playing picture only the part shown is converted and given the levels,
// once per picture: the same pixels and levels as a paused frame, at a
// fraction of the cost of the whole picture.
class CFrameLabel : public QWidget {
    Q_OBJECT

  public:
    explicit CFrameLabel(QWidget* pParent = nullptr);

    void SetPicture(std::shared_ptr<const CFramePicture> pPicture);
    // A picture of the engine's while playing (deinterlaced already, if
    // asked): drawn as the view shows it, with its levels.
    void SetPlayingPicture(std::shared_ptr<const CPlanarPicture> pPicture);
    // Whether the picture shown is the engine's playing one.
    bool ShowsPlayingPicture() const { return m_pPlaying != nullptr; }
    const std::shared_ptr<const CPlanarPicture>& PlayingPicture() const { return m_pPlaying; }
    // The exact frame shown (null while a playing picture is).
    const std::shared_ptr<const CFramePicture>& Picture() const { return m_pPicture; }
    // The picture as an image sharing its pixels; null without one.
    QImage Image() const { return m_image; }
    // The view it follows (null: the whole frame as decoded); it must
    // outlive the label or be unset first.
    void SetView(const CPictureView* pView);
    // The frame as the view shows it: the zoom rectangle's source pixels
    // with the levels applied, at the frame's own resolution; null without
    // a picture.
    QImage ShownImage() const;
    // The whole frame with the levels applied (the frame itself when they
    // are as recorded); of a playing picture, made when asked.
    QImage AdjustedImage() const;
    // What lies over the exact frame (null: nothing); it must outlive the
    // label or be unset first. CoverAgain asks it anew for the frame shown.
    void SetCover(CPictureCover* pCover);
    void CoverAgain();
    // Where the picture stands now: its pixels shown (source) and the place
    // they fill in the label (target); false without a picture.
    bool PictureGeometry(QRect& source, QRectF& target) const;
    // Whether playing pictures go to the X server at the size of the part
    // shown, to be scaled there (where the display can), rather than being
    // scaled here; on by default.
    void UseServerScaling(bool bUse);
    // Whether the playing picture on screen is scaled by the X server now.
    bool ScalesOnServer() const;

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    // Where the picture goes: the source pixels shown, the place they fill
    // in the window, and the scaling.
    struct Placement {
        bool bValid = false;
        QRect source;
        QRectF target;
        bool bSmooth = false;
    };
    Placement Place() const;
    // Draws the playing picture: by the X server where it can, else by
    // painting it here.
    void ShowPlaying();
    void OnViewChanged();
    void MakeAdjusted();
    // The adjusted part of the playing picture that holds source; false
    // when it cannot be made. For the surface, made in the memory it hands
    // the server pictures through, where it has that.
    bool MakePlayingPart(const QRect& source, bool bForSurface);
    // The part of the picture (source pixels) drawn at target.
    void DrawPart(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source);

    std::shared_ptr<const CFramePicture> m_pPicture;
    // The picture shown for it: the cover's, or the frame itself.
    std::shared_ptr<const CFramePicture> m_pShownPicture;
    CPictureCover* m_pCover = nullptr;
    QImage m_image;
    QImage m_adjusted;
    // The levels m_adjusted was made with.
    CPictureAdjust m_adjustedWith;
    const CPictureView* m_pView = nullptr;

    std::shared_ptr<const CPlanarPicture> m_pPlaying;
    // The converted, adjusted part of the playing picture: which picture,
    // part and levels it was made of, and where it lies in the picture.
    QImage m_playingPart;
    std::shared_ptr<CFramePicture> m_pPlayingPartPixels;
    const CPlanarPicture* m_pPartOf = nullptr;
    QRect m_partWanted;
    QPoint m_partOrigin;
    CPictureAdjust m_partAdjust;
    SwsContextPtr m_pScaler;
    // The levels of the playing picture's parts, made anew when they change.
    std::unique_ptr<CPlanarLevels> m_pLevels;
    // The whole playing picture with its levels, made when first asked for.
    mutable QImage m_playingWhole;
    mutable const CPlanarPicture* m_pWholeOf = nullptr;
    mutable CPictureAdjust m_wholeAdjust;
    // The window the X server draws the playing pictures in (a child, made
    // at the first one; null where the display cannot).
    CPictureSurface* m_pSurface = nullptr;
    bool m_bNoSurface = false;
    bool m_bServerScaling = true;
};
