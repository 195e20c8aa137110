#include "app/TranscodingRun.h"

#include "engine/DebugOutput.h"
#include "engine/vlc_transcode.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The progress line, rewritten in place: how much of the recording is done.
void ShowProgress(float fPosition)
{
    const int nPercent = std::clamp(static_cast<int>(std::lround(fPosition * 100.0f)), 0, 100);
    std::fprintf(stderr, "\rqvvplayer: transcoding %3d%%", nPercent);
    std::fflush(stderr);
}

} // namespace

int RunTranscoding(const CommandLine& line)
{
    if (!line.bDestination || line.strDestination.empty() || line.strSource.empty()) {
        WriteDebugOutput("qvvplayer: nothing transcoded: give -destination FILE and -overlay RECORDING\n");
        return kTranscodeUsage;
    }

    // A user at a terminal sees how far the run is and which file it wrote;
    // a script sees nothing but errors. In debug mode the engine's own lines
    // take the terminal instead.
    const bool bShowProgress = !line.bDebug && ::isatty(STDERR_FILENO) == 1;
    bool bProgressShown = false;
    VlcTranscode transcode;
    transcode.SetDebug(line.bDebug);
    if (bShowProgress)
        transcode.SetProgressCallback([&bProgressShown](float fPosition) {
            ShowProgress(fPosition);
            bProgressShown = true;
        });
    transcode.OverlayDVBS(line.strSource, line.strDestination);
    transcode.ReleaseInstance();

    const bool bWritten = transcode.GetOutcome() == VlcTranscode::Outcome::EndReached;
    if (bShowProgress && bWritten) {
        ShowProgress(1.0f);
        std::fprintf(stderr, "\nqvvplayer: wrote %s\n", transcode.OutputPath().c_str());
    } else if (bProgressShown) {
        std::fputc('\n', stderr);
    }
    if (bWritten)
        return kTranscodeOk;
    WriteDebugOutput("qvvplayer: nothing transcoded: " + transcode.ErrorText() + "\n");
    return kTranscodeFailed;
}
