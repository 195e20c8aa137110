#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

// A metadata file opened for reading and closed with this object. Opening
// does not wait for a writer, so a pipe named like a metadata file cannot
// stall a scan; get() is negative when the file could not be opened.
class CMetadataFileHandle {
  public:
    explicit CMetadataFileHandle(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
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
