// The snapshot worker: when it reports, what, in which order, on how many
// threads, and what happens to a record nobody receives.

#include "SnapshotTestSupport.h"

#include "snapshots/SnapFileHandler.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
using qvvtest::TempFolder;

namespace {

using Outcome = CSnapshotReport::Outcome;
constexpr Outcome kReady = Outcome::Ready;
constexpr Outcome kFailed = Outcome::Failed;

// What the receiver got, on the test's (the UI) thread.
struct Received {
    std::vector<Outcome> arrMessages;
    std::vector<std::unique_ptr<CSnapShot>> arrSnapshots;
    std::vector<std::thread::id> arrThreads;
};

// The receiver: any object of this (the UI) thread.
std::unique_ptr<QObject> MakeSink()
{
    return std::make_unique<QObject>();
}

// The receiving slot: takes each report's record.
auto Collect(Received& received)
{
    return [&received](const CSnapshotReport& report) {
        received.arrMessages.push_back(report.GetOutcome());
        received.arrSnapshots.push_back(report.TakeSnapshot());
        received.arrThreads.push_back(std::this_thread::get_id());
    };
}

std::size_t ThreadCount()
{
    std::size_t nThreads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++nThreads;
    return nThreads;
}

} // namespace

TEST(SnapFileHandler, AFinishedFileIsReportedReadyAtOnce)
{
    TempFolder folder;
    const QString strPath = qvvtest::WritePng(folder, "qvvs0.png", 32, 24);
    Received received;
    auto pSink = MakeSink();
    SnapFileHandler worker(pSink.get(), Collect(received));
    const auto start = std::chrono::steady_clock::now();
    worker.Begin(std::make_unique<CSnapShot>(qvvtest::Request(strPath, QStringLiteral("v.mp4"), 1500)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.arrMessages.empty(); }, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(received.arrMessages, std::vector<Outcome>{kReady});
    EXPECT_EQ(received.arrSnapshots[0]->GetPath(), strPath);
    EXPECT_EQ(received.arrSnapshots[0]->SourceName(), QStringLiteral("v.mp4"));
    EXPECT_EQ(received.arrSnapshots[0]->MediaTime(), 1500);
    EXPECT_EQ(received.arrThreads, std::vector<std::thread::id>{std::this_thread::get_id()})
        << "reports arrive on the receiver's thread";
}

TEST(SnapFileHandler, AFileCompletedLaterIsReportedAtTheNextLook)
{
    TempFolder folder;
    const QString strFinal = qvvtest::WritePng(folder, "source.png", 32, 24);
    QFile source(strFinal);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const std::string strPath = folder.File("qvvs1.png", bytes.left(bytes.size() / 2).toStdString());
    Received received;
    auto pSink = MakeSink();
    SnapFileHandler worker(pSink.get(), Collect(received), 5s, 50ms);
    worker.Begin(std::make_unique<CSnapShot>(QString::fromStdString(strPath)));
    EXPECT_FALSE(QTest::qWaitFor([&] { return !received.arrMessages.empty(); }, 350))
        << "a half-written file is not finished";
    folder.File("qvvs1.png", bytes.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.arrMessages.empty(); }, 5000));
    EXPECT_EQ(received.arrMessages, std::vector<Outcome>{kReady});
}

// The engine's call tells at once when it could not take the picture; a
// file it promised but never wrote fails once the bounded wait is over.
TEST(SnapFileHandler, FailuresAreKnownAtOnceOrAfterABoundedWait)
{
    TempFolder folder;
    Received received;
    auto pSink = MakeSink();
    SnapFileHandler worker(pSink.get(), Collect(received), 300ms, 50ms);

    // Posted before the call returns: nothing waits for them.
    const QString strRefused = QString::fromStdString(folder.Path("qvvs2.png"));
    worker.Begin(std::make_unique<CSnapShot>(strRefused), false);
    // Without a folder there is no path: no wait either.
    worker.Begin(std::make_unique<CSnapShot>(QString()), true);
    QCoreApplication::sendPostedEvents(pSink.get());
    EXPECT_EQ(received.arrMessages, (std::vector<Outcome>{kFailed, kFailed}));
    ASSERT_FALSE(received.arrSnapshots.empty());
    EXPECT_EQ(received.arrSnapshots[0]->GetPath(), strRefused);

    const auto start = std::chrono::steady_clock::now();
    worker.Begin(std::make_unique<CSnapShot>(QString::fromStdString(folder.Path("qvvs3.png"))), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.arrMessages.size() == 3; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(received.arrMessages[2], kFailed);
    EXPECT_EQ(SnapFileHandler::kWait, 2s);
}

// A hundred quick presses on a video the engine cannot take: no thread per
// snapshot, each snapshot reported exactly once, in the order taken.
TEST(SnapFileHandler, ManySnapshotsShareOneThreadAndArriveInOrderOnce)
{
    TempFolder folder;
    Received received;
    auto pSink = MakeSink();
    const std::size_t nThreadsBefore = ThreadCount();
    SnapFileHandler worker(pSink.get(), Collect(received), 200ms, 20ms);
    std::vector<QString> arrPaths;
    for (int i = 0; i < 100; ++i) {
        const bool bFile = i % 10 == 0;
        arrPaths.push_back(bFile ? qvvtest::WritePng(folder, "qvvs" + std::to_string(i) + ".png", 8, 8)
                                 : QString::fromStdString(folder.Path("qvvs" + std::to_string(i) + ".png")));
        worker.Begin(std::make_unique<CSnapShot>(arrPaths.back(), QString(), i), bFile || i % 3 != 0);
        EXPECT_LE(ThreadCount(), nThreadsBefore + 1) << i;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.arrMessages.size() == 100; }, 30000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return received.arrMessages.size() > 100; }, 100)) << "each once";
    ASSERT_EQ(received.arrMessages.size(), 100u);
    // The refused ones come first, as they are known at once; the rest in order.
    std::vector<std::int64_t> arrRefused, arrChecked;
    for (std::size_t i = 0; i < received.arrSnapshots.size(); ++i) {
        const std::int64_t n = received.arrSnapshots[i]->MediaTime();
        const bool bFile = n % 10 == 0;
        EXPECT_EQ(received.arrMessages[i], bFile ? kReady : kFailed) << n;
        (bFile || n % 3 != 0 ? arrChecked : arrRefused).push_back(n);
    }
    EXPECT_TRUE(std::is_sorted(arrRefused.begin(), arrRefused.end()));
    EXPECT_TRUE(std::is_sorted(arrChecked.begin(), arrChecked.end()));
    EXPECT_EQ(arrRefused.size() + arrChecked.size(), 100u);
}

TEST(SnapFileHandler, AReportForAReceiverThatIsGoneDeletesTheRecordAndItsFile)
{
    TempFolder folder;
    const QString strPath = qvvtest::WritePng(folder, "qvvs3.png", 8, 8);
    Received received;
    auto pSink = MakeSink();
    {
        SnapFileHandler worker(pSink.get(), Collect(received));
        pSink.reset();
        worker.Begin(std::make_unique<CSnapShot>(strPath));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(strPath); }, 5000));
    }

    // Posted but not yet delivered when the receiver goes: Qt drops the
    // event, and the event's record goes with it.
    const QString strSecond = qvvtest::WritePng(folder, "qvvs4.png", 8, 8);
    auto pOther = MakeSink();
    {
        SnapFileHandler worker(pOther.get(), Collect(received));
        worker.Begin(std::make_unique<CSnapShot>(strSecond));
        std::this_thread::sleep_for(300ms); // posted, not delivered: no event loop runs
    }
    pOther.reset();
    EXPECT_FALSE(QFile::exists(strSecond));

    // Still waited for when the worker goes: dropped with its file.
    const std::string strLate = folder.File("qvvs5.png", "not yet a picture");
    auto pThird = MakeSink();
    {
        SnapFileHandler worker(pThird.get(), Collect(received), 10s, 50ms);
        worker.Begin(std::make_unique<CSnapShot>(QString::fromStdString(strLate)));
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(std::filesystem::exists(strLate));
    EXPECT_TRUE(received.arrMessages.empty());
}
