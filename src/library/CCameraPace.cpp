/*
 * Turns a window of clock offsets into a rate factor: Look fills the window, Offset averages it
 * once it is full, and Factor and IsFarOff both read that mean.
 */
#include "library/CCameraPace.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void CCameraPace::Look(std::int64_t nOffsetMs)
{
    m_arrOffsets.push_back(nOffsetMs);
    while (m_arrOffsets.size() > m_nLooks)
        m_arrOffsets.pop_front();
}

std::optional<double> CCameraPace::Offset() const
{
    if (m_nLooks == 0 || m_arrOffsets.size() < m_nLooks)
        return std::nullopt;
    return static_cast<double>(std::accumulate(m_arrOffsets.begin(), m_arrOffsets.end(), std::int64_t{0})) /
           static_cast<double>(m_arrOffsets.size());
}

double CCameraPace::Factor() const
{
    const std::optional<double> fOffset = Offset();
    if (!fOffset || std::fabs(*fOffset) <= kInStepMs)
        return 1.0;
    // A mean of -500 ms gives -0.25, cut to -0.2: eight steps of 0.025, factor 1.2; a mean of +60
    // ms gives 0.03: one step, factor 0.975.
    const double fTrim = std::clamp(*fOffset / kCatchUpMs, -kMostTrim, kMostTrim);
    // At least one step: within a frame is in step, beyond it is not.
    const double fSteps = std::max(1.0, std::round(std::fabs(fTrim) / kTrimStep));
    return 1.0 - std::copysign(fSteps * kTrimStep, fTrim);
}

bool CCameraPace::IsFarOff() const
{
    const std::optional<double> fOffset = Offset();
    return fOffset && std::fabs(*fOffset) > kFarOffMs;
}
