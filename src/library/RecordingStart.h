#pragma once

#include <cstdint>
#include <optional>

class CVideoFile;

// The clock time (ms since the epoch) at which the video's recording began,
// as the cameras shown side by side are aligned on it; none when it is not
// known, and then the cameras are aligned on their starts.
std::optional<std::int64_t> RecordingStartMs(const CVideoFile& video);
