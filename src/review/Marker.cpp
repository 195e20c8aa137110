/*
 * Decides when two markers are one, and orders markers by clock time, then file, frame and
 * creation text.
 */
#include "review/Marker.h"

#include <limits>
#include <tuple>

bool Marker::SameMoment(const Marker& other) const
{
    // When both hashes are empty, the paths must also match.
    return fileSha256 == other.fileSha256 && start.frame == other.start.frame && title == other.title &&
           (!fileSha256.empty() || file == other.file);
}

bool MarkerClockLess(const Marker& a, const Marker& b)
{
    constexpr long long kNone = std::numeric_limits<long long>::max();
    return std::make_tuple(a.start.clockTimeUs.value_or(kNone), a.file, a.start.frame, a.created) <
           std::make_tuple(b.start.clockTimeUs.value_or(kNone), b.file, b.start.frame, b.created);
}
