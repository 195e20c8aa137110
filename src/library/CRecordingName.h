#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a video's file name says about its recording. Camera files are named
// prefix, underscore, a part that begins with the recording's start as
// YYYYMMDDhhmmss, and often an underscore and the number of the file within a
// recording split into several files: CAR12_20150612093000_0002.mp4.
class CRecordingName {
  public:
    enum class Time {
        None,       // the second part does not begin with fourteen digits
        Impossible, // it does, but they name no real date and time
        OutOfRange, // a real date, but before 1970: no camera's clock gives it
        Valid,
    };

    // Takes the file name of `path` apart (the folders before it play no part).
    explicit CRecordingName(std::string_view path);

    Time GetTimeKind() const { return m_time; }
    // The fourteen digits as written, when there are any.
    const std::string& GetStamp() const { return m_strStamp; }
    // The start the name gives, in CClockTime's count; valid only for Time::Valid.
    long long GetTimeUs() const { return m_nTimeUs; }

    // The file's number within its recording: the last part of the name when
    // it is all digits and follows the part with the time. None otherwise.
    std::optional<int> GetSegment() const { return m_nSegment; }
    // The name without the number and the extension: files of one recording
    // share it (CAR12_20150612093000). Empty when there is no number.
    const std::string& GetRecordingKey() const { return m_strRecordingKey; }
    // The name without its time, its number and its extension (CAR12_ for
    // CAR12_20150612093000_0002.mp4): the numbered files of one camera
    // share it whether each is named with its own start time or all alike
    // with the first one's. Empty when there is no number.
    const std::string& GetSeriesKey() const { return m_strSeriesKey; }
    // The name of the file numbered `segment` in the same recording, without
    // extension, its number written as wide as this file's own.
    std::string SegmentName(int segment) const;

    // The pieces of a name between underscores; a doubled underscore gives
    // an empty piece. The pieces refer into `text`.
    static std::vector<std::string_view> SplitAtUnderscores(std::string_view text);

    // The file name with its extension.
    const std::string& GetFileName() const { return m_strFileName; }

  private:
    std::string m_strFileName;
    Time m_time = Time::None;
    std::string m_strStamp;
    long long m_nTimeUs = 0;
    std::optional<int> m_nSegment;
    std::string m_strRecordingKey;
    std::string m_strSeriesKey;
    std::size_t m_nSegmentWidth = 0;
};
