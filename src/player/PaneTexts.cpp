/*
 * Formats the status bar's pane texts from times in milliseconds and frame numbers, sharing
 * ClockText for the hh:mm:ss form.
 */
#include "player/PaneTexts.h"

#include "gui/PackageText.h"

#include <algorithm>
#include <filesystem>

namespace {

// Milliseconds as the status texts show them: "hh:mm:ss" of whole seconds,
// the hours taken modulo 24.
QString ClockText(std::int32_t nMilliseconds)
{
    // Integer division drops the fraction: 3,725,999 ms gives 3725 s, shown as "01:02:05". 25
    // hours shows "01:00:00".
    const int s = nMilliseconds / 1000;
    return QString::asprintf("%02d:%02d:%02d", (s / 3600) % 24, (s / 60) % 60, s % 60);
}

} // namespace

QString StatusLineText(float fFps, std::int32_t nLength)
{
    const QString strFrames =
        fFps > 0.0f ? QString::asprintf("Fps : %f", static_cast<double>(fFps)) : QString();
    const QString strLength = nLength > 0 ? QStringLiteral("Length : ") + ClockText(nLength) : QString();
    // trimmed removes the padding left by an empty part, so a length without a rate starts
    // "Playing..." and ends at the length.
    return QStringLiteral("Playing...      %1        %2").arg(strFrames, strLength).trimmed();
}

QString PlayTimeText(std::int32_t nTime, std::int32_t nDuration)
{
    if (nTime <= 0 || nDuration <= 0)
        return {};
    return ClockText(nTime) + QLatin1Char('/') + ClockText(nDuration);
}

QString FrameTimeText(std::int64_t nMediaMs, int nFrame, int nFrameCount)
{
    const std::int64_t nMs = std::max<std::int64_t>(0, nMediaMs);
    // Unlike ClockText, hours are not wrapped and negative times clamp to 0: 3,723,045 ms gives
    // "01:02:03.045".
    const QString strTime =
        QString::asprintf("%02lld:%02lld:%02lld.%03lld", static_cast<long long>(nMs / 3600000),
                          static_cast<long long>(nMs / 60000 % 60), static_cast<long long>(nMs / 1000 % 60),
                          static_cast<long long>(nMs % 1000));
    if (nFrame < 0)
        return strTime + QStringLiteral("  frame numbers not available");
    // Frame 0 is shown as "frame 1".
    return strTime + QStringLiteral("  frame %1 of %2").arg(nFrame + 1).arg(nFrameCount);
}

QString UnplayableText(const QString& strPath, const QString& strWhy)
{
    // Only the file name is shown, isolated.
    const QString strText =
        QStringLiteral("Ready - unable to play %1")
            .arg(IsolatedText(std::filesystem::path(strPath.toStdString()).filename().string()));
    return strWhy.isEmpty() ? strText : strText + QStringLiteral(": ") + strWhy;
}
