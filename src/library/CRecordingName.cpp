/*
 * Parses a video's file name into its fourteen-digit stamp, the start that stamp names and, for
 * numbered files, the file's number plus the keys shared by one recording and one camera series.
 * The constructor strips the folders and the extension, splits the title at underscores, reads the
 * stamp from the second piece, and reads a number from the last piece only when there are at least
 * three pieces. SegmentName rebuilds a sibling's name from the stored recording key and number
 * width.
 */
#include "library/CRecordingName.h"

#include "library/CClockTime.h"

#include <cstdio>

namespace {

constexpr std::size_t kStampLength = 14;
// Wider numbers are not file numbers a camera writes, and would not fit an int.
constexpr std::size_t kMaxSegmentDigits = 9;

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

CRecordingName::CRecordingName(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    m_strFileName = std::string(name);
    const std::size_t dot = name.find_last_of('.');
    const std::string_view title = dot == std::string_view::npos ? name : name.substr(0, dot);

    // "CAR12_20150612093000_0002" gives CAR12, 20150612093000 and 0002; a stamped name with only
    // two pieces gets no number, so both keys stay empty.
    const std::vector<std::string_view> parts = SplitAtUnderscores(title);
    if (parts.size() < 2 || parts[1].size() < kStampLength || !AllDigits(parts[1].substr(0, kStampLength)))
        return;
    m_strStamp = std::string(parts[1].substr(0, kStampLength));
    const std::optional<long long> start = CClockTime::FromStamp(m_strStamp);
    // No value from FromStamp means the digits name no real date; a real date outside CClockTime's
    // range is kept apart from a valid start.
    m_time = !start ? Time::Impossible : CClockTime::IsInRange(*start) ? Time::Valid : Time::OutOfRange;
    m_nTimeUs = start.value_or(0);

    const std::string_view last = parts.back();
    // At most nine digits keep the value below 10^9, so summing digit by digit cannot overflow an
    // int.
    if (parts.size() >= 3 && AllDigits(last) && last.size() <= kMaxSegmentDigits) {
        int number = 0;
        for (const char c : last)
            number = number * 10 + (c - '0');
        m_nSegment = number;
        m_nSegmentWidth = last.size();
        // Drops the number and its underscore: "CAR12_20150612093000_0002" less 4 digits and 1
        // underscore leaves "CAR12_20150612093000".
        m_strRecordingKey = std::string(title.substr(0, title.size() - last.size() - 1));
        // The key without the fourteen digits of the time.
        const std::size_t stampAt = static_cast<std::size_t>(parts[1].data() - title.data());
        m_strSeriesKey =
            m_strRecordingKey.substr(0, stampAt) + m_strRecordingKey.substr(stampAt + kStampLength);
    }
}

std::vector<std::string_view> CRecordingName::SplitAtUnderscores(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('_', begin);
        // With no underscore left, npos takes the rest of the text; a trailing underscore
        // therefore gives an empty last piece.
        parts.push_back(
            text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

std::string CRecordingName::SegmentName(int segment) const
{
    char number[16];
    // The width 4 and segment 3 give "0003"; a number wider than the width is written in full.
    std::snprintf(number, sizeof number, "%0*d", static_cast<int>(m_nSegmentWidth), segment);
    return m_strRecordingKey + "_" + number;
}
