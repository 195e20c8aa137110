#pragma once

#include "playback/CShownFrame.h"

#include <cstdint>
#include <string>

class CCameraGridView;

// The answer of the cameras side by side to "what is on screen", for the
// grid as a transport, through its focused camera: its file, its exact
// frame once every camera stands on one, that frame's media time, its
// camera's clock time and shift, and the moment on the shared clock.
CShownFrame GridShownFrame(const CCameraGridView& grid);
// The lines of every camera shown, as the clipboard takes them.
std::string GridCopyText(const CCameraGridView& grid);
// The moment of the shared clock, paused; false without a camera.
bool GridGoToTime(CCameraGridView& grid, std::int64_t nShared);
// The focused camera's frame (from 0) of the file it shows, paused, every
// camera at that moment; false without its frame numbers.
bool GridGoToFrame(CCameraGridView& grid, int nFrame);
