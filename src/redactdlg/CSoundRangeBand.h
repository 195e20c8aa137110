#pragma once

#include "redact/CRedactionPlan.h"

#include <QWidget>

#include <vector>

class CPositionSlider;

// The sound ranges of the redacted copy on the position slider: a strip
// under the groove for each, purple where it is muted, green where a tone
// covers it; the upper half alone for the left microphone, the lower half
// for the right, both for both. It lies over the slider (its child, as large
// as it) and lets the pointer through to it.
class CSoundRangeBand : public QWidget {
    Q_OBJECT

  public:
    explicit CSoundRangeBand(CPositionSlider& slider);

    // The ranges of a recording nDurationMs long (its frames' length);
    // none without a length.
    void SetRanges(std::vector<SoundRange> arrRanges, long long nDurationMs);
    const std::vector<SoundRange>& Ranges() const { return m_arrRanges; }
    // Where a range is drawn, in the slider's pixels.
    QRect RangeRect(const SoundRange& range) const;

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    CPositionSlider& m_slider;
    std::vector<SoundRange> m_arrRanges;
    long long m_nDurationMs = 0;
};
