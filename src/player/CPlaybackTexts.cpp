/*
 * Turns playback events into the status and time texts the panes show, emitting each as a signal.
 * Say counts every status write, and OnSoundRead shows Playing only while that count still equals
 * the one kept at play, so a message said since is not overwritten. m_bTimeShown keeps a time,
 * once shown, from being blanked by a later empty one.
 */
#include "player/CPlaybackTexts.h"

#include "player/PaneTexts.h"

namespace {

const QString kBlankTime(17, QLatin1Char(' '));

} // namespace

CPlaybackTexts::CPlaybackTexts(const CPlayback& playback, QObject* pParent)
    : QObject(pParent), m_playback(playback)
{
}

void CPlaybackTexts::Say(const QString& strText)
{
    ++m_nStatusWrites;
    emit StateTextChanged(strText);
}

void CPlaybackTexts::SayFailed(CPlayback::Failure failure, const QString& strPath, const QString& strWhy)
{
    // A failed playlist is told as Ready with the reason; a refused file names the file and why;
    // any other failure names only the file.
    Say(failure == CPlayback::Failure::Playlist ? QStringLiteral("Ready - unable to play ") + strWhy
        : failure == CPlayback::Failure::IndexRefused || failure == CPlayback::Failure::Refused
            ? UnplayableText(strPath, strWhy)
            : UnplayableText(strPath));
}

void CPlaybackTexts::OnSoundRead()
{
    if (m_nStatusWritesAtPlay == m_nStatusWrites)
        emit StateTextChanged(QStringLiteral("Playing"));
}

void CPlaybackTexts::OnStillShown(qint64 nMediaMs, int nFrame, int nFrameCount)
{
    SetTimeText(FrameTimeText(nMediaMs, nFrame, nFrameCount));
    // A still without a frame number shows its text but leaves a later empty time free to clear
    // it.
    if (nFrame >= 0)
        m_bTimeShown = true;
}

void CPlaybackTexts::OnTimeChanged(qint32 nTime, qint32 nDuration)
{
    const QString strTime = PlayTimeText(nTime, nDuration);
    if (!strTime.isEmpty()) {
        SetTimeText(strTime);
        m_bTimeShown = true;
    } else if (!m_bTimeShown) {
        SetTimeText(QString());
    }
}

void CPlaybackTexts::ClearTime()
{
    SetTimeText(kBlankTime);
}

QString CPlaybackTexts::ReadyText() const
{
    // The entries of a playlist that were not played are said at its end.
    if (const QString strWhy = m_playback.PlaylistWhy(); !strWhy.isEmpty())
        return QStringLiteral("Ready - ") + strWhy;
    if (m_playback.NeverPlayed())
        return UnplayableText(QString::fromStdString(m_playback.Item().strPath));
    return QStringLiteral("Ready");
}

void CPlaybackTexts::SetTimeText(const QString& strText)
{
    m_strTimeText = strText;
    emit TimeTextChanged(strText);
}
