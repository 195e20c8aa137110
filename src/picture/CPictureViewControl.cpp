/*
 * Connects a CPictureView to its on-screen video area and exact-frame label. It filters both
 * widgets' events: the wheel zooms about the pointer, a left drag pans while zoomed, and the video
 * area's resizes and moves feed the view's viewport. Each Changed from the view runs Refresh,
 * which sets the badge text, rebuilds the overview thumbnail only when a new frame is shown, and
 * places and raises both marks. The badge and the overview are siblings of the video area, so
 * their positions are worked out from its geometry in the shared parent.
 */
#include "picture/CPictureViewControl.h"

#include "picture/CFrameLabel.h"
#include "picture/CPictureView.h"
#include "picture/CViewBadge.h"
#include "picture/CViewOverview.h"

#include <QEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace {

// The badge's and the overview's distance from the video area's edges.
constexpr int kMargin = 8;

} // namespace

// The connect comes before SetViewport, so the Changed that SetViewport emits already runs Refresh
// during construction.
CPictureViewControl::CPictureViewControl(CPictureView& view, QWidget& video, CFrameLabel& label,
                                         QObject* pParent)
    : QObject(pParent), m_view(view), m_video(video), m_label(label)
{
    // Siblings of the video area, so that they can stack above both it
    // (with the engine's window inside) and the exact frame.
    m_pBadge = new CViewBadge(video.parentWidget());
    m_pOverview = new CViewOverview(video.parentWidget());
    for (QWidget* pWidget : {&m_video, static_cast<QWidget*>(&m_label)})
        pWidget->installEventFilter(this);
    connect(&m_view, &CPictureView::Changed, this, &CPictureViewControl::Refresh);
    m_view.SetViewport(m_video.width(), m_video.height());
}

// The marks belong to the video area's parent, which would otherwise keep them after the control
// is gone; through QPointer a mark its parent already deleted is null here, and deleting null does
// nothing.
CPictureViewControl::~CPictureViewControl()
{
    delete m_pBadge;
    delete m_pOverview;
}

void CPictureViewControl::ZoomIn()
{
    m_view.ZoomAtCentre(kStep);
}

void CPictureViewControl::ZoomOut()
{
    // The reciprocal of kStep (0.8), so ZoomIn followed by ZoomOut returns to the same zoom.
    m_view.ZoomAtCentre(1.0 / kStep);
}

void CPictureViewControl::Fit()
{
    m_view.Fit();
}

void CPictureViewControl::ShowSourcePixels()
{
    m_view.ShowSourcePixels();
}

void CPictureViewControl::Raise()
{
    m_pBadge->raise();
    m_pOverview->raise();
}

bool CPictureViewControl::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::Wheel: {
        auto* pWheel = static_cast<QWheelEvent*>(pEvent);
        // One notch is 120 units of angleDelta: 240 gives two notches and a factor of 1.25^2 =
        // 1.5625, and a negative delta zooms out. A purely horizontal scroll gives zero, and the
        // event is still consumed.
        const double fNotches = pWheel->angleDelta().y() / 120.0;
        if (fNotches != 0.0)
            m_view.ZoomAt(pWheel->position(), std::pow(kStep, fNotches));
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // A drag begins only on a left press while zoomed, since panning an unzoomed picture does
        // nothing.
        if (pMouse->button() == Qt::LeftButton && m_view.IsZoomed()) {
            m_bDragging = true;
            m_lastDrag = pMouse->position().toPoint();
        }
        // The press goes on to the window (a camera tile takes its focus).
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_bDragging)
            return false;
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const QPoint position = pMouse->position().toPoint();
        // Pans by the step since the last move, then moves the reference point: going from (10,10)
        // to (14,7) pans by (4,-3).
        m_view.PanBy(QPointF(position - m_lastDrag));
        m_lastDrag = position;
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Any button's release ends a drag.
        m_bDragging = false;
        return false;
    case QEvent::Resize:
    case QEvent::Move:
        // Only the video area sets the viewport and placement; the label sits in the same place,
        // so its own resizes add nothing.
        if (pWatched == &m_video) {
            m_view.SetViewport(m_video.width(), m_video.height());
            Place();
        }
        return false;
    case QEvent::Show:
        // The exact frame was put over the engine's picture: the marks go
        // above it again.
        if (pWatched == &m_label)
            Raise();
        // Refresh runs on both Show and Hide because its bShown test reads the two widgets'
        // visibility.
        Refresh();
        return false;
    case QEvent::Hide:
        Refresh();
        return false;
    default:
        return false;
    }
}

void CPictureViewControl::Place()
{
    const QRect area = m_video.geometry();
    m_pBadge->PlaceAt(area.topLeft() + QPoint(kMargin, kMargin));
    // right() and bottom() are one pixel inside the edge, hence the +1: in a 640-wide area at x 0
    // a 160-wide overview goes to 639-8-160+1 = 472 and ends 8 pixels short of 640.
    m_pOverview->move(area.right() - kMargin - m_pOverview->width() + 1,
                      area.bottom() - kMargin - m_pOverview->height() + 1);
}

void CPictureViewControl::SetZoomOnScreen(bool bShown)
{
    if (bShown == m_bZoomOnScreen)
        return;
    m_bZoomOnScreen = bShown;
    Refresh();
}

void CPictureViewControl::Refresh()
{
    const bool bShown = m_video.isVisible() || m_label.isVisible();
    m_pBadge->SetText(bShown ? m_view.BadgeText(m_bZoomOnScreen) : QString());
    const CViewTransform& transform = m_view.Transform();
    // The overview needs a visible picture, a zoom that appears on screen, a changed transform and
    // a source size.
    const bool bOverview = bShown && m_bZoomOnScreen && m_view.IsZoomed() && transform.HasPicture();
    if (bOverview) {
        const QImage& frame = m_label.AdjustedImage();
        // Only a frame of exactly the source size is used; otherwise the thumbnail is cleared and
        // the overview gets a null image.
        const bool bFrameFits = !frame.isNull() && frame.width() == transform.SourceWidth() &&
                                frame.height() == transform.SourceHeight();
        if (!bFrameFits) {
            m_thumbnail = QImage();
            m_nThumbnailOf = 0;
        } else if (frame.cacheKey() != m_nThumbnailOf) {
            m_thumbnail = frame.scaled(CViewOverview::kLongSide, CViewOverview::kLongSide,
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_nThumbnailOf = frame.cacheKey();
        }
        const CViewTransform::Rect shown = transform.SourceRect();
        const double fWidth = transform.SourceWidth();
        const double fHeight = transform.SourceHeight();
        // The width-to-height ratio of the picture as displayed: the source ratio times the screen
        // step of one source pixel across over one down. For example, 720x576 with steps of 1.0667
        // and 1.0 gives 1.25 × 1.0667 ≈ 1.33.
        const double fShape = fWidth / fHeight *
                              (transform.ToScreen({1.0, 0.0}).x - transform.ToScreen({0.0, 0.0}).x) /
                              (transform.ToScreen({0.0, 1.0}).y - transform.ToScreen({0.0, 0.0}).y);
        // The part shown is passed as fractions of the source, 0 to 1 on each axis.
        m_pOverview->SetView(
            fShape, m_thumbnail,
            QRectF(shown.x / fWidth, shown.y / fHeight, shown.width / fWidth, shown.height / fHeight));
    }
    m_pOverview->setVisible(bOverview);
    // Placed and raised on every refresh, since a new text changes the badge's size and something
    // may have been raised above the marks.
    Place();
    if (bShown)
        Raise();
}
