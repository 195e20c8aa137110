#pragma once

// The engine draws video only into X windows. On a Wayland desktop the
// toolkit would start as a Wayland client and the video would have nowhere
// to go, so the player asks the toolkit for its X11 platform (XWayland
// there) before the toolkit starts, unless the user chose a platform.
// Returns true when it asked; says so on standard error when bDebug.
bool AskForX11Platform(bool bDebug);
