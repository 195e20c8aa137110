/*
 * Draws the kept sound ranges as thin strips over the position slider. The widget is a
 * mouse-transparent child of the slider and follows its size through an event filter. SetRanges
 * stores the ranges with the recording's length and repaints. RangeRect turns each range's start
 * and end into shares of that length, asks the slider for the matching mark rectangle, and places
 * the strip just below it.
 */
#include "redactdlg/CSoundRangeBand.h"

#include "player/CPositionSlider.h"

#include <QEvent>
#include <QPainter>

namespace {

// Full height for both channels; left takes the upper 3 pixels, right the lower 3.
constexpr int kStripHeight = 6;

} // namespace

CSoundRangeBand::CSoundRangeBand(CPositionSlider& slider) : QWidget(&slider), m_slider(slider)
{
    setObjectName(QStringLiteral("SoundRangeBand"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(slider.rect());
    slider.installEventFilter(this);
    show();
}

void CSoundRangeBand::SetRanges(std::vector<SoundRange> arrRanges, long long nDurationMs)
{
    m_arrRanges = std::move(arrRanges);
    m_nDurationMs = nDurationMs;
    update();
}

QRect CSoundRangeBand::RangeRect(const SoundRange& range) const
{
    // Without a length no share can be taken: an empty rectangle, which fillRect draws as nothing.
    if (m_nDurationMs <= 0)
        return {};
    const double fLength = static_cast<double>(m_nDurationMs);
    const QRect mark = m_slider.MarkRect(CPositionSlider::Mark{
        static_cast<double>(range.nFromMs) / fLength, static_cast<double>(range.nToMs) / fLength, {}});
    // Under the groove, clear of the clip's band.
    const int nTop = std::min(mark.bottom() + 5, height() - kStripHeight);
    QRect strip(mark.left(), nTop, mark.width(), kStripHeight);
    if (range.channels == SoundRange::Channels::left)
        strip.setHeight(kStripHeight / 2);
    else if (range.channels == SoundRange::Channels::right)
        strip.setTop(nTop + kStripHeight / 2);
    return strip;
}

bool CSoundRangeBand::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == &m_slider && pEvent->type() == QEvent::Resize) {
        setGeometry(m_slider.rect());
        // Raised after each resize so it stays above the slider's other children.
        raise();
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CSoundRangeBand::paintEvent(QPaintEvent*)
{
    if (m_arrRanges.empty())
        return;
    QPainter painter(this);
    for (const SoundRange& range : m_arrRanges)
        painter.fillRect(RangeRect(range), range.effect == SoundRange::Effect::mute ? QColor(150, 60, 200)
                                                                                    : QColor(20, 170, 90));
}
