#pragma once

// The engine draws video only into X windows. On a Wayland desktop the
// toolkit would start as a Wayland client and the video would have nowhere
// to go (and a maximised window there can be ended by the compositor for a
// size it did not expect), so the player starts the toolkit on its X11
// platform, XWayland there, before the toolkit starts. A platform the user
// chose stands, unless it is Wayland: then the player says that video needs
// XWayland and uses it.
enum class PlatformChoice {
    // The user's own choice, or no X display to ask for outside Wayland (the
    // start ends with the display message).
    AsChosen,
    // The toolkit's X11 platform was asked for.
    X11,
    // Wayland without an X display: the video could not be shown. The start
    // ends with the line written on standard error.
    NoXWayland,
};

// Chooses as above and sets QT_QPA_PLATFORM for the toolkit. Says so on
// standard error when the user asked for Wayland, and, with bDebug, on any
// Wayland session.
PlatformChoice AskForX11Platform(bool bDebug);
