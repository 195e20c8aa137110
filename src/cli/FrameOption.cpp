/*
 * Turns the text of a --from or --to option into a frame number. FrameEntry::Read decides between
 * a frame number, a media time and a clock time, and clock text is turned into media milliseconds
 * against the recording's start.
 */
#include "cli/FrameOption.h"

#include "common/TerminalText.h"
#include "frames/FrameEntry.h"
#include "library/CRecordingClock.h"
#include "library/ClockEntry.h"

#include <ostream>

int ReadFrameOption(const char* pOption, const std::string& entry, const CFrameIndex& index,
                    const RecordingStart& start, std::ostream& err)
{
    const FrameEntry read =
        FrameEntry::Read(entry, index, [&start](std::string_view text) -> std::optional<std::int64_t> {
            if (const std::optional<long long> nMs = MediaMsOfClockText(text, start))
                return *nMs;
            return std::nullopt;
        });
    // Text that reads as both a media time and a clock time is refused rather than guessed, and
    // the message tells how to make it unambiguous.
    if (read.IsEither()) {
        err << "qvvinspect: " << pOption << " " << TerminalText(entry)
            << " is both a media time and a clock time of this recording: give the clock time with its date"
               " (as 2015-06-11 15:45:12.500) or the frame number\n";
        return -1;
    }
    if (read.nFrame < 0)
        err << "qvvinspect: " << pOption << " " << TerminalText(entry) << ": " << read.strError << "\n";
    return read.nFrame;
}
