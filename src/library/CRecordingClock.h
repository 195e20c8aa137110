#pragma once

#include "library/CContainerTimes.h"

#include <functional>
#include <string>
#include <vector>

class CVideoFile;

// Where a video's recording start came from, or why it has none.
struct RecordingStart {
    enum class Source { None, FileName, Container };

    static constexpr const char* kFromFileName = "camera clock, from the file name";
    static constexpr const char* kFromContainer = "from the container, UTC";
    static constexpr const char* kOutOfRange = "the clock time here falls after 9999";

    Source source = Source::None;
    long long nStartUs = 0; // in CClockTime's count; meaningful unless Source::None
    std::string strReason;  // why there is none

    bool HasClock() const { return source != Source::None; }
    // The source's text, or the reason there is none.
    std::string Describe() const;
    // The clock time of the media time `nMediaMs` of the video (only with a clock).
    long long ClockTimeUs(long long nMediaMs) const { return nStartUs + nMediaMs * 1000; }
    // "2015-06-11 15:45:02.484 (camera clock, from the file name)" for the
    // media time `nMediaMs`, or "no clock time (REASON)", also where the
    // time would fall outside 1970 to 9999.
    std::string ClockText(long long nMediaMs) const;
};

// The time of day at which a video's recording started, taken only from what
// the files state, never guessed:
//  - the file name's time (prefix_YYYYMMDDhhmmss...), on the camera's clock;
//    a recording split into numbered files (_0001, _0002, ...) in one folder
//    starts each file where the one before it ended, by the lengths the
//    containers state, so every earlier file must be there and readable;
//  - else the container's creation time (UTC);
//  - else none, with the reason.
// It keeps no state between calls, so any thread may ask.
class CRecordingClock {
  public:
    using ContainerReader = std::function<CContainerTimes(const std::string& path)>;

    // Reads the containers from disk.
    CRecordingClock();
    // Reads them through `reader` instead (a test's table, or a reader that
    // knows more containers).
    explicit CRecordingClock(ContainerReader reader);

    // The start of the video at `path`; `folderVideos` are the videos of its
    // folder (the video itself may be among them).
    RecordingStart StartOf(const std::string& path, const std::vector<std::string>& folderVideos) const;
    // The same for a video of the library, with the other videos of its
    // camera folder.
    RecordingStart StartOf(const CVideoFile& video) const;
    // The same for any video file, with the videos listed in its folder now.
    RecordingStart StartOf(const std::string& path) const;

  private:
    ContainerReader m_reader;
};
