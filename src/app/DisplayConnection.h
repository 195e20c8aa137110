#pragma once

// Whether the window system the toolkit will use can be reached. The
// toolkit ends the program with an abort when it cannot open the X display
// (a display that is gone, or an X server that turned the connection away
// for a moment, as a busy virtual one now and then does), so the start looks
// first: a few tries within about two seconds. True also when the toolkit
// will not use X at all (another platform chosen, or only a Wayland display).
bool CanReachDisplay();
