/*
 * Reads small files into memory with a bound on what is held. ReadSmallFile opens the file, uses
 * fstat to check that it is regular and within the limit, then reads at most one byte past that
 * limit. ReadFileStart takes only the first bytes of any kind of file. Both fill a SmallFile whose
 * outcome and errno let Reason word the failure, and a file that fails to open keeps the default
 * outcome notOpened.
 */
#include "common/SmallFile.h"

#include "common/CFileDescriptor.h"
#include "common/FileSystemText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Appends what the descriptor gives until its end or until strOut holds
// nLimit bytes; 0, or the errno of a failed read.
int ReadUpTo(const CFileDescriptor& file, std::size_t nLimit, std::string& strOut)
{
    // Each read asks for no more than what remains to the limit, so strOut never grows past
    // nLimit.
    char buffer[65536];
    while (strOut.size() < nLimit) {
        const ssize_t n = ::read(file.get(), buffer, std::min(sizeof buffer, nLimit - strOut.size()));
        // A read cut short by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        strOut.append(buffer, static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace

SmallFile ReadSmallFile(const std::string& strPath, std::size_t nMaxBytes, int nExtraFlags)
{
    SmallFile result;
    const CFileDescriptor file = CFileDescriptor::OpenForReading(strPath, nExtraFlags);
    if (!file.IsOpen()) {
        result.nError = errno;
        return result;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        result.outcome = SmallFile::Outcome::notRead;
        result.nError = errno;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.outcome = SmallFile::Outcome::notRegular;
        return result;
    }
    // The file is turned away on its fstat size before anything is reserved; for example, a 10 MiB
    // file against a 1 MiB limit gives tooLarge with nSize set to 10 MiB.
    if (static_cast<std::uint64_t>(info.st_size) > nMaxBytes) {
        result.outcome = SmallFile::Outcome::tooLarge;
        result.nSize = static_cast<std::uint64_t>(info.st_size);
        return result;
    }
    result.strContent.reserve(static_cast<std::size_t>(info.st_size));
    // One byte past the limit tells a file that grew while it was read.
    result.nError = ReadUpTo(file, nMaxBytes + 1, result.strContent);
    if (result.nError != 0)
        result.outcome = SmallFile::Outcome::notRead;
    else if (result.strContent.size() > nMaxBytes)
        result.outcome = SmallFile::Outcome::tooLarge;
    else
        result.outcome = SmallFile::Outcome::read;
    // Bytes from a failed or overlong read are dropped, so only the read outcome carries content.
    if (!result.IsRead())
        result.strContent.clear();
    return result;
}

SmallFile ReadFileStart(const std::string& strPath, std::size_t nBytes)
{
    SmallFile result;
    const CFileDescriptor file = CFileDescriptor::OpenForReading(strPath);
    if (!file.IsOpen()) {
        result.nError = errno;
        return result;
    }
    // There is no fstat and no size check here, so nBytes alone bounds what is held.
    result.nError = ReadUpTo(file, nBytes, result.strContent);
    // What came before a failed read is still the file's start.
    result.outcome = result.nError != 0 && result.strContent.empty() ? SmallFile::Outcome::notRead
                                                                     : SmallFile::Outcome::read;
    return result;
}

std::string SmallFile::Reason(const std::string& strTooLarge) const
{
    switch (outcome) {
    case Outcome::read:
        return {};
    case Outcome::notOpened:
        // ELOOP is what an open that does not follow links reports, so it is worded as a link.
        return nError == ELOOP ? "it is a link" : ErrorText(nError);
    case Outcome::notRegular:
        return "it is not a regular file";
    case Outcome::tooLarge:
        return strTooLarge;
    // notRead leaves the switch and falls through to the system's text for nError.
    case Outcome::notRead:
        break;
    }
    return ErrorText(nError);
}
