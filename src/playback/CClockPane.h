#pragma once

#include "common/CLatestTask.h"
#include "library/CRecordingClock.h"

#include <QLabel>
#include <QString>
#include <QStringList>

#include <optional>

// The status bar's clock pane: the time of day at which the frame on screen
// was recorded ("2015-06-11 15:45:02.484"), its tooltip naming where the
// recording's start came from or why there is no clock time, and the one
// line that Ctrl+Shift+C copies: clock time, media time, frame number and
// file name. Empty while no video is loaded. It reads nothing itself: the
// recording's start and the frames shown are given to it.
class CClockPane : public QLabel {
    Q_OBJECT

  public:
    explicit CClockPane(QWidget* pParent = nullptr);

    // A video was loaded: its path and its recording's start.
    void SetRecording(const QString& strPath, const RecordingStart& start);
    // A video was loaded: its recording's start is read from its files on a
    // thread of its own (a container's headers, and those of the numbered
    // files before it, can take long to read) and shown once read; till
    // then the pane says it is being read. The newest video loaded wins.
    void LoadRecording(const QString& strPath);
    // Nothing is loaded any more.
    void Clear();
    // The timeline check of the loaded video, named in the tooltip: "N
    // frames, no gaps" or the count, and each finding; empty: not (yet) checked.
    void SetTimeline(const QString& strSummary, const QStringList& arrFindings);

    // The frame on screen: its media time, its number as the time pane shows
    // it ("frame N of M") and the count; nFrame is -1 when not known.
    void OnFrameShown(qint64 nMediaMs, int nFrame, int nFrameCount);

    // "2015-06-11 15:45:02.484 (camera clock, from the file name) | media
    // time 00:00:01.000 | frame 13 of 24 | NAME"; empty while nothing is
    // loaded. The name is escaped as the terminal output escapes names
    // (control and bidirectional characters, the backslash), so the line
    // stays one line and reads as it is.
    QString CopyLine() const;
    // Puts CopyLine on the clipboard (nothing while nothing is loaded).
    void CopyToClipboard() const;

    // The clock text of the loaded recording at a media time (see
    // RecordingStart::ClockText); empty while nothing is loaded.
    QString ClockTextAt(qint64 nMediaMs) const;

    // The loaded recording's start, or why there is none (also while it is
    // being read).
    const RecordingStart& Start() const { return m_start; }

    // The media time (ms) of the loaded recording at a clock time typed as
    // the pane shows it ("2015-06-11 15:45:02.484"), or as a time of day
    // ("15:45:02.484", on the recording's first day or, past midnight, the
    // next); none without a clock or for other text. The shown time is cut to the millisecond, so the media
    // time is rounded up: typing a frame's shown time finds that frame.
    std::optional<qint64> MediaTimeOfClockText(const QString& strText) const;

    // "hh:mm:ss.mmm" of a media time in ms.
    static QString FormatMediaTime(qint64 nMediaMs);

  private:
    void Refresh();
    void ShowStart(const RecordingStart& start);

    bool m_bLoaded = false;
    QString m_strFileName;
    RecordingStart m_start;
    // The tooltip's lines of the timeline check.
    QString m_strTimeline;
    qint64 m_nMediaMs = 0;
    int m_nFrame = -1;
    int m_nFrameCount = 0;
    // Counts the videos loaded: a start read for an earlier one is dropped.
    quint64 m_nLoad = 0;
    // Last, so its thread ends before the rest of the pane goes.
    CLatestTask m_reader;
};
