#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "library/CJFile.h"

#include <string>

// A metadata file opened for reading and closed with this object. Opening
// does not wait for a writer, so a pipe named like a metadata file cannot
// stall a scan; get() is negative when the file could not be opened.
class CMetadataFileHandle {
  public:
    static constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

    explicit CMetadataFileHandle(const std::string& path) : m_fd(open(path.c_str(), kOpenFlags)) {}
    // Opened through a scan's listing, relative to its folder when the
    // listing still holds that open.
    CMetadataFileHandle(const CJFile& files, const std::string& path) : m_fd(files.OpenFile(path, kOpenFlags))
    {
    }
    ~CMetadataFileHandle()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CMetadataFileHandle(const CMetadataFileHandle&) = delete;
    CMetadataFileHandle& operator=(const CMetadataFileHandle&) = delete;

    int get() const { return m_fd; }

  private:
    int m_fd;
};
