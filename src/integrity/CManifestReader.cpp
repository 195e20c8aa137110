/*
 * Streams a checksum list through a fixed 64 KiB buffer and hands out one parsed line at a time.
 * Open checks the path with lstat, opens it without following links and checks the open descriptor
 * again. Next pulls text through NextText, which calls Refill whenever the window from m_begin to
 * m_end is used up. Once Refill meets the end or an error, m_atEnd makes every later call return
 * false.
 */
#include "integrity/CManifestReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

} // namespace

CManifestReader::CManifestReader() : m_buffer(new char[kBufferSize]) {}

bool CManifestReader::Open(const std::string& path)
{
    // lstat looks at the path itself, so a symbolic link fails the regular-file test before
    // anything is opened.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        m_error = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        m_error = EINVAL;
        return false;
    }
    m_file = CFileDescriptor::OpenForReading(path, O_NOFOLLOW);
    if (!m_file.IsOpen()) {
        m_error = errno;
        return false;
    }
    // The type is checked again on the descriptor, since the path may have been replaced between
    // lstat and the open.
    if (::fstat(m_file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = EINVAL;
        return false;
    }
    ::posix_fadvise(m_file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool CManifestReader::Refill()
{
    if (m_atEnd || !m_file.IsOpen())
        return false;
    for (;;) {
        const ssize_t n = ::read(m_file.get(), m_buffer.get(), kBufferSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            m_error = errno;
        // A read error and the end of the file both end the stream; only the error leaves m_error
        // set, which Next's caller sees through Error().
        if (n <= 0) {
            m_atEnd = true;
            return false;
        }
        m_begin = 0;
        m_end = static_cast<std::size_t>(n);
        return true;
    }
}

bool CManifestReader::NextText(std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
        if (m_begin == m_end && !Refill())
            return any;
        any = true;
        const char* start = m_buffer.get() + m_begin;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', m_end - m_begin));
        const std::size_t length =
            newline != nullptr ? static_cast<std::size_t>(newline - start) : m_end - m_begin;
        if (!tooLong) {
            // Once the line passes kMaxLineLength, its text is dropped and the rest is only
            // scanned for the newline: a 20000-byte line spread over chunks is consumed without
            // the string growing.
            if (line.size() + length > kMaxLineLength) {
                tooLong = true;
                line.clear();
                line.shrink_to_fit();
            } else {
                line.append(start, length);
            }
        }
        m_begin += length;
        if (newline != nullptr) {
            ++m_begin;
            return true;
        }
    }
}

bool CManifestReader::Next(ParsedManifestLine& parsed, std::uint64_t& lineNumber)
{
    bool tooLong = false;
    if (!NextText(m_line, tooLong))
        return false;
    lineNumber = ++m_lineNumber;
    if (tooLong) {
        parsed = ParsedManifestLine{};
        parsed.kind = ManifestLineKind::bad;
        parsed.reason = "a line too long to be a checksum line";
        return true;
    }
    parsed = ParseManifestLine(m_line);
    return true;
}
