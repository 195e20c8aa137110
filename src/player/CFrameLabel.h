#pragma once

#include "frames/CFramePicture.h"
#include "frames/CPictureAdjust.h"

#include <QImage>
#include <QWidget>

#include <memory>

class CPictureView;

// Shows one decoded frame over the engine's video area while the view is
// paused on an exact frame (or, where the player draws the engine's
// pictures itself, each picture while playing): the picture scaled to fit, its shape kept,
// centred on black, as the engine shows it. A native window of its own, so
// it stacks above the engine's. Given a picture view, it shows the part of
// the frame the view is zoomed to, scaled by nearest pixel or smoothly, with
// the view's levels applied to a copy of the frame.
class CFrameLabel : public QWidget {
    Q_OBJECT

  public:
    explicit CFrameLabel(QWidget* pParent = nullptr);

    void SetPicture(std::shared_ptr<const CFramePicture> pPicture);
    // A picture of the engine's while playing, its levels applied by the
    // engine already: drawn as the view shows it, the levels not again.
    void SetPlayingPicture(std::shared_ptr<const CFramePicture> pPicture);
    // Whether the picture shown is the engine's playing one.
    bool ShowsPlayingPicture() const { return m_bPlaying && m_pPicture != nullptr; }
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
    // are as recorded).
    const QImage& AdjustedImage() const { return m_adjusted; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    void Show(std::shared_ptr<const CFramePicture> pPicture, bool bPlaying);
    void OnViewChanged();
    void MakeAdjusted();

    std::shared_ptr<const CFramePicture> m_pPicture;
    QImage m_image;
    QImage m_adjusted;
    // The levels m_adjusted was made with.
    CPictureAdjust m_adjustedWith;
    const CPictureView* m_pView = nullptr;
    bool m_bPlaying = false;
};
