/*
 * Turns typed clock text into a media time for a recording that has a clock. The trimmed text is
 * matched first as a time of day, then as a full date and time, measured from the start in
 * microseconds, then rounded to milliseconds.
 */
#include "library/ClockEntry.h"

#include "library/CClockTime.h"

#include <regex>
#include <string>

std::optional<long long> MediaMsOfClockText(std::string_view text, const RecordingStart& start)
{
    if (!start.HasClock())
        return std::nullopt;
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const std::size_t nFirst = text.find_first_not_of(kSpace);
    const std::string strText =
        nFirst == std::string_view::npos
            ? std::string()
            : std::string(text.substr(nFirst, text.find_last_not_of(kSpace) - nFirst + 1));
    // Pads the fraction to three digits: "4" is 400 ms, "48" is 480, and an empty fraction is 0.
    const auto milliseconds = [](const std::string& strFraction) {
        return std::stoll((strFraction + "000").substr(0, 3));
    };

    static const std::regex timeOfDay("^([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])(?:\\.([0-9]{1,3}))?$");
    if (std::smatch day; std::regex_match(strText, day, timeOfDay)) {
        // A time of day as the status bar shows it: on the day the recording
        // starts, or on the next for a recording that runs past midnight.
        constexpr long long kDayUs = 86'400'000'000LL;
        const long long nOfDayUs =
            ((std::stoll(day.str(1)) * 60 + std::stoll(day.str(2))) * 60 + std::stoll(day.str(3))) *
                1'000'000 +
            milliseconds(day.str(4)) * 1000;
        // Floors the start to its day's midnight; the double modulo keeps this right before 1970,
        // where % gives a negative remainder.
        const long long nStartDayUs = start.nStartUs - ((start.nStartUs % kDayUs) + kDayUs) % kDayUs;
        long long nSinceStartUs = nStartDayUs + nOfDayUs - start.nStartUs;
        // A time of day before the start's falls on the next day: a start at 23:50 and a typed
        // 00:10 give twenty minutes.
        if (nSinceStartUs < 0)
            nSinceStartUs += kDayUs;
        return (nSinceStartUs + 999) / 1000;
    }
    static const std::regex clockTime(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})[ T]([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?$");
    std::smatch match;
    if (!std::regex_match(strText, match, clockTime))
        return std::nullopt;
    std::string strStamp;
    // The six groups join into the stamp FromStamp reads, which gives none for an impossible date
    // such as February 30.
    for (int i = 1; i <= 6; ++i)
        strStamp += match.str(i);
    const std::optional<long long> nSecondUs = CClockTime::FromStamp(strStamp);
    if (!nSecondUs)
        return std::nullopt;
    const long long nUs = *nSecondUs + milliseconds(match.str(7)) * 1000;
    // 1500 µs gives 2 ms, and -1500 µs gives -1 ms.
    const long long nSinceStartUs = nUs - start.nStartUs;
    // Rounded up to the millisecond (towards +infinity, also before the start).
    return nSinceStartUs >= 0 ? (nSinceStartUs + 999) / 1000 : -((-nSinceStartUs) / 1000);
}
