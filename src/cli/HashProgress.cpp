/*
 * Draws the progress line for hashing on standard error. StartFile and Show rebuild the line from
 * the file counter, the bytes of earlier files plus those of the current one, and the totals given
 * to SetTotal. Clear, or the destructor, erases it.
 */
#include "cli/HashProgress.h"

#include <cstdio>
#include <ostream>

namespace {

constexpr auto kInterval = std::chrono::milliseconds(200);

std::string Megabytes(std::int64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

} // namespace

CHashProgress::CHashProgress(std::ostream& err, bool onTerminal) : m_err(err), m_bOn(onTerminal) {}

CHashProgress::~CHashProgress()
{
    Clear();
}

void CHashProgress::SetTotal(std::int64_t files, std::int64_t bytes)
{
    m_totalFiles = files;
    m_totalBytes = bytes;
}

void CHashProgress::StartFile(std::int64_t bytesBefore)
{
    ++m_fileNumber;
    m_bytesBefore = bytesBefore;
    Show(0);
}

void CHashProgress::Show(std::int64_t bytesOfFile)
{
    if (!m_bOn)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first line always shows. Later lines are dropped when less than 200 ms have passed since
    // the last one, so a fast hash does not flood the terminal.
    if (m_bShown && now - m_last < kInterval)
        return;
    m_last = now;
    const std::int64_t done = m_bytesBefore + bytesOfFile;
    std::string line = "\rqvvinspect: hashing file " + std::to_string(m_fileNumber);
    if (m_totalFiles > 0)
        line += " of " + std::to_string(m_totalFiles);
    line += ", " + Megabytes(done);
    if (m_totalBytes > 0)
        line += " of " + Megabytes(m_totalBytes) + " (" + std::to_string(done * 100 / m_totalBytes) + "%)";
    // Erasing to the end of the line removes what is left of a longer earlier line.
    m_err << line << "\033[K" << std::flush;
    m_bShown = true;
}

void CHashProgress::Clear()
{
    if (m_bShown)
        m_err << "\r\033[K" << std::flush;
    m_bShown = false;
}
