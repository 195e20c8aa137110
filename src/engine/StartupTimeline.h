#pragma once

#include <string_view>

// For the start-up and playback benchmarks: with QVV_REPORT_READY set, each
// step of the start-up is written to the debug output as
// "qvvplayer: at 123 ms: STEP", counted from the start of the process, so a
// benchmark can say where the time to the window and to the first picture
// goes. Without it nothing is written. Safe on any thread.
void NoteStartupStep(std::string_view strStep);
// The same for a step reached many times, by many playbacks: only its first
// time in the run is written.
void NoteStartupStepOnce(std::string_view strStep);
