#include "app/TranscodingRun.h"

#include "engine/DebugOutput.h"
#include "engine/vlc_transcode.h"

#include <filesystem>
#include <system_error>

namespace {

bool IsNonEmptyFile(const std::string& strPath)
{
    std::error_code error;
    const std::uintmax_t nSize = std::filesystem::file_size(strPath, error);
    return !error && nSize > 0;
}

} // namespace

int RunTranscoding(const CommandLine& line)
{
    if (!line.bDestination || line.strDestination.empty()) {
        WriteDebugOutput("qvvplayer: nothing transcoded: give -destination FILE before -overlay RECORDING\n");
        return kTranscodeUsage;
    }

    VlcTranscode transcode;
    transcode.OverlayDVBS(line.strSource, line.strDestination);
    transcode.ReleaseInstance();

    const VlcTranscode::Outcome nOutcome = transcode.GetOutcome();
    if (nOutcome == VlcTranscode::Outcome::NotRun) {
        WriteDebugOutput(
            "qvvplayer: nothing transcoded: no usable destination or the engine did not start\n");
        return kTranscodeFailed;
    }
    if (nOutcome != VlcTranscode::Outcome::EndReached || !IsNonEmptyFile(transcode.OutputPath())) {
        WriteDebugOutput("qvvplayer: the transcode of " + line.strSource + " to " + transcode.OutputPath() +
                         " failed\n");
        return kTranscodeFailed;
    }
    return kTranscodeOk;
}
