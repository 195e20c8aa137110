/*
 * Converts to local time only when the second changes, or on every call while std::time fails.
 */
#include "audit/CLocalClock.h"

DateTimeValue CLocalClock::Now()
{
    const std::time_t now = std::time(nullptr);
    if (now != m_nLastSecond || now == static_cast<std::time_t>(-1)) {
        m_dtLast = DateTimeValue::FromLocalTime(now);
        m_nLastSecond = now;
    }
    return m_dtLast;
}
