/*
 * Holds the last media time told with its moment and rate, and carries it to any moment by adding
 * the milliseconds between, times the rate; one lock guards every member.
 */
#include "engine/CEngineTimeSample.h"

#include <cmath>

namespace {

double MillisecondsBetween(CEngineTimeSample::Clock::time_point from, CEngineTimeSample::Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

void CEngineTimeSample::Told(std::int64_t nMediaMs, Clock::time_point when)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fMediaMs = static_cast<double>(nMediaMs);
    m_told = when;
}

void CEngineTimeSample::SetRate(double fRate, Clock::time_point when)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_fMediaMs && when > m_told) {
        *m_fMediaMs += MillisecondsBetween(m_told, when) * m_fRate;
        m_told = when;
    }
    m_fRate = fRate;
}

void CEngineTimeSample::Forget()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fMediaMs.reset();
}

std::optional<std::int64_t> CEngineTimeSample::At(Clock::time_point when) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_fMediaMs)
        return std::nullopt;
    // Told 1000 at t with rate 2.0 and read at t+250 ms, this gives 1000 + 250 * 2 = 1500; a
    // moment before t gives less.
    return std::llround(*m_fMediaMs + MillisecondsBetween(m_told, when) * m_fRate);
}
