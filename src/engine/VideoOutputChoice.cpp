#include "engine/VideoOutputChoice.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

bool HasUsableRenderNode(const std::string& strDeviceFolder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(strDeviceFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string strName = entry->path().filename().string();
        if (strName.rfind("renderD", 0) == 0 && ::access(entry->path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> VideoOutputArguments(const std::string& strDeviceFolder)
{
    if (HasUsableRenderNode(strDeviceFolder))
        return {};
    return {"--vout=xcb_x11"};
}
