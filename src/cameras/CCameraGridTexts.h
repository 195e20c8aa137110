#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class CCameraConductor;
class CCameraTile;

// What the cameras side by side say in words: each camera's label, the
// state pane's words while they stand still, the status bar's time and the
// lines the clipboard takes. It reads the conductor and the tiles it is
// given, which outlive it.
class CCameraGridTexts {
  public:
    CCameraGridTexts(const CCameraConductor& conductor, const std::vector<CCameraTile*>& arrTiles)
        : m_conductor(conductor), m_arrTiles(arrTiles)
    {
    }

    // The label of a camera at the shared time: its name, the moment it
    // shows (its exact frame's own when standing on one) and its shift.
    QString CaptionOf(std::size_t nCamera, std::int64_t nShared) const;
    // A camera's frame shown: "27 of 75", "being read", "not available" or
    // "not recording".
    QString FrameNumberText(std::size_t nCamera) const;
    // What the state pane says while the cameras stand still: "Paused" and
    // the focused camera's frame ("Paused - front: frame 27 of 75").
    QString PausedStateText() const;
    // The status bar's time: the clock time of the moment shown (the focused
    // camera's exact frame when standing on one), or the media time and
    // length when a camera's clock is not known.
    QString TimeText() const;
    // 0 .. 1 of the span from the first to the last recorded moment.
    double Position() const;
    // One line for each camera, as the clipboard takes them: the clock time
    // (as its label gives it), the camera, its media time, its frame and
    // its file ("2015-06-12 09:30:01.040 | front | media time 00:00:01.040 |
    // frame 27 of 75 | front.mp4").
    QStringList CopyLines() const;

    // The label of a camera: its name, its clock time (or media time and
    // "clock unknown: aligned on start") and its shift.
    static QString CaptionText(const QString& strName, std::optional<std::int64_t> nClockMs,
                               std::int64_t nMediaMs, int nOffsetFrames);
    // A time of day as "yyyy-MM-dd hh:mm:ss.zzz" (the camera's clock, kept
    // as it was recorded).
    static QString ClockTimeText(std::int64_t nClockMs);
    // "hh:mm:ss.zzz" of a media time.
    static QString MediaTimeText(std::int64_t nMs);

  private:
    // The media time of the exact frame a camera stands on, while the
    // clock stands still.
    std::optional<std::int64_t> StillFrameMs(std::size_t nCamera) const;

    const CCameraConductor& m_conductor;
    const std::vector<CCameraTile*>& m_arrTiles;
};
