/*
 * Holds one video's examination state (a CViewTransform, a CPictureAdjust, the smooth flag and the
 * keep-for-next flag) and turns every change into one Changed signal. Each command forwards to the
 * transform or updates a field, then calls Tell. The adjust, smooth and keep setters return early
 * when the value is unchanged, so listeners see no signal for a no-op. The text methods read the
 * same state to build the badge line, the multi-line record and the snapshot record, so they match
 * whatever was last signalled.
 */
#include "picture/CPictureView.h"

#include <QStringList>

void CPictureView::SetSource(int nWidth, int nHeight, int nSarNum, int nSarDen)
{
    // Read before SetSource, because afterwards the transform already reports the new size; a
    // change of pixel shape alone (say 1920x1080 with a new aspect ratio) emits no signal.
    const bool bNew = nWidth != m_transform.SourceWidth() || nHeight != m_transform.SourceHeight();
    m_transform.SetSource(nWidth, nHeight, nSarNum, nSarDen);
    if (bNew)
        Tell();
}

void CPictureView::SetViewport(int nWidth, int nHeight)
{
    m_transform.SetViewport(nWidth, nHeight);
    Tell();
}

void CPictureView::ZoomAt(QPointF screen, double fFactor)
{
    m_transform.ZoomAt({screen.x(), screen.y()}, fFactor);
    Tell();
}

void CPictureView::ZoomAtCentre(double fFactor)
{
    m_transform.ZoomAtCentre(fFactor);
    Tell();
}

void CPictureView::PanBy(QPointF delta)
{
    m_transform.PanBy(delta.x(), delta.y());
    Tell();
}

void CPictureView::CentreOn(QPointF source)
{
    m_transform.CentreOn({source.x(), source.y()});
    Tell();
}

void CPictureView::Fit()
{
    m_transform.Fit();
    Tell();
}

void CPictureView::ShowSourcePixels()
{
    m_transform.ShowSourcePixels();
    Tell();
}

void CPictureView::SetAdjust(const CPictureAdjust& adjust)
{
    // The clamped value is compared and stored, so an out-of-range request that clamps to the
    // current levels emits nothing.
    const CPictureAdjust clamped = adjust.Clamped();
    if (clamped == m_adjust)
        return;
    m_adjust = clamped;
    Tell();
}

void CPictureView::StartOtherVideo()
{
    // Fit always runs; the levels go back to a default CPictureAdjust only when they are not kept,
    // and Changed is emitted in either case.
    m_transform.Fit();
    if (!m_bKeepForNext)
        m_adjust = CPictureAdjust();
    Tell();
}

void CPictureView::SetKeepForNext(bool bKeep)
{
    if (bKeep == m_bKeepForNext)
        return;
    m_bKeepForNext = bKeep;
    Tell();
}

void CPictureView::SetSmooth(bool bSmooth)
{
    if (bSmooth == m_bSmooth)
        return;
    m_bSmooth = bSmooth;
    Tell();
}

QRect CPictureView::ZoomRect() const
{
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
    m_transform.SourcePixelRect(nX, nY, nWidth, nHeight);
    return {nX, nY, nWidth, nHeight};
}

QString CPictureView::BadgeText(bool bZoomShown) const
{
    QStringList arrParts;
    // The zoom part needs both a changed transform and bZoomShown; one decimal, so a zoom of 4
    // reads "Zoom 4.0×".
    if (IsZoomed() && bZoomShown)
        arrParts << QStringLiteral("Zoom %1\u00D7").arg(m_transform.Zoom(), 0, 'f', 1);
    if (IsAdjusted())
        arrParts << (m_bKeepForNext ? QStringLiteral("Adjusted, kept for the next video")
                                    : QStringLiteral("Adjusted"));
    // An empty list joins to an empty string, which is what leaves the badge hidden.
    return arrParts.join(QStringLiteral("  \u00B7  "));
}

QString CPictureView::RecordText() const
{
    const QRect rect = ZoomRect();
    QStringList arrLines;
    arrLines << QStringLiteral("View: %1")
                    .arg(IsChanged() ? QStringLiteral("changed for viewing") : QStringLiteral("as recorded"));
    // Example: a 480x270 window at 100,50 of a 1920x1080 source at zoom 4 reads "480x270 at 100,50
    // of 1920x1080 source pixels (zoom 4.00)".
    arrLines << QStringLiteral("Zoom rectangle: %1x%2 at %3,%4 of %5x%6 source pixels (zoom %7)")
                    .arg(rect.width())
                    .arg(rect.height())
                    .arg(rect.x())
                    .arg(rect.y())
                    .arg(m_transform.SourceWidth())
                    .arg(m_transform.SourceHeight())
                    .arg(m_transform.Zoom(), 0, 'f', 2);
    arrLines << QStringLiteral("Scaling: %1")
                    .arg(m_bSmooth ? QStringLiteral("smooth") : QStringLiteral("nearest pixel"));
    arrLines << QStringLiteral("Adjustments: %1").arg(QString::fromStdString(m_adjust.Text()));
    return arrLines.join(QLatin1Char('\n'));
}

QString CPictureView::SnapshotRecord(bool bAsShown) const
{
    // An unchanged view gives an empty string rather than a record saying "as recorded".
    if (!IsChanged())
        return {};
    return (bAsShown ? QStringLiteral("Picture kept: as shown\n")
                     : QStringLiteral("Picture kept: the original frame\n")) +
           RecordText();
}

// Every mutator emits through here, so Changed has one emission point.
void CPictureView::Tell()
{
    emit Changed();
}
