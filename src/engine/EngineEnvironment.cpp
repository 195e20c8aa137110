#include "engine/EngineEnvironment.h"

#include "engine/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

std::vector<const char*> BaseEngineArguments()
{
    // The engine reads its plugins' descriptions from the cache that the
    // system's package keeps up to date (and checks each entry against its
    // plugin file): scanning the 300-odd plugins instead cost 0.3 s at every
    // start of the player and of every transcoding run.
    //
    // A package must never make the engine reach the network or run code of
    // its own: no scripts (they fetch metadata and follow addresses), no
    // metadata or artwork fetched for a media. What the engine opens at all
    // is decided by the program (VLCClient.h): playlists are read by the
    // program, and sub-items are played only where they name a file of the
    // package.
    return {"-I",
            "dummy",
            "--no-one-instance",
            "--no-stats",
            "--no-media-library",
            "--ignore-config",
            "--no-lua",
            "--no-metadata-network-access"};
}

const char* SoftwareDecodingOption()
{
    // Evidence is decoded in software: every machine shows the same
    // pictures, and no graphics driver is probed (the VDPAU library writes
    // its failure to find a driver straight to standard error, past the
    // engine's log, at every video start).
    return ":avcodec-hw=none";
}

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    return program.parent_path().string();
}

namespace {

// How many threads the process runs; 0 when the system does not tell.
std::size_t ThreadCount()
{
    std::error_code error;
    std::size_t nThreads = 0;
    for (std::filesystem::directory_iterator entry("/proc/self/task", error), end; !error && entry != end;
         entry.increment(error))
        ++nThreads;
    return error ? 0 : nThreads;
}

} // namespace

void PointEngineAtPluginsFolder()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        // Changing the environment while another thread may read it is
        // undefined; refuse rather than risk it.
        if (ThreadCount() != 1) {
            WriteDebugOutput("The engine's plugins folder was not set: other threads are already running\n");
            return;
        }
        const std::string strFolder = ProgramFolder();
        if (strFolder.empty())
            return;
        const std::string strPlugins = strFolder + "/plugins";
        ::setenv("VLC_PLUGIN_PATH", strPlugins.c_str(), 1);
    });
}

namespace {

const char* LevelName(int nLevel)
{
    switch (nLevel) {
    case LIBVLC_DEBUG:
        return "debug";
    case LIBVLC_NOTICE:
        return "info";
    case LIBVLC_WARNING:
        return "warning";
    case LIBVLC_ERROR:
        return "error";
    default:
        return "log";
    }
}

void WriteEngineLog(void* /*data*/, int nLevel, const libvlc_log_t* pContext, const char* strFormat,
                    va_list args)
{
    const char* strModule = nullptr;
    const char* strFile = nullptr;
    unsigned nLine = 0;
    libvlc_log_get_context(pContext, &strModule, &strFile, &nLine);

    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    const int nLength = std::vsnprintf(buffer, sizeof buffer, strFormat, copy);
    va_end(copy);
    if (nLength < 0)
        return;
    std::string strText;
    if (static_cast<std::size_t>(nLength) < sizeof buffer) {
        strText.assign(buffer, static_cast<std::size_t>(nLength));
    } else {
        std::vector<char> large(static_cast<std::size_t>(nLength) + 1);
        std::vsnprintf(large.data(), large.size(), strFormat, args);
        strText.assign(large.data(), static_cast<std::size_t>(nLength));
    }

    std::string strLine = "VLC ";
    strLine += strModule != nullptr ? strModule : "engine";
    strLine += ' ';
    strLine += LevelName(nLevel);
    strLine += ": ";
    strLine += strText;
    strLine += '\n';
    WriteDebugOutput(strLine);
}

void DropEngineLog(void*, int, const libvlc_log_t*, const char*, va_list) {}

} // namespace

void SilenceEngineLog(libvlc_instance_t* pInstance)
{
    if (pInstance != nullptr)
        libvlc_log_set(pInstance, DropEngineLog, nullptr);
}

void RouteEngineLogToDebugOutput(libvlc_instance_t* pInstance)
{
    if (pInstance != nullptr)
        libvlc_log_set(pInstance, WriteEngineLog, nullptr);
}
