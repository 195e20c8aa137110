#include "library/RecordingStart.h"

std::optional<std::int64_t> RecordingStartMs(const CVideoFile& /*video*/)
{
    // No reader of recording clocks yet: every camera is aligned on its
    // start, and its label says so. This is the one place that changes when
    // one is there.
    return std::nullopt;
}
