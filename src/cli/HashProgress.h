#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

// The one progress line qvvinspect keeps on a terminal while it hashes:
// rewritten in place at most a few times a second, wiped when done. Off
// when standard error is no terminal, so logs and pipes get no such line.
class CHashProgress {
  public:
    CHashProgress(std::ostream& err, bool onTerminal);
    ~CHashProgress();
    CHashProgress(const CHashProgress&) = delete;
    CHashProgress& operator=(const CHashProgress&) = delete;

    // The files and bytes to come; 0 when not known beforehand.
    void SetTotal(std::int64_t files, std::int64_t bytes);
    // A file starts; `bytesBefore` were read in earlier files.
    void StartFile(std::int64_t bytesBefore);
    // Bytes read of the current file.
    void Show(std::int64_t bytesOfFile);
    // Wipes the line (before other output goes to the terminal).
    void Clear();

  private:
    std::ostream& m_err;
    bool m_bOn;
    bool m_bShown = false;
    std::int64_t m_totalFiles = 0;
    std::int64_t m_totalBytes = 0;
    std::int64_t m_fileNumber = 0;
    std::int64_t m_bytesBefore = 0;
    std::chrono::steady_clock::time_point m_last;
};
