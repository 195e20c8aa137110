#pragma once

#include <optional>
#include <string>

// The two times a video's container states about itself: how long the video
// is and, when the recorder wrote it, when it was made (UTC). Read from the
// container's headers alone, without decoding anything: the movie header of
// MP4 and QuickTime files; for MPEG transport streams, which state no
// creation time, the span of the video's presentation times read from the
// stream's two ends. Other containers state neither here.
class CContainerTimes {
  public:
    std::optional<long long> m_nDurationUs; // length of the video
    std::optional<long long> m_nCreationUs; // creation time, UTC, in CClockTime's count
    std::optional<long long> m_nFileBytes;  // the size of the file read

    // A recorder's file holds a few boxes side by side; the walk through a
    // level of boxes gives up after this many, so a file of millions of
    // empty boxes costs a bounded number of reads.
    static constexpr int kMaxBoxesWalked = 100000;
    // Whether the walk gave up there before it found the movie header.
    bool m_bGivenUp = false;

    // Whether the file can hold the length it states: a second of video
    // takes at least one byte of the file. True when either is not known.
    bool IsLengthHeld() const;

    // Reads the file at `path`. Opening does not wait for a writer, and only a
    // regular file is read; anything that cannot be read states nothing.
    static CContainerTimes Read(const std::string& path);
    // The same for a file already open, of `size` bytes.
    static CContainerTimes Read(int fd, long long size);
};
