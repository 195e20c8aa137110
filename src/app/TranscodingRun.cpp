#include "app/TranscodingRun.h"

#include "engine/DebugOutput.h"
#include "engine/vlc_transcode.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The progress line, rewritten in place: how much of the recording is done.
void ShowProgress(float fPosition)
{
    const int nPercent = std::clamp(static_cast<int>(std::lround(fPosition * 100.0f)), 0, 100);
    std::fprintf(stderr, "\rqvvplayer: transcoding %3d%%", nPercent);
    std::fflush(stderr);
}

// The run that a termination signal stops, and the signal that came.
std::atomic<VlcTranscode*> g_pRunning{nullptr};
std::atomic<int> g_nSignal{0};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void StopOnSignal(int nSignal)
{
    g_nSignal = nSignal;
    if (VlcTranscode* pTranscode = g_pRunning.load())
        pTranscode->RequestStop();
}

// Ctrl+C, kill and a closed terminal stop the transcode, which then removes
// its work file; the program's own end follows. Restores the previous
// handling when the run is over.
class CStopSignals {
  public:
    explicit CStopSignals(VlcTranscode& transcode)
    {
        g_nSignal = 0;
        g_pRunning = &transcode;
        struct sigaction action {};
        action.sa_handler = StopOnSignal;
        ::sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &action, &m_arrPrevious[i]);
    }
    ~CStopSignals()
    {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &m_arrPrevious[i], nullptr);
        g_pRunning = nullptr;
    }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

  private:
    struct sigaction m_arrPrevious[std::size(kStopSignals)]{};
};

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
    {
        const CStopSignals stopSignals(transcode);
        transcode.OverlayDVBS(line.strSource, line.strDestination);
        transcode.ReleaseInstance();
    }

    const bool bWritten = transcode.GetOutcome() == VlcTranscode::Outcome::EndReached;
    if (bShowProgress && bWritten) {
        ShowProgress(1.0f);
        std::fprintf(stderr, "\nqvvplayer: wrote %s\n", transcode.OutputPath().c_str());
    } else if (bProgressShown) {
        std::fputc('\n', stderr);
    }
    if (bWritten)
        return kTranscodeOk;
    std::string strWhy = transcode.ErrorText();
    if (transcode.GetOutcome() == VlcTranscode::Outcome::Interrupted && g_nSignal != 0) {
        if (const char* strSignal = ::sigabbrev_np(g_nSignal))
            strWhy += std::string(" (SIG") + strSignal + ")";
    }
    WriteDebugOutput("qvvplayer: nothing transcoded: " + strWhy + "\n");
    return kTranscodeFailed;
}
