// The snapshot worker: when it reports, what, and what happens to a record
// nobody receives.

#include "SnapshotTestSupport.h"

#include "snapshots/SnapFileHandler.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using qvvtest::TempFolder;

namespace {

struct Received {
    std::vector<int> arrMessages;
    std::vector<std::unique_ptr<CSnapShot>> arrSnapshots;
};

std::unique_ptr<qvvtest::EventSink> MakeSink(Received& received)
{
    auto pSink = std::make_unique<qvvtest::EventSink>();
    pSink->onEvent = [&received](QEvent* pEvent) {
        auto* pSnapshotEvent = dynamic_cast<CSnapshotEvent*>(pEvent);
        ASSERT_NE(pSnapshotEvent, nullptr);
        received.arrMessages.push_back(pSnapshotEvent->Message());
        received.arrSnapshots.push_back(pSnapshotEvent->TakeSnapshot());
    };
    return pSink;
}

} // namespace

TEST(SnapFileHandler, AFinishedFileIsReportedReadyAtOnce)
{
    TempFolder folder;
    const QString strPath = qvvtest::WritePng(folder, "qvvs0.png", 32, 24);
    Received received;
    auto pSink = MakeSink(received);
    const auto start = std::chrono::steady_clock::now();
    SnapFileHandler::Start(std::make_unique<CSnapShot>(strPath, QStringLiteral("v.mp4"), 1500),
                           CSnapshotMailbox::Create(pSink.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.arrMessages.empty(); }, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(received.arrMessages, std::vector<int>{WM_SNAPSHOT_READY});
    EXPECT_EQ(received.arrSnapshots[0]->GetPath(), strPath);
    EXPECT_EQ(received.arrSnapshots[0]->m_strSourceName, QStringLiteral("v.mp4"));
    EXPECT_EQ(received.arrSnapshots[0]->m_nMediaTime, 1500);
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
    auto pSink = MakeSink(received);
    SnapFileHandler::Start(std::make_unique<CSnapShot>(QString::fromStdString(strPath)),
                           CSnapshotMailbox::Create(pSink.get()), 100, 100ms);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !received.arrMessages.empty(); }, 350))
        << "a half-written file is not finished";
    folder.File("qvvs1.png", bytes.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.arrMessages.empty(); }, 5000));
    EXPECT_EQ(received.arrMessages, std::vector<int>{WM_SNAPSHOT_READY});
}

TEST(SnapFileHandler, AFileThatNeverAppearsFailsAfterTheLastLook)
{
    TempFolder folder;
    Received received;
    auto pSink = MakeSink(received);
    const auto start = std::chrono::steady_clock::now();
    SnapFileHandler::Start(std::make_unique<CSnapShot>(QString::fromStdString(folder.Path("qvvs2.png"))),
                           CSnapshotMailbox::Create(pSink.get()), 5, 50ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.arrMessages.empty(); }, 5000));
    // Five looks, four waits between them.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(received.arrMessages, std::vector<int>{WM_SNAPSHOT_FAILED});

    // Without a folder there is no path, and no wait.
    SnapFileHandler::Start(std::make_unique<CSnapShot>(QString()), CSnapshotMailbox::Create(pSink.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.arrMessages.size() == 2; }, 1000));
    EXPECT_EQ(received.arrMessages[1], WM_SNAPSHOT_FAILED);
}

TEST(SnapFileHandler, AReportForAReceiverThatIsGoneDeletesTheRecordAndItsFile)
{
    TempFolder folder;
    const QString strPath = qvvtest::WritePng(folder, "qvvs3.png", 8, 8);
    Received received;
    auto pSink = MakeSink(received);
    auto pMailbox = CSnapshotMailbox::Create(pSink.get());
    pSink.reset();
    SnapFileHandler handler(std::make_unique<CSnapShot>(strPath), pMailbox);
    handler.Run();
    EXPECT_FALSE(QFile::exists(strPath));

    // Posted but not yet delivered when the receiver goes: Qt drops the
    // event, and the event's record goes with it.
    const QString strSecond = qvvtest::WritePng(folder, "qvvs4.png", 8, 8);
    auto pOther = MakeSink(received);
    SnapFileHandler(std::make_unique<CSnapShot>(strSecond), CSnapshotMailbox::Create(pOther.get())).Run();
    pOther.reset();
    EXPECT_FALSE(QFile::exists(strSecond));
    EXPECT_TRUE(received.arrMessages.empty());
}
