#pragma once

#include "frames/CPictureAdjust.h"
#include "frames/CViewTransform.h"

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>

// How one video's picture is examined: the zoom and pan, the scaling of a
// paused frame (nearest pixel or smooth) and the levels, which belong to the
// video they were made on. The exact frame
// painted while paused and the engine while playing both follow it, so the
// view holds across play, pause and steps. The single view and each camera
// tile own one each (through their playback). Changed is emitted on every
// change; the recording itself is never touched.
class CPictureView : public QObject {
    Q_OBJECT

  public:
    explicit CPictureView(QObject* pParent = nullptr) : QObject(pParent) {}

    const CViewTransform& Transform() const { return m_transform; }
    const CPictureAdjust& Adjust() const { return m_adjust; }
    bool Smooth() const { return m_bSmooth; }

    // The picture's size and pixel shape (a new size fits it anew) and the
    // window's size (the zoom and centre are kept).
    void SetSource(int nWidth, int nHeight, int nSarNum, int nSarDen);
    void SetViewport(int nWidth, int nHeight);

    void ZoomAt(QPointF screen, double fFactor);
    void ZoomAtCentre(double fFactor);
    void PanBy(QPointF delta);
    void CentreOn(QPointF source);
    void Fit();
    void ShowSourcePixels();
    void SetAdjust(const CPictureAdjust& adjust);
    void SetSmooth(bool bSmooth);
    // Another video is loaded: it is seen whole, and as recorded unless the
    // levels are kept for the next video.
    void StartOtherVideo();
    // "Keep for the next video": the levels (and deinterlacing) stay when
    // another video is loaded.
    void SetKeepForNext(bool bKeep);
    bool KeepsForNext() const { return m_bKeepForNext; }

    bool IsZoomed() const { return m_transform.IsChanged(); }
    bool IsAdjusted() const { return m_adjust.IsChanged(); }
    // Zoomed or adjusted: what is shown is not the recorded picture as it is.
    bool IsChanged() const { return IsZoomed() || IsAdjusted(); }
    // The part of the picture shown, in whole source pixels.
    QRect ZoomRect() const;
    // "Zoom 4.0×", "Adjusted" ("Adjusted, kept for the next video" while
    // the levels are kept), both joined, or empty when nothing changed;
    // bZoomShown false: the picture on screen is whole (the engine plays it
    // uncropped), so only the levels are named.
    QString BadgeText(bool bZoomShown = true) const;
    // The view as recorded with a still: the zoom rectangle in source
    // pixels, the scaling and every level, one "name: value" per line.
    QString RecordText() const;
    // What a snapshot of this view records: the picture it keeps ("as
    // shown" or "the original frame") and the view; empty while the view
    // is as recorded.
    QString SnapshotRecord(bool bAsShown) const;

  signals:
    void Changed();

  private:
    void Tell();

    CViewTransform m_transform;
    CPictureAdjust m_adjust;
    bool m_bSmooth = false;
    bool m_bKeepForNext = false;
};
