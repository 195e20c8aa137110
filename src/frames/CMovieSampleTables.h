#pragma once

#include "frames/CFrameIndex.h"

#include <atomic>
#include <optional>
#include <string>

// The frame index of an MP4 or MOV file from the sample tables of its movie
// header alone (the decoding times, the composition offsets, the key frame
// list, the edit list and the media time scale of its first video track),
// without reading one packet: the same frames and times the demuxer gives
// packet by packet, in a few reads of the file.
//
// It follows only the plain layout recorders and the project's tools write:
// one movie header, no fragments, at most one edit that starts the track at
// its first key frame and keeps every frame, composition offsets that are
// not negative. Anything else (or any table that does not add up) gives no
// index and the reason, and the caller reads the packets instead: an index
// is never guessed.
//
// A header whose tables claim more samples or chunks than the file has
// bytes lies (each takes at least one byte): it is refused before anything
// is made for it, and nothing else should read the file's frames (a
// demuxer believes the count and makes an entry for each).
class CMovieSampleTables {
  public:
    // What the reader found, beside the index or the reason.
    enum class Verdict {
        Index,
        // Not plain: the packets give the frames.
        ReadPackets,
        // More frames, or a bigger header, than the frame index's memory
        // budget: no index, and reading the packets would not give one.
        TooLarge,
        // The header claims more than the file holds.
        Refused,
    };

    // pStop (optional), once set, gives up making the frames: the reader
    // of an abandoned index lets its memory go at once.
    static std::optional<CFrameIndex> Read(const std::string& strPath, std::string& strWhyNot,
                                           Verdict* pVerdict = nullptr,
                                           const std::atomic<bool>* pStop = nullptr);

    // Whether the demuxer may be handed the file: false, with the reason,
    // when its movie header's tables claim more frames than the file has
    // bytes, or more in all its tracks than a frame index holds, or the
    // header itself is larger than the index's budget. The demuxer makes an
    // entry for every frame claimed (about 24 bytes each) before it reads
    // one. A file that is no movie file is left to the demuxer.
    static bool DemuxerMayOpen(const std::string& strPath, std::string& strWhyNot);
};
