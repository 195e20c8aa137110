// Examining the picture, measured side by side in one run:
//  - the pan of a dragged 1920 x 1080 paused frame zoomed 8 times: redraws
//    of the frame per second, by nearest pixel and smoothly, beside the
//    redraws of the same frame fitted (target >= 30 at 8x);
//  - the processor time of playing RECORDING zoomed 4 times and adjusted
//    against playing it plainly, in the same window, alternating (target
//    <= 1.1 x plain), and adjusted alone (target <= 1.1 x plain, also with
//    the X server's processor time added); beside them zoomed alone, and
//    zoomed and adjusted painted by the player instead of scaled by the X
//    server;
//    where the player draws the zoomed part itself, the time from the zoom
//    to its first picture.
//
//   bench_zoom RECORDING [SECONDS [RUNS]]   (needs a display; SECONDS of
//   playing measured per run, 10 by default, RUNS of each, 3 by default;
//   tools/bench_zoom.sh makes the recording)

#include "engine/EngineEnvironment.h"
#include "frames/CFramePicture.h"
#include "library/CPlayItem.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureView.h"
#include "picture/CPictureViewControl.h"
#include "playback/CPlayback.h"
#include "playback/CVideoLabel.h"

#include "BenchMedian.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

bool WaitFor(const std::function<bool()>& condition, int nMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > nMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The processor time of the X server that DISPLAY names (Xvfb or Xorg on
// this machine), in seconds; -1 when it cannot be read. Both ways of drawing
// hand whole pictures to the server, which copies them on screen: the
// server's share belongs to the playing as much as the program's.
double XServerCpuSeconds()
{
    const char* strDisplay = std::getenv("DISPLAY");
    if (strDisplay == nullptr || *strDisplay != ':')
        return -1.0;
    const std::string strWanted = std::string(strDisplay).substr(0, std::string(strDisplay).find('.'));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream command(entry.path() / "cmdline", std::ios::binary);
        std::string strCommand((std::istreambuf_iterator<char>(command)), std::istreambuf_iterator<char>());
        std::vector<std::string> arrArguments;
        for (std::size_t nStart = 0; nStart < strCommand.size();) {
            const std::size_t nEnd = strCommand.find('\0', nStart);
            arrArguments.push_back(strCommand.substr(nStart, nEnd - nStart));
            nStart = nEnd == std::string::npos ? strCommand.size() : nEnd + 1;
        }
        if (arrArguments.size() < 2)
            continue;
        const std::string strProgram = std::filesystem::path(arrArguments[0]).filename().string();
        if ((strProgram != "Xvfb" && strProgram != "Xorg") ||
            std::find(arrArguments.begin(), arrArguments.end(), strWanted) == arrArguments.end())
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string strStat((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command's closing parenthesis: state is the 3rd
        // field; utime and stime the 14th and 15th.
        std::istringstream fields(strStat.substr(strStat.rfind(')') + 2));
        std::string strField;
        unsigned long long nUser = 0, nSystem = 0;
        for (int nField = 3; fields >> strField; ++nField) {
            if (nField == 14)
                nUser = std::stoull(strField);
            if (nField == 15) {
                nSystem = std::stoull(strField);
                return double(nUser + nSystem) / double(sysconf(_SC_CLK_TCK));
            }
        }
    }
    return -1.0;
}

// Lets the event loop run for a while, blocked between events: the count
// is the playing's, not a waiting loop's.
void Idle(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A frame of noise-like detail, so that no scaling path can take a short cut.
std::shared_ptr<CFramePicture> NoiseFrame(int nWidth, int nHeight)
{
    auto pPicture = std::make_shared<CFramePicture>();
    pPicture->nFrame = 0;
    pPicture->nWidth = nWidth;
    pPicture->nHeight = nHeight;
    pPicture->arrPixels.resize(static_cast<std::size_t>(nWidth) * nHeight * 4);
    std::uint32_t nState = 12345;
    for (std::size_t i = 0; i < pPicture->arrPixels.size(); i += 4) {
        nState = nState * 1664525u + 1013904223u;
        pPicture->arrPixels[i] = static_cast<std::uint8_t>(nState >> 24);
        pPicture->arrPixels[i + 1] = static_cast<std::uint8_t>(nState >> 16);
        pPicture->arrPixels[i + 2] = static_cast<std::uint8_t>(nState >> 8);
        pPicture->arrPixels[i + 3] = 0xFF;
    }
    return pPicture;
}

// Redraws per second of the label while the view pans back and forth by a
// drag's steps, for about two seconds.
double PanRedrawsPerSecond(CFrameLabel& label, CPictureView& view)
{
    QElapsedTimer clock;
    clock.start();
    int nRedraws = 0;
    int nStep = 0;
    while (clock.elapsed() < 2000) {
        const double fDx = (nStep++ / 40) % 2 == 0 ? 9.0 : -9.0;
        view.PanBy(QPointF(fDx, fDx / 3.0));
        label.repaint();
        QApplication::processEvents();
        ++nRedraws;
    }
    QApplication::sync();
    return nRedraws * 1000.0 / double(clock.elapsed());
}

} // namespace

int main(int argc, char** argv)
{
    PointEngineAtPluginsFolder();
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_zoom RECORDING [SECONDS [RUNS]]\n");
        return 2;
    }
    const std::string strRecording = argv[1];
    const int nSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int nRuns = argc > 3 ? std::atoi(argv[3]) : 3;

    // The pan of a paused 1080p frame in a 1280 x 720 picture.
    {
        CPictureView view;
        CFrameLabel label;
        label.SetView(&view);
        label.resize(1280, 720);
        label.show();
        if (!QTest::qWaitForWindowExposed(&label))
            return 1;
        view.SetViewport(label.width(), label.height());
        label.SetPicture(NoiseFrame(1920, 1080));
        view.SetSource(1920, 1080, 1, 1);
        const double fFitted = PanRedrawsPerSecond(label, view);
        view.ZoomAtCentre(8.0);
        const double fNearest = PanRedrawsPerSecond(label, view);
        view.SetSmooth(true);
        const double fSmooth = PanRedrawsPerSecond(label, view);
        std::printf("pan of a 1920x1080 paused frame in a 1280x720 picture, redraws per second:\n");
        std::printf("  fitted (no pan possible, the redraw alone): %.0f\n", fFitted);
        std::printf("  zoomed 8x, nearest pixel: %.0f  (target >= 30)\n", fNearest);
        std::printf("  zoomed 8x, smooth: %.0f\n", fSmooth);
    }

    // Playing plainly and zoomed 4x and adjusted, alternating, one engine.
    QWidget window;
    window.resize(1280, 720);
    auto* pVideo = new CVideoLabel(&window);
    auto* pLabel = new CFrameLabel(&window);
    pVideo->setGeometry(0, 0, 1280, 720);
    pLabel->setGeometry(0, 0, 1280, 720);
    pLabel->hide();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    CPlayback::Options options;
    options.arrEngineArguments = {"--aout=dummy"};
    auto pPlayback = std::make_unique<CPlayback>(*pVideo, *pLabel, options);
    pPlayback->LeaveInputToWindow();
    CPlayItem item;
    item.strPath = strRecording;

    // Plain, zoomed 4x and adjusted (the target), and zoomed alone and
    // adjusted alone to tell the two costs apart; the order turns each round
    // so a busy spell falls on all alike.
    enum Mode { Plain, Changed, ZoomedOnly, AdjustedOnly, ChangedPainted, ModeCount };
    const char* const arrNames[ModeCount] = {"plain", "zoomed 4x and adjusted", "zoomed 4x alone",
                                             "adjusted alone", "zoomed+adjusted, painted"};
    std::vector<double> arrCpu[ModeCount];
    std::vector<double> arrWithServer[ModeCount];
    std::vector<double> arrSwitchMs;
    bool bScaledOnServer = false;
    for (int nRound = 0; nRound < nRuns; ++nRound) {
        for (int i = 0; i < ModeCount; ++i) {
            const Mode mode = static_cast<Mode>((i + nRound) % ModeCount);
            pPlayback->Open(item);
            if (!WaitFor([&] {
                    return pPlayback->EngineState() == PlayerState::Playing && pPlayback->EngineTime() > 300;
                })) {
                std::fprintf(stderr, "bench_zoom: the recording did not play\n");
                return 1;
            }
            if (!WaitFor([&] { return pPlayback->View().Transform().HasPicture(); })) {
                std::fprintf(stderr, "bench_zoom: the picture's size is not known\n");
                return 1;
            }
            // Painted: the zoomed part scaled in this process and painted
            // through the window system, not scaled by the X server; what
            // the server's scaling buys.
            pLabel->UseServerScaling(mode != ChangedPainted);
            CPictureAdjust adjust;
            if (mode == Changed || mode == AdjustedOnly || mode == ChangedPainted) {
                adjust.nBrightness = 20;
                adjust.nContrast = 15;
                adjust.nGamma = 120;
                adjust.nSaturation = 10;
            }
            pPlayback->View().SetAdjust(adjust);
            pPlayback->View().Fit();
            if (mode == Changed || mode == ZoomedOnly || mode == ChangedPainted) {
                // Where the engine cannot crop, zooming hands the drawing to
                // the player: the time until its first picture is the gap
                // in the picture the switch makes.
                QElapsedTimer switchClock;
                switchClock.start();
                pPlayback->View().ZoomAtCentre(4.0);
                if (WaitFor([&] { return pLabel->ShowsPlayingPicture(); }, 5000))
                    arrSwitchMs.push_back(double(switchClock.elapsed()));
            }
            // The engine settles into its filters before the count starts.
            Idle(1000);
            if (mode == Changed)
                bScaledOnServer = pLabel->ScalesOnServer();
            const double fStart = ProcessCpuSeconds();
            const double fServerStart = XServerCpuSeconds();
            Idle(nSeconds * 1000);
            const double fCpu = ProcessCpuSeconds() - fStart;
            const double fServerEnd = XServerCpuSeconds();
            arrCpu[mode].push_back(fCpu);
            if (fServerStart >= 0.0 && fServerEnd >= 0.0)
                arrWithServer[mode].push_back(fCpu + fServerEnd - fServerStart);
            std::printf("  round %d, %s: %.2f s of processor time in %d s\n", nRound + 1, arrNames[mode],
                        fCpu, nSeconds);
            std::fflush(stdout);
            pPlayback->Stop();
            WaitFor([&] { return pPlayback->EngineState() != PlayerState::Playing; }, 5000);
        }
    }
    const double fPlain = Median(arrCpu[Plain]);
    std::printf("playing %s in a 1280x720 window, medians of %d runs of %d s each:\n", strRecording.c_str(),
                nRuns, nSeconds);
    for (int i = 0; i < ModeCount; ++i)
        std::printf("  %-24s %6.2f s of processor time, %.2f x plain\n", arrNames[i], Median(arrCpu[i]),
                    Median(arrCpu[i]) / fPlain);
    std::printf("  ratio zoomed and adjusted / plain: %.2f  (target <= 1.10)\n",
                Median(arrCpu[Changed]) / fPlain);
    std::printf("  ratio adjusted alone / plain: %.2f  (target <= 1.10)\n",
                Median(arrCpu[AdjustedOnly]) / fPlain);
    if (arrWithServer[Plain].size() == arrCpu[Plain].size() && !arrWithServer[Plain].empty()) {
        const double fPlainWithServer = Median(arrWithServer[Plain]);
        std::printf("  with the X server's processor time added:\n");
        for (int i = 0; i < ModeCount; ++i)
            std::printf("  %-24s %6.2f s, %.2f x plain\n", arrNames[i], Median(arrWithServer[i]),
                        Median(arrWithServer[i]) / fPlainWithServer);
        std::printf("  ratio adjusted alone / plain, the X server's time added: %.2f  (target <= 1.10)\n",
                    Median(arrWithServer[AdjustedOnly]) / fPlainWithServer);
    }
    std::printf("  the engine crops while playing: %s\n",
                arrSwitchMs.empty()
                    ? "yes (OpenGL output)"
                    : "no (plain X11 output, no render node: the player draws the zoomed part)");
    if (!arrSwitchMs.empty())
        std::printf("  the zoomed part scaled by the X server: %s\n", bScaledOnServer ? "yes" : "no");
    if (!arrSwitchMs.empty())
        std::printf(
            "  zooming while playing: %.0f ms (median of %zu) until the player drew its first picture\n",
            Median(arrSwitchMs), arrSwitchMs.size());
    pPlayback.reset();
    return 0;
}
