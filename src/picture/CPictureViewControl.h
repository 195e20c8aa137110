#pragma once

#include "picture/CViewBadge.h"
#include "picture/CViewOverview.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class CFrameLabel;
class QKeySequence;
class CPictureView;
class QWidget;

// Puts one picture view on screen and takes the reviewer's hands on it: the
// wheel over the picture zooms about the pointer, a drag pans, and the keys'
// commands zoom about the centre, fit or show source pixels. It keeps the
// view's window size that of the video area, and the badge and the
// overview over the video area's corners, above the engine's picture and
// the exact frame alike, shown exactly while the view is changed (the
// overview while zoomed).
class CPictureViewControl : public QObject {
    Q_OBJECT

  public:
    // One wheel notch or key press zooms by this factor.
    static constexpr double kStep = 1.25;

    // video and label: the engine's video area and the exact frame over it,
    // in one place; both outlive the control.
    CPictureViewControl(CPictureView& view, QWidget& video, CFrameLabel& label, QObject* pParent = nullptr);
    ~CPictureViewControl() override;

    // The view's commands (+ and =, -, 0, 1): zoom about the centre, fit,
    // source pixels.
    void ZoomIn();
    void ZoomOut();
    void Fit();
    void ShowSourcePixels();
    // The badge and the overview above whatever was raised last.
    void Raise();
    // The badge's text and the overview anew (a new frame is shown).
    void Refresh();
    // Whether the picture on screen shows the zoom: the exact frame and the
    // playing pictures the player draws always do, the engine's own
    // drawing only where it crops.
    void SetZoomOnScreen(bool bShown);
    bool ZoomOnScreen() const { return m_bZoomOnScreen; }

    const CViewBadge& Badge() const { return *m_pBadge; }
    const CViewOverview& Overview() const { return *m_pOverview; }

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

  private:
    void Place();

    CPictureView& m_view;
    QWidget& m_video;
    CFrameLabel& m_label;
    QPointer<CViewBadge> m_pBadge;
    QPointer<CViewOverview> m_pOverview;
    // The overview's picture, made once per frame shown.
    QImage m_thumbnail;
    qint64 m_nThumbnailOf = 0;
    bool m_bZoomOnScreen = true;
    bool m_bDragging = false;
    QPoint m_lastDrag;
};
