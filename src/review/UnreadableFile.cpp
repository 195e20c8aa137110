/*
 * Moves a file aside to a free name made of its path, a UTC time stamp and, when that name is
 * taken, a number from 2, then renames it there.
 */
#include "review/UnreadableFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

std::string MoveUnreadableAside(const std::string& strPath)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    const std::string strBase = strPath + ".unreadable-" + stamp;
    std::string strAside = strBase;
    // Only a name that access reports as absent (ENOENT) ends the search; after the name ending in
    // -1000 it gives up.
    for (int i = 2; ::access(strAside.c_str(), F_OK) == 0 || errno != ENOENT; ++i) {
        if (i > 1000)
            return {};
        strAside = strBase + "-" + std::to_string(i);
    }
    if (::rename(strPath.c_str(), strAside.c_str()) != 0)
        return {};
    return strAside;
}
