#pragma once

#include "app/CommandLine.h"

// Exit statuses of a transcoding run.
constexpr int kTranscodeOk = 0;     // the whole recording was written
constexpr int kTranscodeFailed = 1; // refused, or the engine could not read or write it; nothing was written
constexpr int kTranscodeUsage = 64; // no destination file or no recording was given

// The transcoding run: transcodes the line's source into its destination,
// with no window, and returns the exit status of the program.
int RunTranscoding(const CommandLine& line);
