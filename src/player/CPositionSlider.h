#pragma once

#include "frames/CTimelineCheck.h"

#include <QSlider>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The view's position slider, with the gaps of the video's timeline drawn
// as red marks at their places on the groove; hovering over a mark shows
// its tooltip (the frames, the media time and the length), elsewhere the
// slider's own. The reviewer's markers stand on it too: a marked frame as a
// tick, a marked range as a band, each with its title as the tooltip.
class CPositionSlider : public QSlider {
    Q_OBJECT

  public:
    struct Mark {
        double fFrom = 0.0; // fractions of the video's length
        double fTo = 0.0;
        QString strTip;
    };

    explicit CPositionSlider(QWidget* pParent = nullptr);

    // The marks of a timeline's gaps on a video nDurationMs long (none
    // without a length).
    static std::vector<Mark> GapMarks(const CTimelineCheck::Result& timeline, std::int64_t nDurationMs);

    void SetMarks(std::vector<Mark> arrMarks);
    const std::vector<Mark>& Marks() const { return m_arrMarks; }
    // The markers: fFrom == fTo for a frame, a range otherwise.
    void SetMarkers(std::vector<Mark> arrMarkers);
    const std::vector<Mark>& Markers() const { return m_arrMarkers; }
    // Where a mark is drawn: at least three pixels wide, on the groove.
    QRect MarkRect(const Mark& mark) const;
    // The tooltip of the mark under x, or empty.
    QString TipAt(int x) const;
    // The clip's range (In to Out) as a band under the groove, with its
    // tooltip; ClearBand takes it away.
    void SetBand(const Mark& band);
    void ClearBand();
    const std::optional<Mark>& Band() const { return m_band; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

  private:
    // Where fractions 0 and 1 of the length lie, and the groove's rows.
    struct Track {
        int nLeft = 0;
        int nSpan = 1;
        QRect groove;
    };
    Track TrackNow() const;
    static QRect MarkerRect(const Mark& marker, const Track& track);

    std::vector<Mark> m_arrMarks;
    std::vector<Mark> m_arrMarkers;
    std::optional<Mark> m_band;
};
