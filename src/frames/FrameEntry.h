#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CFrameIndex;

// What a typed frame means: a frame number (1 to the count), a media time
// (hh:mm:ss.mmm) or a clock time of the recording. "Go To Frame" and
// qvvinspect --clip read their entries with it.
struct FrameEntry {
    // Reads a clock time of the recording into its media time in ms;
    // nothing when the text is no clock time of it.
    using ClockTextReader = std::function<std::optional<std::int64_t>(std::string_view strText)>;

    // The frame meant (0 is the first), or -1 with strError. A time of day
    // that is both a media time and a clock time of the recording means
    // either: nFrame is the media time's frame, nClockFrame the clock
    // time's, and the reader of the entry decides.
    int nFrame = -1;
    int nClockFrame = -1;
    std::string strError;
    bool IsEither() const { return nClockFrame >= 0; }

    // readClock may be empty: clock times are then not taken.
    static FrameEntry Read(std::string_view entry, const CFrameIndex& index,
                           const ClockTextReader& readClock);
};
