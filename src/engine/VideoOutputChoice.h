#pragma once

#include <string>
#include <vector>

// The engine's video output for this machine. The engine's default draws
// through OpenGL; where no graphics device renders it, the OpenGL library
// draws every pixel on the processor, which for one 720p video took about
// three times the processor time of decoding, scaling and showing it through
// the plain X11 output (side by side, same picture and area: 14-18 s
// against 4-5 s for 22 s of playing). So without a render node that this
// user may open, the engine's OpenGL outputs are left out and it draws
// through the plain X11 output; with one, it chooses as it always does.
//
// strDeviceFolder: where render nodes ("renderD<n>") appear.
std::vector<std::string> VideoOutputArguments(const std::string& strDeviceFolder = "/dev/dri");
