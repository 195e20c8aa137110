#pragma once

#include <cstdint>
#include <string>

// Ends every track of a movie file written by the muxer at one moment after
// its start: the edit of each track (and the track and movie headers'
// durations) is cut to nDuration in the movie's time scale, so players stop
// after the last frame asked for although the file holds the rest of its
// group of pictures. The file's size and every other byte stay as they are.
class CMovieEditEnd {
  public:
    // nDurationUs: from the first frame shown to the end of the last, in
    // microseconds (rounded down to the movie's time scale). False with the
    // reason when the file has no movie header or a track without an edit.
    static bool Apply(int nFile, std::int64_t nDurationUs, std::string& strError);
};
