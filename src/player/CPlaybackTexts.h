#pragma once

#include "playback/CPlayback.h"

#include <QObject>
#include <QString>

// What the state and time panes say of the view's own video, from what its
// playback tells: "Playing" until the playback's first status line, the
// "Ready" of a load that ended (with why a video or a playlist's entries
// could not be played), the time while it plays and the time and frame of a
// still. The view hands it the playback's news; the panes take its signals.
class CPlaybackTexts : public QObject {
    Q_OBJECT

  public:
    explicit CPlaybackTexts(const CPlayback& playback, QObject* pParent = nullptr);

    // A status line of its own (counted: "Playing" stands only until one).
    void Say(const QString& strText);
    // "Ready", or why what was loaded was not played.
    void SayReady() { Say(ReadyText()); }
    void SayFailed(CPlayback::Failure failure, const QString& strPath, const QString& strWhy);
    // A playback started: "Playing" stands until its first status line.
    void OnPlayStarted() { m_nStatusWritesAtPlay = m_nStatusWrites; }
    // The sound output runs.
    void OnSoundRead();
    void OnStillShown(qint64 nMediaMs, int nFrame, int nFrameCount);
    void OnTimeChanged(qint32 nTime, qint32 nDuration);
    // No time: a stopped video, or none.
    void ClearTime();
    const QString& TimeText() const { return m_strTimeText; }

  signals:
    void StateTextChanged(const QString& strText);
    void TimeTextChanged(const QString& strText);

  private:
    QString ReadyText() const;
    void SetTimeText(const QString& strText);

    const CPlayback& m_playback;
    // Counts the status-line writes, and the count when the current
    // playback was started.
    int m_nStatusWrites = 0;
    int m_nStatusWritesAtPlay = 0;
    bool m_bTimeShown = false;
    QString m_strTimeText;
};
