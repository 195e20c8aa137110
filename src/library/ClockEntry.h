#pragma once

#include "library/CRecordingClock.h"

#include <optional>
#include <string_view>

// The media time (ms) of a recording at a clock time typed as the clock
// pane shows it ("2015-06-11 15:45:02.484"), or as a time of day
// ("15:45:02.484", on the recording's first day or, past midnight, the
// next); none without a clock or for other text. The shown time is cut to
// the millisecond, so the media time is rounded up: typing a frame's shown
// time finds that frame.
std::optional<long long> MediaMsOfClockText(std::string_view text, const RecordingStart& start);
