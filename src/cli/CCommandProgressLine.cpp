/*
 * Draws the command's one-line progress on the error stream and wipes it, throttled by the time of
 * the last draw kept between calls to Show.
 */
#include "cli/CCommandProgressLine.h"

#include <cstdio>
#include <ostream>
#include <utility>

CCommandProgressLine::CCommandProgressLine(std::ostream& err, bool bOn, std::string strWhat)
    : m_err(err), m_bOn(bOn), m_strWhat(std::move(strWhat))
{
}

void CCommandProgressLine::Show(double fShare)
{
    const auto now = std::chrono::steady_clock::now();
    // The first call always draws; after that it redraws at most every 100 ms, except that a share
    // of 1 always draws so 100% is never skipped.
    if (!m_bOn || (m_bShown && now - m_last < std::chrono::milliseconds(100) && fShare < 1))
        return;
    m_last = now;
    m_bShown = true;
    char percent[16];
    // The share is truncated, so 0.999 shows 99%.
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fShare * 100));
    m_err << "\rqvvinspect: " << m_strWhat << ": " << percent << std::flush;
}

void CCommandProgressLine::Clear()
{
    // \r returns to the line's start and \033[K erases to its end.
    if (m_bShown)
        m_err << "\r\033[K" << std::flush;
    m_bShown = false;
}
