#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// A private file that holds the current input, for readers that take a
// path: made once per fuzzing process, rewritten for every input, removed
// when the process ends normally.
class FuzzInputFile {
  public:
    explicit FuzzInputFile(const char* strSuffix)
    {
        const char* strFolder = std::getenv("TMPDIR");
        m_strPath = std::string(strFolder != nullptr && *strFolder != '\0' ? strFolder : "/tmp") +
                    "/qvv-fuzz-XXXXXX" + strSuffix;
        const int nSuffix = static_cast<int>(std::string(strSuffix).size());
        const int nFile = ::mkstemps(m_strPath.data(), nSuffix);
        if (nFile < 0)
            std::abort();
        ::close(nFile);
    }
    ~FuzzInputFile() { ::unlink(m_strPath.c_str()); }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    // The path, now holding exactly these bytes. Written over and then cut
    // to length: a file emptied first and written again is flushed to the
    // disk when it is closed (ext4), which made every input wait for it.
    const std::string& Hold(const std::uint8_t* pData, std::size_t nSize)
    {
        const int nFile = ::open(m_strPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (nFile < 0)
            std::abort();
        std::size_t nDone = 0;
        while (nDone < nSize) {
            const ssize_t nWritten = ::pwrite(nFile, pData + nDone, nSize - nDone, static_cast<off_t>(nDone));
            if (nWritten <= 0)
                std::abort();
            nDone += static_cast<std::size_t>(nWritten);
        }
        if (::ftruncate(nFile, static_cast<off_t>(nSize)) != 0)
            std::abort();
        ::close(nFile);
        return m_strPath;
    }

  private:
    std::string m_strPath;
};
