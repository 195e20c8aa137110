#include "app/X11Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSet(const char* strName)
{
    const char* strValue = std::getenv(strName);
    return strValue != nullptr && *strValue != 0;
}

} // namespace

bool AskForX11Platform(bool bDebug)
{
    // The user's own choice stands; without an X display there is nothing
    // to ask for, and the start ends with the display message.
    if (IsSet("QT_QPA_PLATFORM") || !IsSet("DISPLAY"))
        return false;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char* strSession = std::getenv("XDG_SESSION_TYPE");
    const bool bWayland = IsSet("WAYLAND_DISPLAY") || (strSession != nullptr && std::strcmp(strSession, "wayland") == 0);
    if (bDebug && bWayland)
        std::fputs("qvvplayer: Wayland session: the player runs as an X11 client (XWayland), since the "
                   "playback engine draws only into X windows\n",
                   stderr);
    return true;
}
