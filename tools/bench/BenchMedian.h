#pragma once

#include <algorithm>
#include <vector>

// The middle value of the timings of repeated runs (the upper middle for an
// even count): one slow run on a busy machine does not move it.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
