#include "common/FileSystemText.h"

#include <cerrno>
#include <cstring>

std::string FolderOf(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string ErrorText(int nError)
{
    // Past the size limit of the user's session (ulimit -f), not the disk's.
    if (nError == EFBIG)
        return "the file-size limit was reached";
    // strerror_r in its GNU form may return a static text instead of filling
    // the buffer; either way the result is safe to read from any thread.
    char buffer[256] = {};
    return ::strerror_r(nError, buffer, sizeof buffer);
}
