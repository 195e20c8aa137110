/*
 * Builds the grid's display texts from the conductor's shared clock and the tiles: captions per
 * camera, the status line's time and paused state, a 0 to 1 position and lines to copy. While
 * paused, times come from the exact frame each tile shows, mapped back onto the shared clock;
 * while running, they come from the shared time. The static formatters render clock times,
 * zero-padded media times and captions, and the grid snapshots use them too.
 */
#include "cameras/CCameraGridTexts.h"

#include "cameras/CCameraTile.h"
#include "common/TerminalText.h"
#include "gui/PackageText.h"
#include "library/CCameraConductor.h"
#include "library/CClockTime.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <limits>

std::optional<std::int64_t> CCameraGridTexts::StillFrameMs(std::size_t nCamera) const
{
    // Only a paused grid stands on exact frames; while running this is empty and callers use the
    // shared time.
    return m_conductor.IsRunning() ? std::nullopt : m_arrTiles[nCamera]->FrameMediaMs();
}

QString CCameraGridTexts::CaptionOf(std::size_t nCamera, std::int64_t nShared) const
{
    // Standing on an exact frame, a camera's label gives that frame's own
    // time, which may lie up to a frame before the shared time.
    const CCameraClock& clock = m_conductor.Clock();
    const std::optional<std::int64_t> nFrameMs = StillFrameMs(nCamera);
    // Clock and media time come from the same source, the frame or the shared time, so they agree;
    // when neither is known, media time falls back to time since the clock's begin.
    const std::int64_t nTime = nFrameMs ? clock.SharedTimeOf(nCamera, *nFrameMs) : nShared;
    const std::optional<std::int64_t> nMedia = nFrameMs ? nFrameMs : clock.MediaTimeAt(nCamera, nShared);
    return CaptionText(m_arrTiles[nCamera]->Name(),
                       clock.IsClockKnown() ? std::optional(nTime) : std::nullopt,
                       nMedia.value_or(nShared - clock.Begin()), clock.At(nCamera).nOffsetFrames);
}

QString CCameraGridTexts::FrameNumberText(std::size_t nCamera) const
{
    const CCameraTile& tile = *m_arrTiles[nCamera];
    // Checked in this order, so a tile that is not recording never reports being read.
    if (!tile.IsRecording())
        return QStringLiteral("not recording");
    if (tile.IsReadingFrames())
        return QStringLiteral("being read");
    const CFrameIndex* pIndex = tile.FrameIndex();
    const int nFrame = tile.FrameShown();
    if (pIndex == nullptr || nFrame < 0)
        return QStringLiteral("not available");
    // Frames are shown from 1, so index 0 of 250 reads "1 of 250".
    return QStringLiteral("%1 of %2").arg(nFrame + 1).arg(pIndex->Count());
}

QString CCameraGridTexts::PausedStateText() const
{
    // With no tiles there is no focused camera to name.
    if (m_arrTiles.empty())
        return QStringLiteral("Paused");
    const auto nCamera = static_cast<std::size_t>(m_conductor.Focused());
    const QString strFrame = FrameNumberText(nCamera);
    // "not recording" stands alone; any other state is prefixed, e.g. "Paused - Cam A: frame 12 of
    // 300".
    return QStringLiteral("Paused - %1: %2")
        .arg(IsolatedText(m_arrTiles[nCamera]->Name()),
             strFrame == QLatin1String("not recording") ? strFrame : QStringLiteral("frame ") + strFrame);
}

QString CCameraGridTexts::TimeText() const
{
    // Standing on an exact frame, the status bar gives the moment of the
    // focused camera's frame, as that camera's label does.
    const CCameraClock& clock = m_conductor.Clock();
    std::int64_t nShown = m_conductor.SharedTime();
    const auto nFocused = static_cast<std::size_t>(m_conductor.Focused());
    // Only a focused index within the tiles is used; otherwise the shared time stands.
    if (nFocused < m_arrTiles.size())
        if (const std::optional<std::int64_t> nFrameMs = StillFrameMs(nFocused))
            nShown = clock.SharedTimeOf(nFocused, *nFrameMs);
    // Without a known clock, elapsed over total media time, e.g. 00:01:05.000/00:10:00.000.
    return clock.IsClockKnown() ? ClockTimeText(nShown)
                                : MediaTimeText(nShown - clock.Begin()) + QLatin1Char('/') +
                                      MediaTimeText(clock.End() - clock.Begin());
}

double CCameraGridTexts::Position() const
{
    const std::int64_t nBegin = m_conductor.Clock().Begin();
    const std::int64_t nEnd = m_conductor.Clock().End();
    // A span of zero or less gives 0 rather than a division by it; shared time 250 within 0 to
    // 1000 gives 0.25.
    return nEnd > nBegin
               ? static_cast<double>(m_conductor.SharedTime() - nBegin) / static_cast<double>(nEnd - nBegin)
               : 0.0;
}

QStringList CCameraGridTexts::CopyLines() const
{
    // Text from the package is put on one line, escaped as the terminal
    // output escapes it, so that a name never breaks or turns the line.
    const auto oneLine = [](const QString& strText) {
        return QString::fromStdString(TerminalText(strText.toStdString()));
    };
    const CCameraClock& clock = m_conductor.Clock();
    QStringList arrLines;
    const std::int64_t nNow = m_conductor.SharedTime();
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const CCameraTile& tile = *m_arrTiles[i];
        // The moment each label gives: its exact frame's own when standing on one.
        const std::optional<std::int64_t> nFrameMs = StillFrameMs(i);
        const std::int64_t nTime = nFrameMs ? clock.SharedTimeOf(i, *nFrameMs) : nNow;
        const std::optional<std::int64_t> nMedia = nFrameMs ? nFrameMs : clock.MediaTimeAt(i, nNow);
        // Here an unknown clock is stated outright, where the caption would show media time
        // instead.
        const QString strClock =
            clock.IsClockKnown() ? ClockTimeText(nTime) : QStringLiteral("no clock time");
        const QString strFile =
            tile.IsRecording() ? QFileInfo(QString::fromStdString(tile.Path())).fileName() : QString();
        // Media time is shown only for a recording tile that has one, e.g. "no clock time | Cam A
        // | media time 00:00:01.500 | frame 46 of 300 | a.mp4".
        QString strLine =
            QStringLiteral("%1 | %2 | media time %3 | frame %4")
                .arg(strClock, oneLine(tile.Name()),
                     nMedia && tile.IsRecording() ? MediaTimeText(*nMedia) : QStringLiteral("none"),
                     FrameNumberText(i));
        if (!strFile.isEmpty())
            strLine += QStringLiteral(" | ") + oneLine(strFile);
        arrLines << strLine;
    }
    return arrLines;
}

QString CCameraGridTexts::ClockTimeText(std::int64_t nClockMs)
{
    // Rejects negative times and any that would overflow when scaled by 1000, the form CClockTime
    // takes, before asking whether the value is in range.
    if (nClockMs < 0 || nClockMs > std::numeric_limits<std::int64_t>::max() / 1000 ||
        !CClockTime::IsInRange(nClockMs * 1000))
        return QStringLiteral("No clock time");
    return QString::fromStdString(CClockTime::Format(nClockMs * 1000));
}

QString CCameraGridTexts::MediaTimeText(std::int64_t nMs)
{
    // Negative times show as zero; 3,723,045 ms gives 01:02:03.045, and hours are not wrapped at
    // 24.
    nMs = std::max<std::int64_t>(0, nMs);
    const std::int64_t s = nMs / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", static_cast<long long>(s / 3600),
                             static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60),
                             static_cast<long long>(nMs % 1000));
}

QString CCameraGridTexts::CaptionText(const QString& strName, std::optional<std::int64_t> nClockMs,
                                      std::int64_t nMediaMs, int nOffsetFrames)
{
    QString strText = strName + QStringLiteral("   ");
    // Without a clock time the caption gives media time and says the camera is aligned on its
    // start.
    strText += nClockMs ? ClockTimeText(*nClockMs)
                        : MediaTimeText(nMediaMs) + QStringLiteral("   clock unknown: aligned on start");
    // +1 gives "shifted +1 frame" and -3 gives "shifted -3 frames", since a negative number
    // carries its own sign.
    if (nOffsetFrames != 0)
        strText += QStringLiteral("   shifted %1%2 frame%3")
                       .arg(nOffsetFrames > 0 ? "+" : "")
                       .arg(nOffsetFrames)
                       .arg(std::abs(nOffsetFrames) == 1 ? "" : "s");
    return strText;
}
