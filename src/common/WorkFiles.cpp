/*
 * Names the work files written beside outputs and clears the ones left behind. WorkFileTemplate
 * builds a name that holds this process's id, and OwnerOf reads that id back from a folder entry.
 * RemoveAbandonedWorkFiles removes the entries whose owner no longer exists, after checking
 * through an opened descriptor that each one is a regular file of this user still at its name.
 */
#include "common/WorkFiles.h"

#include "common/CFileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr char kPrefix[] = ".qvv-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kRandomLength = 6;

// The owner's process id of a work file's name, or 0 when it is none.
pid_t OwnerOf(const char* pName)
{
    if (std::strncmp(pName, kPrefix, kPrefixLength) != 0)
        return 0;
    const char* p = pName + kPrefixLength;
    long long nPid = 0;
    const char* pDigits = p;
    // At most ten digits are read, so nPid cannot overflow before the INT32_MAX check; for
    // example, ".qvv-1234-a1b2c3" gives 1234.
    while (*p >= '0' && *p <= '9' && p - pDigits < 10)
        nPid = nPid * 10 + (*p++ - '0');
    // A name is not a work file when it has no digits, no dash after them, a suffix that is not
    // exactly six characters, or an id of 0 or above INT32_MAX.
    if (p == pDigits || *p != '-' || std::strlen(p + 1) != kRandomLength || nPid <= 0 ||
        nPid > static_cast<long long>(INT32_MAX))
        return 0;
    return static_cast<pid_t>(nPid);
}

bool HasEnded(pid_t nPid)
{
    // Signal 0 only probes for the process. ESRCH means no such process exists, while any other
    // failure, such as EPERM for another user's process, counts as still running.
    return nPid != ::getpid() && ::kill(nPid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string WorkFileTemplate(const std::string& strFolder)
{
    // The slash is not doubled for the root, so "/" gives "/.qvv-<pid>-XXXXXX".
    return (strFolder == "/" ? std::string() : strFolder) + "/" + kPrefix + std::to_string(::getpid()) + "-" +
           std::string(kRandomLength, 'X');
}

int RemoveAbandonedWorkFiles(const std::string& strFolder)
{
    // A folder that cannot be opened counts as having nothing removed.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(strFolder.c_str()), &::closedir);
    if (!folder)
        return 0;
    const int nFolder = ::dirfd(folder.get());
    int nRemoved = 0;
    while (const dirent* pEntry = ::readdir(folder.get())) {
        const pid_t nOwner = OwnerOf(pEntry->d_name);
        if (nOwner == 0 || !HasEnded(nOwner))
            continue;
        // Never through a link, never waiting on a FIFO; the name must
        // still lead to the file looked at when it is removed.
        const CFileDescriptor file(
            ::openat(nFolder, pEntry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        // The checks short-circuit, so a file that fails any of them is left in place and is not
        // counted.
        if (file.IsOpen() && ::fstat(file.get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_uid == ::geteuid() &&
            ::fstatat(nFolder, pEntry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlinkat(nFolder, pEntry->d_name, 0) == 0)
            ++nRemoved;
    }
    return nRemoved;
}

void IgnoreFileSizeLimitSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}
