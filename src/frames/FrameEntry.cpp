/*
 * Turns typed text into a zero-based frame. The text may be a one-based frame number, a media time
 * hh:mm:ss.mmm, or a clock time read by the caller's readClock. Times are mapped through the
 * index, and any problem is written to strError instead of a frame.
 */
#include "frames/FrameEntry.h"

#include "frames/CFrameIndex.h"

#include <regex>

namespace {

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const std::size_t nFirst = text.find_first_not_of(kSpace);
    if (nFirst == std::string_view::npos)
        return {};
    // Text made only of spaces gives an empty view.
    return text.substr(nFirst, text.find_last_not_of(kSpace) - nFirst + 1);
}

} // namespace

FrameEntry FrameEntry::Read(std::string_view entry, const CFrameIndex& index,
                            const ClockTextReader& readClock)
{
    const std::string strText(Trimmed(entry));
    FrameEntry target;
    // The range is half-open: a time equal to the duration lies past the last frame.
    const auto inside = [&](std::int64_t nMs) { return nMs >= 0 && nMs < index.DurationMs(); };
    const auto frameOfTime = [&](std::int64_t nMs, const std::string& strWhat) {
        if (!inside(nMs))
            target.strError =
                strWhat + " lies outside the video (" + std::to_string(index.Count()) + " frames).";
        else
            target.nFrame = index.FrameAt(nMs);
        return target;
    };

    // At most nine digits are taken, so stoi cannot overflow; frame 1 becomes index 0.
    static const std::regex number("^[0-9]{1,9}$");
    if (std::regex_match(strText, number)) {
        const int nNumber = std::stoi(strText);
        if (nNumber < 1 || nNumber > index.Count())
            target.strError = "There is no frame " + strText + ": the frames are 1 to " +
                              std::to_string(index.Count()) + ".";
        else
            target.nFrame = nNumber - 1;
        return target;
    }
    static const std::regex mediaTime("^([0-9]{1,4}):([0-5][0-9]):([0-5][0-9])(?:\\.([0-9]{1,3}))?$");
    if (std::smatch match; std::regex_match(strText, match, mediaTime)) {
        // ".5" is half a second, as a decimal fraction reads.
        const std::string strFraction = (match.str(4) + "000").substr(0, 3);
        const std::int64_t nMs =
            (std::stoll(match.str(1)) * 3600 + std::stoll(match.str(2)) * 60 + std::stoll(match.str(3))) *
                1000 +
            std::stoll(strFraction);
        // The same form is also the time of day the status bar shows: a
        // clock time of the recording where the video has no such media
        // time, and either where it has both.
        const std::optional<std::int64_t> nClockMs = readClock ? readClock(strText) : std::nullopt;
        // A clock time inside the video wins only where the media time falls outside it; where
        // both are inside, the media frame is given and the clock frame is kept beside it.
        if (nClockMs && inside(*nClockMs)) {
            if (!inside(nMs))
                return frameOfTime(*nClockMs, "Clock time " + strText);
            target.nClockFrame = index.FrameAt(*nClockMs);
        }
        return frameOfTime(nMs, "Media time " + strText);
    }
    // Text that is not in the media-time form is offered to the clock reader alone.
    if (readClock) {
        if (const std::optional<std::int64_t> nMs = readClock(strText))
            return frameOfTime(*nMs, "Clock time " + strText);
    }
    target.strError = readClock ? "Enter a frame number, a media time (hh:mm:ss.mmm) or a clock time."
                                : "Enter a frame number or a media time (hh:mm:ss.mmm).";
    return target;
}
