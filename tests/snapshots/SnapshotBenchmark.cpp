// The snapshot benchmark run by tools/bench_snapshot.sh (disabled in the test
// suite): many snapshots of a playing recording one after another (300 by
// default), each timed from the snapshot command to its viewer drawn on the
// "Snapshots" page, beside the engine's own part of it (writing the file);
// and the resident memory before and after as the system reports it, beside
// what the reduced pictures take and what full pictures kept per snapshot
// would take. The same again with S held down on the player view: a key
// press, then the keyboard's auto-repeat, whatever became of each snapshot.

#include "SnapshotTestSupport.h"

#include "engine/VLCClient.h"
#include "library/CPlayItem.h"
#include "player/CQVVPlayerView.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapFileHandler.h"
#include "snapshots/SnapshotFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/qtestkeyboard.h>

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

// What the C library's allocator holds: in use by the program, free but
// kept in its heaps, and mapped on its own for large blocks (summed over
// every thread's heap).
struct HeapFigures {
    double fInUse = 0, fFree = 0, fMapped = 0;
};

HeapFigures Heap()
{
    const struct mallinfo2 info = ::mallinfo2();
    return {info.uordblks / 1048576.0, info.fordblks / 1048576.0, info.hblkhd / 1048576.0};
}

int ThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    while (std::getline(status, strLine))
        if (strLine.rfind("Threads:", 0) == 0)
            return std::atoi(strLine.c_str() + 8);
    return -1;
}

double Median(std::vector<double> arrValues)
{
    std::sort(arrValues.begin(), arrValues.end());
    const std::size_t n = arrValues.size();
    return n % 2 ? arrValues[n / 2] : (arrValues[n / 2 - 1] + arrValues[n / 2]) / 2;
}

} // namespace

TEST(SnapshotBenchmark, DISABLED_SnapshotsOfAPlayingRecording)
{
    const char* szClip = std::getenv("QVV_BENCH_CLIP");
    ASSERT_NE(szClip, nullptr) << "run through tools/bench_snapshot.sh";
    const char* szCount = std::getenv("QVV_BENCH_COUNT");
    const int nCount = szCount != nullptr ? std::max(1, std::atoi(szCount)) : 300;
    QWidget video;
    video.setAttribute(Qt::WA_NativeWindow);
    video.resize(640, 480);
    video.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&video));
    CThumbnailListCtrl list;
    list.resize(250, 600);
    list.show();
    int nFailed = 0;
    SnapFileHandler worker(&list, [&](const CSnapshotReport& report) {
        if (report.GetOutcome() == CSnapshotReport::Outcome::Ready)
            list.AddSnapshot(report.TakeSnapshot());
        else
            ++nFailed;
    });

    std::atomic<bool> bClosing{false};
    CVLCClient client(false, bClosing, {}, {"--aout=adummy"});
    client.SetVideoWindow(static_cast<std::uint32_t>(video.winId()));
    client.SetCallbacks([](int nCode, void*) { g_nBenchPlaying += nCode == PLAYER_PLAYING; }, [](void*) {},
                        nullptr);
    client.LoadMedia(szClip);
    client.Play();
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nBenchPlaying > 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.CurrentTime() > 1000; }, 10000));
    // Warm up: the first snapshot loads the engine's PNG encoder.
    client.SnapShot(SnapshotFilePath(100000).toStdString());
    QTest::qWait(200);

    // The reference: the engine alone writes snapshots at the same pace (20,
    // or QVV_BENCH_ENGINE_COUNT), and its files are removed at once.
    const char* szEngineCount = std::getenv("QVV_BENCH_ENGINE_COUNT");
    const int nEngineCount = szEngineCount != nullptr ? std::max(1, std::atoi(szEngineCount)) : 20;
    const long nEngineBefore = ResidentBytes();
    for (int i = 0; i < nEngineCount; ++i) {
        const QString strPath = SnapshotFilePath(200000 + i);
        client.SnapShot(strPath.toStdString());
        QFile::remove(strPath);
        QTest::qWait(100);
    }
    const long nEngineGrowth = ResidentBytes() - nEngineBefore;

    const int nThreadsBefore = ThreadCount();
    int nThreadsMost = nThreadsBefore;
    const long nBefore = ResidentBytes();
    const HeapFigures heapBefore = Heap();
    std::vector<std::pair<int, double>> arrResident;
    std::vector<double> arrEngine, arrTotal;
    const QString strSource = QFileInfo(QString::fromLocal8Bit(szClip)).fileName();
    for (int i = 0; i < nCount; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString strPath = SnapshotFilePath(i);
        const bool bTaken = client.SnapShot(strPath.toStdString());
        arrEngine.push_back(timer.nsecsElapsed() / 1e9);
        worker.Begin(std::make_unique<CSnapShot>(qvvtest::Request(strPath, strSource, client.CurrentTime())),
                     bTaken);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetViewerCount() + nFailed == i + 1; }, 10000)) << i;
        nThreadsMost = std::max(nThreadsMost, ThreadCount());
        if (list.GetViewerCount() > 0) {
            // Drawn on the page: the viewer paints its picture.
            CSnapShotWnd* pViewer = list.GetViewer(list.GetViewerCount() - 1);
            pViewer->grab();
        }
        arrTotal.push_back(timer.nsecsElapsed() / 1e9);
        QTest::qWait(50);
        if ((i + 1) % 50 == 0)
            arrResident.emplace_back(i + 1, (ResidentBytes() - nBefore) / 1048576.0);
    }
    const long nAfter = ResidentBytes();
    const HeapFigures heapAfter = Heap();
    ASSERT_GT(list.GetViewerCount(), 0);
    const QSize reduced = list.GetViewer(0)->Snapshot()->FitRect(QRect(0, 0, 180, 85)).size();
    const long nReduced = static_cast<long>(nCount) * reduced.width() * reduced.height() * 4;
    const QSize full = list.GetViewer(0)->Snapshot()->PictureSize();
    const long nFull = static_cast<long>(nCount) * full.width() * full.height() * 4;
    const long nAllowed = nReduced + 10L * 1024 * 1024;
    const double fEngine = Median(arrEngine);
    const double fTotal = Median(arrTotal);
    std::printf("snapshots: %d of %dx%d, %d failed\n", nCount, full.width(), full.height(), nFailed);
    std::printf("median engine write: %.3f s\n", fEngine);
    std::printf(
        "median command to viewer drawn: %.3f s (ratio to the engine's write %.2f; target <= 0.5 s: %s)\n",
        fTotal, fTotal / fEngine, fTotal <= 0.5 ? "met" : "missed");
    std::printf("threads: %d before, at most %d while taking them\n", nThreadsBefore, nThreadsMost);
    std::printf("the engine alone writing %d snapshots: growth %.2f MiB\n", nEngineCount,
                nEngineGrowth / 1048576.0);
    std::printf(
        "resident memory as the system reports it: before %.1f MiB, after %.1f MiB, growth %.2f MiB\n",
        nBefore / 1048576.0, nAfter / 1048576.0, (nAfter - nBefore) / 1048576.0);
    std::printf("resident growth after");
    for (const auto& [nTaken, fGrowth] : arrResident)
        std::printf(" %d: %.1f MiB;", nTaken, fGrowth);
    std::printf("\n");
    std::printf("the allocator's heaps, before and after: in use %.1f / %.1f MiB, free in the heaps %.1f / "
                "%.1f MiB, mapped blocks %.1f / %.1f MiB\n",
                heapBefore.fInUse, heapAfter.fInUse, heapBefore.fFree, heapAfter.fFree, heapBefore.fMapped,
                heapAfter.fMapped);
    std::printf(
        "allowed growth: %d reduced pictures %.2f MiB + 10 MiB = %.2f MiB (%s); full pictures would be "
        "%.2f MiB\n",
        nCount, nReduced / 1048576.0, nAllowed / 1048576.0, nAfter - nBefore <= nAllowed ? "met" : "missed",
        nFull / 1048576.0);
}

TEST(SnapshotBenchmark, DISABLED_SnapshotsWithTheKeyHeldDown)
{
    const char* szClip = std::getenv("QVV_BENCH_CLIP");
    ASSERT_NE(szClip, nullptr) << "run through tools/bench_snapshot.sh";
    const char* szCount = std::getenv("QVV_BENCH_COUNT");
    const int nCount = szCount != nullptr ? std::max(1, std::atoi(szCount)) : 300;
    // The keyboard's auto-repeat (the X server's is 25 a second).
    const char* szRepeat = std::getenv("QVV_BENCH_REPEAT_MS");
    const int nRepeatMs = szRepeat != nullptr ? std::max(1, std::atoi(szRepeat)) : 40;

    std::atomic<bool> bClosing{false};
    CQVVPlayerView view(nullptr, {"--aout=adummy"}, false, &bClosing);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    CThumbnailListCtrl list;
    list.resize(250, 600);
    list.move(820, 0);
    list.show();
    QObject::connect(&view, &CQVVPlayerView::SnapshotTaken, &list, &CThumbnailListCtrl::BeginSnapshot);
    // A snapshot that fails says so in a message box: it is closed and
    // counted, and the key goes on.
    int nFailureBoxes = 0;
    QTimer closer;
    closer.setInterval(100);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++nFailureBoxes;
            pBox->close();
        }
    });
    closer.start();
    view.OnUpdate(CPlayItem::FromFile(szClip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Playback().IsStarted(); }, 10000));
    QTest::qWait(1000);
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Warm up: the first snapshot loads the engine's PNG encoder.
    QTest::keyClick(&view, Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetViewerCount() == 1; }, 10000));
    list.GetViewer(0)->grab();
    QTest::qWait(500);

    const int nThreadsBefore = ThreadCount();
    int nThreadsMost = nThreadsBefore;
    const long nBefore = ResidentBytes();
    const HeapFigures heapBefore = Heap();
    std::vector<std::pair<int, double>> arrResident;
    // The most the memory grew while the key was down, looked at after
    // every repeat.
    long nMostHeld = 0;
    QElapsedTimer held;
    held.start();
    for (int i = 0; i < nCount; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The first press, then its repeats, each taken as the key gives it.
        QTest::simulateEvent(&view, true, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"), i > 0);
        QTest::qWait(static_cast<int>(std::max<qint64>(0, nRepeatMs - timer.elapsed())));
        nThreadsMost = std::max(nThreadsMost, ThreadCount());
        nMostHeld = std::max(nMostHeld, ResidentBytes() - nBefore);
        if ((i + 1) % 50 == 0)
            arrResident.emplace_back(i + 1, (ResidentBytes() - nBefore) / 1048576.0);
    }
    QTest::simulateEvent(&view, false, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"), false);
    const double fHeld = held.elapsed() / 1000.0;
    // Let go: every snapshot arrives, and each viewer is drawn once, as
    // scrolling through the page draws them.
    const bool bAllArrived = QTest::qWaitFor([&] { return list.GetViewerCount() == nCount + 1; }, 60000);
    for (int i = 0; i < list.GetViewerCount(); ++i)
        list.GetViewer(i)->grab();
    QTest::qWait(500);
    const long nAfter = ResidentBytes();
    const HeapFigures heapAfter = Heap();
    ASSERT_GT(list.GetViewerCount(), 0);
    const QSize reduced = list.GetViewer(0)->Snapshot()->FitRect(QRect(0, 0, 180, 85)).size();
    const long nReduced = static_cast<long>(nCount) * reduced.width() * reduced.height() * 4;
    const QSize full = list.GetViewer(0)->Snapshot()->PictureSize();
    const long nAllowed = nReduced + 10L * 1024 * 1024;
    std::printf("snapshots: %d of %dx%d with S held down for %.1f s (auto-repeat every %d ms), %d viewers%s, "
                "%d failure messages\n",
                nCount, full.width(), full.height(), fHeld, nRepeatMs, list.GetViewerCount() - 1,
                bAllArrived ? "" : " (not all arrived)", nFailureBoxes);
    std::printf("threads: %d before, at most %d while taking them\n", nThreadsBefore, nThreadsMost);
    std::printf(
        "resident memory as the system reports it: before %.1f MiB, after %.1f MiB, growth %.2f MiB\n",
        nBefore / 1048576.0, nAfter / 1048576.0, (nAfter - nBefore) / 1048576.0);
    std::printf("resident growth after");
    for (const auto& [nTaken, fGrowth] : arrResident)
        std::printf(" %d: %.1f MiB;", nTaken, fGrowth);
    std::printf("\n");
    std::printf("the allocator's heaps, before and after: in use %.1f / %.1f MiB, free in the heaps %.1f / "
                "%.1f MiB, mapped blocks %.1f / %.1f MiB\n",
                heapBefore.fInUse, heapAfter.fInUse, heapBefore.fFree, heapAfter.fFree, heapBefore.fMapped,
                heapAfter.fMapped);
    std::printf("most growth while the key was down: %.2f MiB\n", nMostHeld / 1048576.0);
    std::printf(
        "allowed growth: %d reduced pictures %.2f MiB + 10 MiB = %.2f MiB (after: %s; while the key was "
        "down: %s)\n",
        nCount, nReduced / 1048576.0, nAllowed / 1048576.0, nAfter - nBefore <= nAllowed ? "met" : "missed",
        nMostHeld <= nAllowed ? "met" : "missed");
}
