/*
 * Decides, before the toolkit starts, whether to force its X11 platform by setting QT_QPA_PLATFORM
 * to xcb. AskForX11Platform reads the session type, WAYLAND_DISPLAY, DISPLAY and any platform the
 * user set. NamesWayland splits that setting at semicolons to see whether any entry starts with
 * "wayland". The change has effect only when made before the toolkit reads the variable.
 */
#include "app/X11Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool IsSet(const char* strName)
{
    const char* strValue = std::getenv(strName);
    // A variable set to the empty string counts as unset.
    return strValue != nullptr && *strValue != 0;
}

// Whether the toolkit's platform list ("wayland", "wayland-egl",
// "wayland;xcb", with or without options after a colon) names Wayland.
bool NamesWayland(std::string_view strPlatforms)
{
    while (!strPlatforms.empty()) {
        const std::size_t nEnd = strPlatforms.find(';');
        // A prefix match, so "wayland-egl" and "wayland:option" both count as Wayland.
        if (strPlatforms.substr(0, nEnd).starts_with("wayland"))
            return true;
        if (nEnd == std::string_view::npos)
            break;
        // Example: "xcb;wayland" fails on "xcb", drops "xcb;" and then matches "wayland".
        strPlatforms.remove_prefix(nEnd + 1);
    }
    return false;
}

} // namespace

PlatformChoice AskForX11Platform(bool bDebug)
{
    const char* strSession = std::getenv("XDG_SESSION_TYPE");
    const bool bWaylandSession =
        IsSet("WAYLAND_DISPLAY") || (strSession != nullptr && std::strcmp(strSession, "wayland") == 0);
    const char* strChosen = std::getenv("QT_QPA_PLATFORM");
    const bool bChosen = strChosen != nullptr && *strChosen != 0;
    const bool bWaylandChosen = bChosen && NamesWayland(strChosen);
    // Any other platform the user chose stands (the tests' offscreen one
    // among them).
    if (bChosen && !bWaylandChosen)
        return PlatformChoice::AsChosen;
    // With no X display outside Wayland nothing is changed, and the display check that follows
    // reports it.
    if (!IsSet("DISPLAY")) {
        if (!bWaylandChosen && !bWaylandSession)
            return PlatformChoice::AsChosen;
        std::fputs("qvvplayer: the playback engine draws video only into X windows, and this Wayland session "
                   "has no X display (DISPLAY is not set): start the player where XWayland runs\n",
                   stderr);
        return PlatformChoice::NoXWayland;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (bWaylandChosen)
        std::fputs(
            "qvvplayer: QT_QPA_PLATFORM asks for Wayland, but video needs XWayland: the playback engine "
            "draws only into X windows, so the player runs as an X11 client (XWayland)\n",
            stderr);
    else if (bDebug && bWaylandSession)
        std::fputs("qvvplayer: Wayland session: the player runs as an X11 client (XWayland), since the "
                   "playback engine draws only into X windows\n",
                   stderr);
    return PlatformChoice::X11;
}
