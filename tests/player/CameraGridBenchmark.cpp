// The benchmark of the cameras side by side with many cameras, run by
// tools/bench_grid_cameras.sh (disabled in the test suite): an event of
// QVV_BENCH_CAMERAS cameras (each the recording QVV_BENCH_CLIP) is shown and
// played until every camera shown showed its picture, and the threads and
// resident memory the grid added are printed, with how many cameras were
// shown, and the longest the UI thread went without handling its events
// while they opened. The script runs it for 16 and for 100 cameras, each in a process
// of its own, and prints the ratio.

#include "PlayerTestSupport.h"
#include "UiStallMeter.h"

#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace qvvtest;

namespace {

// A figure of /proc/self/status ("Threads", "VmRSS" in KiB, "VmHWM").
long StatusFigure(const std::string& strName)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    while (std::getline(status, strLine))
        if (strLine.rfind(strName + ":", 0) == 0)
            return std::atol(strLine.c_str() + strName.size() + 1);
    return -1;
}

TEST(CameraGridBenchmark, DISABLED_ThreadsAndMemoryOfTheCamerasShown)
{
    const char* szClip = std::getenv("QVV_BENCH_CLIP");
    ASSERT_NE(szClip, nullptr) << "run through tools/bench_grid_cameras.sh";
    const char* szCameras = std::getenv("QVV_BENCH_CAMERAS");
    const int nCameras = szCameras != nullptr ? std::max(2, std::atoi(szCameras)) : 100;
    std::vector<CCameraGridView::Camera> arrCameras;
    for (int i = 0; i < nCameras; ++i)
        arrCameras.push_back({QStringLiteral("cam%1").arg(i, 3, 10, QLatin1Char('0')), szClip});
    QSettings().remove(QStringLiteral("CamerasShown"));

    CCameraGridView grid;
    grid.setGeometry(0, 0, 1280, 720);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(500);
    const long nThreadsBefore = StatusFigure("Threads");
    const long nResidentBefore = StatusFigure("VmRSS");
    long nThreadsMost = nThreadsBefore;

    QElapsedTimer timer;
    timer.start();
    UiStallMeter stall;
    grid.ShowCameras(QStringLiteral("Bench event"), arrCameras);
    const auto allShown = [&] {
        for (int i = 0; i < grid.CameraCount(); ++i)
            if (!grid.Tile(i)->IsFailed() && !grid.Tile(i)->HasShownMedia())
                return false;
        return true;
    };
    while (!allShown() && timer.elapsed() < 120000) {
        QTest::qWait(100);
        nThreadsMost = std::max(nThreadsMost, StatusFigure("Threads"));
    }
    const double fShownAfter = timer.elapsed() / 1000.0;
    const qint64 nStallMs = stall.LongestMs();
    const bool bAllShown = allShown();
    // Three seconds of playing all of them.
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(100);
        nThreadsMost = std::max(nThreadsMost, StatusFigure("Threads"));
    }
    const long nThreads = StatusFigure("Threads");
    const long nResident = StatusFigure("VmRSS");
    int nFailed = 0;
    for (int i = 0; i < grid.CameraCount(); ++i)
        nFailed += grid.Tile(i)->IsFailed() ? 1 : 0;
    std::printf("cameras: %d present, %d shown, %d of them failed; every picture shown after %.1f s%s\n",
                nCameras, grid.CameraCount(), nFailed, fShownAfter, bAllShown ? "" : " (not all: gave up)");
    std::printf("longest UI stall while they opened: %lld ms\n", static_cast<long long>(nStallMs));
    std::printf("threads: %ld before, %ld playing (at most %ld): %+ld\n", nThreadsBefore, nThreads,
                nThreadsMost, nThreads - nThreadsBefore);
    std::printf(
        "resident memory: %.1f MiB before, %.1f MiB playing (peak of the process %.1f MiB): %+.1f MiB\n",
        nResidentBefore / 1024.0, nResident / 1024.0, StatusFigure("VmHWM") / 1024.0,
        (nResident - nResidentBefore) / 1024.0);
    grid.CloseCameras();
}

} // namespace
