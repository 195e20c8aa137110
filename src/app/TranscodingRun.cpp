#include "app/TranscodingRun.h"

#include "engine/DebugOutput.h"
#include "engine/vlc_transcode.h"

int RunTranscoding(const CommandLine& line)
{
    if (!line.bDestination || line.strDestination.empty() || line.strSource.empty()) {
        WriteDebugOutput("qvvplayer: nothing transcoded: give -destination FILE and -overlay RECORDING\n");
        return kTranscodeUsage;
    }

    VlcTranscode transcode;
    transcode.OverlayDVBS(line.strSource, line.strDestination);
    transcode.ReleaseInstance();

    if (transcode.GetOutcome() == VlcTranscode::Outcome::EndReached)
        return kTranscodeOk;
    WriteDebugOutput("qvvplayer: nothing transcoded: " + transcode.ErrorText() + "\n");
    return kTranscodeFailed;
}
