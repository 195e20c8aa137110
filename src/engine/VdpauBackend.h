#pragma once

#include <string>
#include <vector>

// The VDPAU library that the engine's VDPAU decoder loads looks for a
// backend ("libvdpau_NAME.so") of the graphics driver, and when it finds
// none it writes "Failed to open VDPAU backend ..." straight to standard
// error, past the engine's log, at every video start. On a machine without
// any backend that probe cannot succeed, so the decoder is left out of the
// engine's choice there; everywhere else the choice stays the engine's own.

// True when a backend could be found: VDPAU_DRIVER_PATH names a folder of
// its own, or one of the folders holds a "libvdpau_*.so*" other than the
// library's tracing layer.
bool HasVdpauBackend(const std::vector<std::string>& arrFolders, const char* strDriverPath);

// The same for this machine's library folders and environment; looked up
// once per process.
bool HasVdpauBackend();

// The media option that takes the VDPAU decoder out of the engine's
// hardware decoders (VA-API stays), or an empty text where nothing is to
// change: in debug mode, where everything the engine probes is shown, and
// on a machine with a backend.
std::string HardwareDecodingOption(bool bDebug);
