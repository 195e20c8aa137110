#include "common/FileCreationMask.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

mode_t ReadFileCreationMask()
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    while (std::getline(status, strLine)) {
        if (strLine.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(strLine.c_str() + 6, nullptr, 8) & 0777);
    }
    // No /proc: the usual mask, which keeps new files from being writable
    // by others.
    return 022;
}

} // namespace

mode_t FileCreationMask()
{
    static const mode_t s_nMask = ReadFileCreationMask();
    return s_nMask;
}

mode_t NewFileMode()
{
    return 0666 & ~FileCreationMask();
}
