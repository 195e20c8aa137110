#pragma once

#include <cstdint>
#include <string>

// A recording's movie file holds a handful of boxes at its top level and a
// few dozen inside its movie header. A file of hundreds of thousands of
// boxes at one level is made to hold up whatever reads it: the engine's
// demuxer walks every one of them before it plays or lets go of the file,
// and keeps memory for each.
constexpr std::uint64_t kMaxBoxesAtOneLevel = 100000;

// Counts the boxes of an MP4 or MOV file at its top level and inside its
// movie header, reading their headers in blocks, and stops at the first
// level found to hold more than kMaxBoxesAtOneLevel. True (with the reason,
// e.g. "holds more than 100,000 boxes at its top level: made to stall a
// player, not a recording") when one does; false for any other file, a
// file that is not a movie file or one whose boxes stop making sense (the
// readers of the frames say what is wrong with those).
bool HasBoxFlood(const std::string& strPath, std::string& strWhy);
