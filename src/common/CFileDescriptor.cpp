#include "common/CFileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

CFileDescriptor::~CFileDescriptor()
{
    if (m_nFile >= 0)
        ::close(m_nFile);
}

CFileDescriptor::CFileDescriptor(CFileDescriptor&& other) noexcept : m_nFile(std::exchange(other.m_nFile, -1))
{
}

CFileDescriptor& CFileDescriptor::operator=(CFileDescriptor&& other) noexcept
{
    if (this != &other)
        Reset(std::exchange(other.m_nFile, -1));
    return *this;
}

CFileDescriptor CFileDescriptor::OpenForReading(const std::string& strPath, int nExtraFlags)
{
    return CFileDescriptor(
        ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | nExtraFlags));
}

int CFileDescriptor::Close()
{
    if (m_nFile < 0)
        return 0;
    // The descriptor is gone after close() whatever it returns; closing it
    // again could close a number another thread has just been given.
    const int nResult = ::close(std::exchange(m_nFile, -1));
    return nResult == 0 ? 0 : errno;
}

void CFileDescriptor::Reset(int nFile)
{
    if (m_nFile >= 0 && m_nFile != nFile)
        ::close(m_nFile);
    m_nFile = nFile;
}
