#pragma once

#include "common/CFileDescriptor.h"
#include "integrity/ManifestLine.h"

#include <cstdint>
#include <memory>
#include <string>

// Reads a checksum list line by line through a fixed buffer, so a list of
// any size (a gigabyte, or one endless line) takes the same memory. A line
// longer than kMaxLineLength is a bad line; its rest is skipped unread into
// memory. Only a regular file is opened, and not through a symbolic link.
class CManifestReader {
  public:
    // A path of the longest length the system allows, every byte escaped,
    // with its hash: longer lines cannot be entries.
    static constexpr std::size_t kMaxLineLength = 2 * 4096 + 128;

    CManifestReader();
    CManifestReader(const CManifestReader&) = delete;
    CManifestReader& operator=(const CManifestReader&) = delete;

    // False with Error() set (an errno value; EINVAL for a file that is not
    // a regular one).
    bool Open(const std::string& path);
    // The next line, parsed, and its number (from 1). False at the end, or
    // when reading failed (Error() is then set).
    bool Next(ParsedManifestLine& parsed, std::uint64_t& lineNumber);
    int Error() const { return m_error; }

  private:
    // Fills `line` with the next line's text; false at the end. `tooLong`
    // says the line was cut.
    bool NextText(std::string& line, bool& tooLong);
    bool Refill();

    CFileDescriptor m_file;
    int m_error = 0;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    std::uint64_t m_lineNumber = 0;
    std::string m_line;
};
