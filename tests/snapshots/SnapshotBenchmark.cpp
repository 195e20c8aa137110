// The snapshot benchmark run by tools/bench_snapshot.sh (disabled in the test
// suite): 20 snapshots of a playing recording one after another, each timed
// from the snapshot command to its viewer drawn on the "Snapshots" page,
// beside the engine's own part of it (writing the file); and the resident
// memory before and after, beside what the reduced pictures take and what
// full pictures kept per snapshot would take.

#include "SnapshotTestSupport.h"

#include "engine/VLCClient.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapFileHandler.h"
#include "snapshots/SnapshotFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

std::atomic<int> g_nBenchPlaying{0};

long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long nPages = 0, nResident = 0;
    statm >> nPages >> nResident;
    return nResident * ::sysconf(_SC_PAGESIZE);
}

double Median(std::vector<double> arrValues)
{
    std::sort(arrValues.begin(), arrValues.end());
    const std::size_t n = arrValues.size();
    return n % 2 ? arrValues[n / 2] : (arrValues[n / 2 - 1] + arrValues[n / 2]) / 2;
}

} // namespace

TEST(SnapshotBenchmark, DISABLED_TwentySnapshotsOfA720pRecording)
{
    const char* szClip = std::getenv("QVV_BENCH_CLIP");
    ASSERT_NE(szClip, nullptr) << "run through tools/bench_snapshot.sh";
    const int nCount = 20;
    QWidget video;
    video.setAttribute(Qt::WA_NativeWindow);
    video.resize(1280, 720);
    video.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&video));
    CThumbnailListCtrl list;
    list.resize(250, 600);
    list.show();
    qvvtest::EventSink frame;
    frame.onEvent = [&](QEvent* pEvent) {
        auto* pSnapshotEvent = static_cast<CSnapshotEvent*>(pEvent);
        if (pSnapshotEvent->Message() == WM_SNAPSHOT_READY)
            list.AddSnapshot(pSnapshotEvent->TakeSnapshot());
    };
    const auto pMailbox = CSnapshotMailbox::Create(&frame);

    std::atomic<bool> bClosing{false};
    CVLCClient client(false, bClosing, {}, {"--aout=adummy"});
    client.SetVideoWindow(static_cast<std::uint32_t>(video.winId()));
    client.SetCallbacks([](int nCode, void*) { g_nBenchPlaying += nCode == PLAYER_PLAYING; }, [](void*) {},
                        nullptr);
    client.EnableCallbacks(true);
    client.LoadMedia(szClip);
    client.Play();
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nBenchPlaying > 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.CurrentTime() > 1000; }, 10000));
    // Warm up: the first snapshot loads the engine's PNG encoder.
    client.SnapShot(SnapshotFilePath(1000).toStdString());
    QTest::qWait(200);

    // The reference: the engine alone writes as many snapshots, at the same
    // pace, and its files are removed at once.
    malloc_trim(0);
    const long nEngineBefore = ResidentBytes();
    for (int i = 0; i < nCount; ++i) {
        const QString strPath = SnapshotFilePath(2000 + i);
        client.SnapShot(strPath.toStdString());
        QFile::remove(strPath);
        QTest::qWait(150);
    }
    malloc_trim(0);
    const long nEngineGrowth = ResidentBytes() - nEngineBefore;

    const long nBeforeRaw = ResidentBytes();
    malloc_trim(0);
    const long nBefore = ResidentBytes();
    std::vector<double> arrEngine, arrTotal;
    const QString strSource = QFileInfo(QString::fromLocal8Bit(szClip)).fileName();
    for (int i = 0; i < nCount; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString strPath = SnapshotFilePath(i);
        client.SnapShot(strPath.toStdString());
        arrEngine.push_back(timer.nsecsElapsed() / 1e9);
        BeginSnapshotWork(strPath, strSource, client.CurrentTime(), pMailbox);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetViewerCount() == i + 1; }, 10000)) << i;
        // Drawn on the page: the viewer paints its picture.
        CSnapShotWnd* pViewer = list.GetViewer(i);
        pViewer->grab();
        ASSERT_FALSE(pViewer->Snapshot()->LastDrawn().isEmpty());
        arrTotal.push_back(timer.nsecsElapsed() / 1e9);
        QTest::qWait(100);
    }
    const long nAfter = ResidentBytes();
    // What is live, without what the allocator keeps cached after frees
    // (the engine's decoding churns through it while it plays).
    malloc_trim(0);
    const long nAfterLive = ResidentBytes();
    const QSize reduced = list.GetViewer(0)->Snapshot()->FitRect(QRect(0, 0, 180, 85)).size();
    const long nReduced = static_cast<long>(nCount) * reduced.width() * reduced.height() * 4;
    const QSize full = list.GetViewer(0)->Snapshot()->PictureSize();
    const long nFull = static_cast<long>(nCount) * full.width() * full.height() * 4;
    const double fEngine = Median(arrEngine);
    const double fTotal = Median(arrTotal);
    std::printf("snapshots: %d of %dx%d\n", nCount, full.width(), full.height());
    std::printf("median engine write: %.3f s\n", fEngine);
    std::printf(
        "median command to viewer drawn: %.3f s (ratio to the engine's write %.2f; target <= 0.5 s: %s)\n",
        fTotal, fTotal / fEngine, fTotal <= 0.5 ? "met" : "missed");
    std::printf(
        "resident memory as the system reports it: before %.1f MiB, after %.1f MiB, growth %.2f MiB\n",
        nBeforeRaw / 1048576.0, nAfter / 1048576.0, (nAfter - nBeforeRaw) / 1048576.0);
    std::printf("resident memory with freed memory returned (malloc_trim): before %.1f MiB, after %.1f MiB, "
                "growth %.2f MiB\n",
                nBefore / 1048576.0, nAfterLive / 1048576.0, (nAfterLive - nBefore) / 1048576.0);
    std::printf("the engine alone writing as many snapshots: growth %.2f MiB\n", nEngineGrowth / 1048576.0);
    const long nOwnGrowth = nAfterLive - nBefore - std::max(0L, nEngineGrowth);
    std::printf("growth beyond the engine's own: %.2f MiB\n", nOwnGrowth / 1048576.0);
    std::printf("allowed growth: reduced pictures %.2f MiB + 1 MiB = %.2f MiB (%s); full pictures would be "
                "%.2f MiB\n",
                nReduced / 1048576.0, (nReduced + 1048576) / 1048576.0,
                nOwnGrowth <= nReduced + 1048576 ? "met" : "missed", nFull / 1048576.0);
}
