#pragma once

#include <QString>

#include <cstdint>

// The texts the player shows in the status bar's state and time panes.

// The state pane's "Playing..." text for a frame rate (0 or less: not known)
// and a length in ms (0 or less: not known).
QString StatusLineText(float fFps, std::int32_t nLength);
// The time pane's "hh:mm:ss/hh:mm:ss"; empty unless both times are above 0.
QString PlayTimeText(std::int32_t nTime, std::int32_t nDuration);
// The time pane of a paused frame: "hh:mm:ss.mmm  frame N of M" (N counted
// from 1), or the time and "frame numbers not available" when nFrame is
// below 0.
QString FrameTimeText(std::int64_t nMediaMs, int nFrame, int nFrameCount);
// The state pane's "Ready - unable to play NAME", with why when known; the
// file's name is isolated as text from a package.
QString UnplayableText(const QString& strPath, const QString& strWhy = {});
