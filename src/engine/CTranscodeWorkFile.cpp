/*
 * A work file is named with the prefix plus six characters chosen by mkostemp, and it stays under
 * an exclusive flock while its object holds it open. Create makes one, MoveTo renames it into
 * place and Remove deletes it; RemoveAbandoned deletes the files in a folder whose lock no open
 * holder keeps.
 */
#include "engine/CTranscodeWorkFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kRandomLength = 6;

bool IsWorkFileName(const char* strName)
{
    const std::size_t nPrefix = std::strlen(CTranscodeWorkFile::kPrefix);
    // The length check accepts only names that mkostemp could have made from the prefix.
    return std::strncmp(strName, CTranscodeWorkFile::kPrefix, nPrefix) == 0 &&
           std::strlen(strName) == nPrefix + kRandomLength;
}

} // namespace

bool CTranscodeWorkFile::Create(const std::string& strFolder, mode_t nMode)
{
    Remove();
    // The root folder gets no doubled slash.
    std::string strPath = (strFolder == "/" ? std::string() : strFolder) + "/" + kPrefix + "XXXXXX";
    CFileDescriptor file(::mkostemp(strPath.data(), O_CLOEXEC));
    if (!file.IsOpen())
        return false;
    // Nobody else knows the new name yet, so the lock is free.
    ::flock(file.get(), LOCK_EX | LOCK_NB);
    ::fchmod(file.get(), nMode);
    m_strPath = std::move(strPath);
    m_file = std::move(file);
    return true;
}

bool CTranscodeWorkFile::MoveTo(const std::string& strDestination)
{
    if (m_strPath.empty() || ::rename(m_strPath.c_str(), strDestination.c_str()) != 0)
        return false;
    // After the rename, the descriptor is closed, which lets go of the lock, and the path is
    // forgotten so that a later Remove cannot unlink the destination.
    Release();
    return true;
}

void CTranscodeWorkFile::Remove()
{
    if (!m_strPath.empty())
        ::unlink(m_strPath.c_str());
    Release();
}

void CTranscodeWorkFile::Release()
{
    m_file.Reset();
    m_strPath.clear();
}

int CTranscodeWorkFile::RemoveAbandoned(const std::string& strFolder)
{
    DIR* pFolder = ::opendir(strFolder.c_str());
    if (pFolder == nullptr)
        return 0;
    const int nFolder = ::dirfd(pFolder);
    int nRemoved = 0;
    while (const dirent* pEntry = ::readdir(pFolder)) {
        if (!IsWorkFileName(pEntry->d_name))
            continue;
        // Never through a link, never waiting on a FIFO.
        const CFileDescriptor file(
            ::openat(nFolder, pEntry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.IsOpen())
            continue;
        // A file owned by another user or of another type is left alone, and so is any name that
        // by now leads to a different inode.
        struct stat opened {};
        struct stat named {};
        // A lock that can be taken is held by no running transcode. The name
        // must still lead to the file locked when it is removed.
        if (::fstat(file.get(), &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(nFolder, pEntry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlinkat(nFolder, pEntry->d_name, 0) == 0)
            ++nRemoved;
    }
    ::closedir(pFolder);
    // Only the files that were actually unlinked are counted.
    return nRemoved;
}
