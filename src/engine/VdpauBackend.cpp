#include "engine/VdpauBackend.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

bool IsBackendName(std::string_view strName)
{
    constexpr std::string_view kPrefix = "libvdpau_";
    if (!strName.starts_with(kPrefix) || strName.starts_with("libvdpau_trace."))
        return false;
    const std::size_t nSuffix = strName.find(".so");
    // A name after the prefix, then ".so" at the end or before a version.
    return nSuffix != std::string_view::npos && nSuffix > kPrefix.size() &&
           (nSuffix + 3 == strName.size() || strName[nSuffix + 3] == '.');
}

} // namespace

bool HasVdpauBackend(const std::vector<std::string>& arrFolders, const char* strDriverPath)
{
    if (strDriverPath != nullptr && *strDriverPath != '\0')
        return true;
    for (const std::string& strFolder : arrFolders) {
        std::error_code error;
        for (std::filesystem::directory_iterator entry(strFolder, error), end; !error && entry != end;
             entry.increment(error))
            if (IsBackendName(entry->path().filename().native()))
                return true;
    }
    return false;
}

bool HasVdpauBackend()
{
    // Where the library looks: its module folder, then the loader's own
    // path, on this system's library folders.
    static const bool s_bHas = HasVdpauBackend(
        {QVV_LIBRARY_DIR "/vdpau", QVV_LIBRARY_DIR, "/usr/lib/vdpau", "/usr/lib", "/usr/local/lib"},
        std::getenv("VDPAU_DRIVER_PATH"));
    return s_bHas;
}

std::string HardwareDecodingOption(bool bDebug)
{
    // Given to each media: the engine's player keeps a value of its own for
    // this setting, so the instance's argument never reaches the decoder.
    if (bDebug || HasVdpauBackend())
        return {};
    return ":avcodec-hw=vaapi";
}
