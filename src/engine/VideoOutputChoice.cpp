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
    // The output module itself cannot be named: the engine resets it when
    // it is given the window to draw into. Without an OpenGL provider its
    // OpenGL outputs decline, and it takes the next, the plain X11 output.
    return {"--gl=none", "--gles2=none"};
}
