#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The files of one camera's recording on one media timeline: a recording
// split into numbered files (_0001, _0002, ...) plays on from one file into
// the next, each starting where the one before it ended, by the lengths
// their containers state. The chain stops before a missing number, before a
// number held by more than one file, and after a file whose length cannot
// be read: what comes after any of those has no known place on the line.
class CRecordingChain {
  public:
    struct File {
        std::string strPath;
        // Where the file starts on the recording's media time.
        std::int64_t nStartMs = 0;
        // Its length as its container states it; 0 when not known.
        std::int64_t nLengthMs = 0;
    };
    // A file's length in ms, or none when it cannot be read.
    using LengthReader = std::function<std::optional<std::int64_t>(const std::string& strPath)>;

    // The recording that begins with strFirst: it alone when its name bears
    // no number, else it and the files of folderVideos numbered after it.
    // Lengths are read from the containers on disk.
    static std::vector<File> Of(const std::string& strFirst, const std::vector<std::string>& folderVideos);
    static std::vector<File> Of(const std::string& strFirst, const std::vector<std::string>& folderVideos,
                                const LengthReader& readLength);
};
