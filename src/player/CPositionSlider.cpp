/*
 * Draws three overlays on a horizontal QSlider: red gap marks, blue markers (ticks or bands) and
 * one amber band. Each is placed by fractions of the video's length, mapped onto the span the
 * handle's centre travels. The setters replace the stored vector or band and call update so that
 * paintEvent redraws. On a ToolTip event the code looks for a gap mark under the pointer's x, then
 * for markers, then for the band, and shows the text HTML-escaped; when none matches, the slider's
 * own handling runs.
 */
#include "player/CPositionSlider.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>

namespace {

// Anything narrower is widened to this many pixels, so a one-frame gap or a single-frame tick
// stays visible.
constexpr int kMinMarkWidth = 3;
// Hovering this near a narrow mark still shows its tooltip.
constexpr int kHoverSlack = 2;

} // namespace

CPositionSlider::CPositionSlider(QWidget* pParent) : QSlider(Qt::Horizontal, pParent) {}

void CPositionSlider::SetMarks(std::vector<Mark> arrMarks)
{
    m_arrMarks = std::move(arrMarks);
    update();
}

std::vector<CPositionSlider::Mark> CPositionSlider::GapMarks(const CTimelineCheck::Result& timeline,
                                                             std::int64_t nDurationMs)
{
    std::vector<Mark> arrMarks;
    // A zero or negative length gives no marks, which also keeps the division below from dividing
    // by zero.
    if (nDurationMs <= 0)
        return arrMarks;
    // Findings are in microseconds and the length is in milliseconds, so the length is scaled by
    // 1000. For example, a gap at 2,500,000 µs lasting 500,000 µs in a 10,000 ms video spans
    // fractions 0.25 to 0.30.
    const double fLengthUs = static_cast<double>(nDurationMs) * 1000.0;
    for (const CTimelineCheck::Finding& finding : timeline.arrFindings)
        if (finding.kind == CTimelineCheck::Kind::Gap)
            arrMarks.push_back(
                {static_cast<double>(finding.nMediaUs) / fLengthUs,
                 (static_cast<double>(finding.nMediaUs) + static_cast<double>(finding.nLengthUs)) / fLengthUs,
                 QString::fromStdString(finding.Text())});
    return arrMarks;
}

QRect CPositionSlider::MarkRect(const Mark& mark) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre runs from half a handle in to half a handle before the end.
    const int nLeft = groove.left() + handle.width() / 2;
    // At least 1, so a groove no wider than the handle still gives a usable span.
    const int nSpan = std::max(1, groove.width() - handle.width());
    const int x0 = nLeft + static_cast<int>(std::clamp(mark.fFrom, 0.0, 1.0) * nSpan);
    const int x1 = nLeft + static_cast<int>(std::clamp(mark.fTo, 0.0, 1.0) * nSpan);
    const int nWidth = std::max(kMinMarkWidth, x1 - x0);
    // Worked example: with nLeft 10, nSpan 200 and a mark from 0.5 to 0.505, x0 is 110 and x1 is
    // 111. The width is raised to 3 and the rectangle starts at 109, centred on x0. A wider mark
    // starts at x0 itself. The rectangle reaches two pixels above and below the groove.
    return QRect(x0 - (x1 - x0 < kMinMarkWidth ? kMinMarkWidth / 2 : 0), groove.top() - 2, nWidth,
                 groove.height() + 4);
}

void CPositionSlider::SetMarkers(std::vector<Mark> arrMarkers)
{
    m_arrMarkers = std::move(arrMarkers);
    update();
}

CPositionSlider::Track CPositionSlider::TrackNow() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The same geometry MarkRect works out inline, packed up so a loop over markers asks the style
    // only once.
    return {groove.left() + handle.width() / 2, std::max(1, groove.width() - handle.width()), groove};
}

QRect CPositionSlider::MarkerRect(const Mark& marker, const Track& track)
{
    // A tick stands from the top of the slider down through the groove; a
    // band covers the groove from its first to its last frame.
    const int x0 = track.nLeft + static_cast<int>(std::clamp(marker.fFrom, 0.0, 1.0) * track.nSpan);
    const int x1 = track.nLeft + static_cast<int>(std::clamp(marker.fTo, 0.0, 1.0) * track.nSpan);
    // A tick runs from the top of the widget to three pixels below the groove; a tick at x0 = 50
    // covers columns 49 to 51.
    if (x1 - x0 < kMinMarkWidth)
        return QRect(x0 - 1, 0, kMinMarkWidth, track.groove.bottom() + 3);
    return QRect(x0, track.groove.top() - 3, x1 - x0, track.groove.height() + 6);
}

QString CPositionSlider::TipAt(int x) const
{
    for (const Mark& mark : m_arrMarks) {
        const QRect rect = MarkRect(mark);
        // The first gap mark whose column range, widened by the slack, holds x wins and returns at
        // once. Gap marks therefore come before markers, and a marker under a gap mark is not
        // listed.
        if (x >= rect.left() - kHoverSlack && x <= rect.right() + kHoverSlack)
            return mark.strTip;
    }
    // Every marker under the pointer, a title a line.
    const Track track = TrackNow();
    QStringList arrTitles;
    for (const Mark& marker : m_arrMarkers) {
        const QRect rect = MarkerRect(marker, track);
        if (x >= rect.left() - kHoverSlack && x <= rect.right() + kHoverSlack)
            arrTitles.append(marker.strTip);
    }
    // Empty when nothing lies under x, which lets event try the band.
    return arrTitles.join(QLatin1Char('\n'));
}

void CPositionSlider::SetBand(const Mark& band)
{
    m_band = band;
    update();
}

void CPositionSlider::ClearBand()
{
    m_band.reset();
    update();
}

void CPositionSlider::paintEvent(QPaintEvent* pEvent)
{
    if (m_band) {
        // Under the groove and the handle: the range stays readable while
        // the handle runs through it. Amber, apart from the markers' blue.
        QPainter under(this);
        // Painted before the base class, so the groove and handle are drawn over it; it stands
        // three pixels taller on each side than MarkRect.
        const QRect rect = MarkRect(*m_band);
        under.fillRect(rect.adjusted(0, -3, 0, 3), QColor(230, 150, 30, 170));
    }
    QSlider::paintEvent(pEvent);
    // With no marks or markers there is nothing more to draw, and no second painter is made.
    if (m_arrMarks.empty() && m_arrMarkers.empty())
        return;
    QPainter painter(this);
    const Track track = TrackNow();
    for (const Mark& marker : m_arrMarkers) {
        // A marker with fTo above fFrom is a range and is drawn translucent, so the groove shows
        // through; a frame tick is opaque.
        const bool bBand = marker.fTo > marker.fFrom;
        painter.fillRect(MarkerRect(marker, track), bBand ? QColor(30, 100, 220, 110) : QColor(30, 100, 220));
    }
    // Gap marks are drawn last, over any markers.
    for (const Mark& mark : m_arrMarks)
        painter.fillRect(MarkRect(mark), QColor(220, 0, 0));
}

bool CPositionSlider::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip) {
        const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        QString strTip = TipAt(pHelp->pos().x());
        // The band answers only where no mark or marker does, and without the hover slack.
        if (strTip.isEmpty() && m_band) {
            const QRect rect = MarkRect(*m_band);
            if (pHelp->pos().x() >= rect.left() && pHelp->pos().x() <= rect.right())
                strTip = m_band->strTip;
        }
        if (!strTip.isEmpty()) {
            // Plain text: the tip is the check's own words.
            QToolTip::showText(pHelp->globalPos(), strTip.toHtmlEscaped(), this);
            // Returning true keeps the slider's own tooltip from showing over this one.
            return true;
        }
    }
    return QSlider::event(pEvent);
}
