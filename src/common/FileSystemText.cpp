#include "common/FileSystemText.h"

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
    // strerror_r in its GNU form may return a static text instead of filling
    // the buffer; either way the result is safe to read from any thread.
    char buffer[256] = {};
    return ::strerror_r(nError, buffer, sizeof buffer);
}
