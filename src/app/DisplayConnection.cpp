/*
 * Decides from QT_QPA_PLATFORM, or else from DISPLAY and WAYLAND_DISPLAY, whether X will be used.
 * If so, it opens a display connection and closes it at once, up to ten times, with a 200 ms pause
 * before each retry.
 */
#include "app/DisplayConnection.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kTries = 10;
constexpr std::chrono::milliseconds kPause{200};

bool UsesX()
{
    const char* strPlatform = std::getenv("QT_QPA_PLATFORM");
    if (strPlatform != nullptr && strPlatform[0] != '\0')
        return std::strncmp(strPlatform, "xcb", 3) == 0;
    const char* strDisplay = std::getenv("DISPLAY");
    const char* strWayland = std::getenv("WAYLAND_DISPLAY");
    // X is assumed unless DISPLAY is unset while WAYLAND_DISPLAY is set, so with neither set the X
    // check still runs.
    return !(strDisplay == nullptr && strWayland != nullptr);
}

} // namespace

bool CanReachDisplay()
{
    if (!UsesX())
        return true;
    for (int nTry = 0; nTry < kTries; ++nTry) {
        if (nTry > 0)
            std::this_thread::sleep_for(kPause);
        if (Display* pDisplay = XOpenDisplay(nullptr)) {
            XCloseDisplay(pDisplay);
            return true;
        }
    }
    return false;
}
