/*
 * Owns one descriptor and closes it once. A move hands ownership over and leaves the source at -1,
 * copying is deleted, and destruction or move-assignment closes any descriptor already held first.
 */
#pragma once

#include <unistd.h>

#include <utility>

// An open file descriptor, closed with this object; negative when none.
class CFileDescriptor {
  public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(CFileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int get() const { return m_fd; }

  private:
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Reset to -1 so that a later Close or destructor does nothing.
        m_fd = -1;
    }
    int m_fd = -1;
};
