// The clock pane: the clock time of the frame on screen, its tooltip, the
// line Ctrl+Shift+C copies, and on the demo package the clock time of a
// numbered file that follows another.

#include "PlayerTestSupport.h"
#include "UiStallMeter.h"

#include "app/CQVVPlayerDoc.h"
#include "library/CClockTime.h"
#include "library/CRecordingClock.h"
#include "playback/CClockPane.h"
#include "player/CMainFrame.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvvtest;

namespace {

RecordingStart FromName(const char* stamp)
{
    RecordingStart start;
    start.source = RecordingStart::Source::FileName;
    start.nStartUs = CClockTime::FromStamp(stamp).value();
    return start;
}

TEST(ClockPane, ShowsTheClockTimeOfTheFrameAndCopiesOneLine)
{
    CClockPane pane;
    EXPECT_EQ(pane.text(), QString());
    EXPECT_EQ(pane.CopyLine(), QString()); // nothing loaded: nothing to copy

    pane.SetRecording(QStringLiteral("/pkg/E/BWC21_20150611154500_0002.mp4"), FromName("20150611154500"));
    pane.OnFrameShown(2484, -1, 0);
    EXPECT_EQ(pane.text(), QStringLiteral("2015-06-11 15:45:02.484"));
    EXPECT_TRUE(pane.toolTip().contains(QStringLiteral("Clock time: camera clock, from the file name")));
    EXPECT_EQ(pane.CopyLine(), QStringLiteral("2015-06-11 15:45:02.484 (camera clock, from the file name) | "
                                              "media time 00:00:02.484 | frame not available | "
                                              "BWC21_20150611154500_0002.mp4"));
    pane.OnFrameShown(3723004, 30, 120);
    EXPECT_EQ(pane.text(), QStringLiteral("2015-06-11 16:47:03.004"));
    EXPECT_TRUE(pane.CopyLine().contains(QStringLiteral(" | media time 01:02:03.004 | frame 30 of 120 | ")));

    pane.Clear();
    EXPECT_EQ(pane.text(), QString());
    pane.OnFrameShown(1000, 1, 2); // a late time of the stopped video changes nothing
    EXPECT_EQ(pane.text(), QString());
    EXPECT_EQ(pane.CopyLine(), QString());
}

TEST(ClockPane, ATypedClockTimeFindsTheMediaTimeOfTheFrameShownAtIt)
{
    CClockPane pane;
    EXPECT_FALSE(pane.MediaTimeOfClockText(QStringLiteral("2015-06-11 15:45:02.484"))); // nothing loaded
    // A second file starts where the first ended: a start with a part of a millisecond.
    RecordingStart start = FromName("20150611154500");
    start.nStartUs += 2'000'400;
    pane.SetRecording(QStringLiteral("/pkg/E/BWC21_20150611154500_0002.mp4"), start);
    for (const qint64 nFrameMs : {0LL, 40LL, 1000LL, 3723004LL}) {
        pane.OnFrameShown(nFrameMs, -1, 0);
        EXPECT_EQ(pane.MediaTimeOfClockText(pane.text()), nFrameMs) << pane.text().toStdString();
    }
    const struct {
        const char* text;
        std::optional<qint64> nMs;
    } cases[] = {
        {"2015-06-11 15:45:03.5", 1500},           // ".5" is half a second, rounded up to the ms
        {" 2015-06-11T15:45:02.000 ", 0},          // the start as shown (cut), written with a T
        {"2015-06-11 15:45:01.000", -1000},        // before the recording: the dialog says so
        {"2015-06-31 15:45:01.000", std::nullopt}, // no such day
        {"15:45:02.400", 400},                     // the time of day the status bar shows
        {"15:45:01.000", 86'399'000},              // before the start: past midnight, the next day
        {"24:00:00", std::nullopt},                // no such time of day
        {"115:45:02", std::nullopt},
        {"2015-06-11 15:45:02.4000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pane.MediaTimeOfClockText(QString::fromLatin1(c.text)), c.nMs) << c.text;

    RecordingStart none;
    none.strReason = "no time in the name";
    pane.SetRecording(QStringLiteral("/pkg/E/x.mp4"), none);
    EXPECT_FALSE(pane.MediaTimeOfClockText(QStringLiteral("2015-06-11 15:45:02.484")));
}

TEST(ClockPane, SaysWhyThereIsNoClockTimeAsPlainText)
{
    CClockPane pane;
    RecordingStart none;
    none.strReason = "<b>A_20150611154500_0001</b> is missing";
    pane.SetRecording(QStringLiteral("/pkg/<i>x\n\x1b.mp4"), none);
    pane.OnFrameShown(500, 12, 0);
    EXPECT_EQ(pane.text(), QStringLiteral("No clock time"));
    // The tooltip is shown as markup: the package's words in it are escaped.
    EXPECT_TRUE(pane.toolTip().contains(
        QStringLiteral("No clock time: &lt;b&gt;A_20150611154500_0001&lt;/b&gt; is missing")))
        << pane.toolTip().toStdString();
    EXPECT_EQ(pane.CopyLine().toStdString(), "no clock time (<b>A_20150611154500_0001</b> is missing) | "
                                             "media time 00:00:00.500 | frame 12 | <i>x\\n\\033.mp4");
}

TEST(ClockPane, TheCopiedLineEscapesTheNameAsTheTerminalOutputDoes)
{
    // Names that would break the line, drive a terminal or turn the rest of
    // the line around where it is pasted.
    const struct {
        const char* szName;
        const char* szShown;
    } arrCases[] = {
        {"cam\u202Egpj.mp4", "cam\\342\\200\\256gpj.mp4"}, // right-to-left override
        {"a\u2067b\u200Fc.mp4", "a\\342\\201\\247b\\342\\200\\217c.mp4"},
        {"a\u0085b\tc.mp4", "a\\302\\205b\\tc.mp4"}, // a C1 control, a tab
        {"back\\slash.mp4", "back\\\\slash.mp4"},
        {"Über.mp4", "Über.mp4"},
    };
    CClockPane pane;
    for (const auto& c : arrCases) {
        pane.SetRecording(QStringLiteral("/pkg/E/") + QString::fromUtf8(c.szName),
                          FromName("20150611154500"));
        EXPECT_TRUE(pane.CopyLine().endsWith(QStringLiteral(" | ") + QString::fromUtf8(c.szShown)))
            << pane.CopyLine().toStdString();
    }
}

TEST(DemoClock, ASecondFileStartsWhereTheFirstEndedAndTheClipboardLineSaysSo)
{
    const std::string strEvent = QuickDemoPackage() + "/BWC21_20150611_Unit1/";
    // The first file's length as ffprobe states it.
    const ProgramRun probe =
        RunProgram("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                        "default=nw=1:nk=1", strEvent + "BWC21_20150611154500_0001.mp4"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    const long long nFirstLengthUs = std::llround(std::stod(probe.out) * 1e6);
    ASSERT_GT(nFirstLengthUs, 0);
    const std::string strExpected =
        CClockTime::Format(CClockTime::FromStamp("20150611154500").value() + nFirstLengthUs + 1000000);

    CMainFrame& frame = TestFrame();
    TestDocument().OpenChosenPath(strEvent + "BWC21_20150611154500_0002.mp4");

    // The playing video's time moves the pane on from the file's start,
    // read off the UI thread.
    CClockPane& pane = frame.ClockPane();
    const QString strStart = QString::fromStdString(
        CClockTime::Format(CClockTime::FromStamp("20150611154500").value() + nFirstLengthUs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pane.toolTip().contains(QStringLiteral("camera clock, from the file name")); }, 10000))
        << pane.toolTip().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.text() > strStart; }, 10000)) << pane.text().toStdString();

    // The frame at 00:00:01.000, and Ctrl+Shift+C.
    pane.OnFrameShown(1000, -1, 0);
    EXPECT_EQ(pane.text().toStdString(), strExpected);
    // Keys reach the window's shortcuts only while it is the active one; an
    // earlier test's window may still be.
    frame.raise();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QApplication::clipboard()->clear();
    QTest::keyClick(&frame, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              strExpected + " (camera clock, from the file name) | media time 00:00:01.000 | frame not "
                            "available | BWC21_20150611154500_0002.mp4");

    // A snapshot's record, made at its key, holds the clock time of its own
    // frame with the clock's source, and the frame.
    CThumbnailListCtrl& page = frame.SnapshotPage();
    const int nBefore = page.GetViewerCount();
    frame.GetActiveView()->setFocus();
    QTest::keyClick(frame.GetActiveView(), Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.GetViewerCount() == nBefore + 1; }, 10000));
    const CSnapShot& snapshot = *page.GetViewer(nBefore)->Snapshot();
    EXPECT_EQ(snapshot.SourceName(), QStringLiteral("BWC21_20150611154500_0002.mp4"));
    ASSERT_GE(snapshot.MediaTime(), 0);
    EXPECT_EQ(snapshot.ClockTime(), pane.ClockTextAt(snapshot.MediaTime()));
    EXPECT_TRUE(snapshot.ClockTime().endsWith(QStringLiteral(" (camera clock, from the file name)")))
        << snapshot.ClockTime().toStdString();
    EXPECT_FALSE(snapshot.Frame().isEmpty());
    // The state pane tells, for a while, which snapshot it was.
    const QString strTold =
        QStringLiteral("Snapshot %1: frame %2, %3")
            .arg(page.SnapshotCount())
            .arg(snapshot.Frame(), snapshot.ClockTime().left(snapshot.ClockTime().indexOf(" (")));
    EXPECT_EQ(StatePane(), strTold);
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatePane() != strTold; }, 6000));
}

TEST(DemoClock, AContainerPackedWithEmptyBoxesNeverHoldsUpTheWindow)
{
    // A video without a time in its name: its start is the container's
    // creation time, behind 10 million empty boxes.
    TempFolder folder("qvv-clock-boxes");
    std::string strFile("\0\0\0\x10"
                        "ftypisom\0\0\0\0",
                        16);
    strFile.reserve(strFile.size() + 80000000 + 128);
    for (int i = 0; i < 10000000; ++i)
        strFile.append("\0\0\0\x08"
                       "free",
                       8);
    const std::string strMvhd = std::string(4, '\0') + std::string("\xD1\x6B\x5A\x5C", 4) +
                                std::string(4, '\0') + std::string("\0\0\x03\xE8\0\0\x03\xE8", 8) +
                                std::string(80, '\0');
    strFile += std::string("\0\0\0\x74"
                           "moov"
                           "\0\0\0\x6C"
                           "mvhd",
                           16) +
               strMvhd;
    const std::string strPath = folder.File("clip.mp4", strFile);

    CClockPane& pane = TestFrame().ClockPane();
    UiStallMeter stall;
    TestDocument().OpenChosenPath(strPath);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pane.toolTip().contains(QStringLiteral("No clock time: the container")); }, 30000))
        << pane.toolTip().toStdString();
    const qint64 nStallMs = stall.LongestMs();
    ::testing::Test::RecordProperty("longest_ui_stall_ms", static_cast<int>(nStallMs));
    EXPECT_LE(nStallMs, 100);
    EXPECT_EQ(pane.text(), QStringLiteral("No clock time"));
    TestView().OnStop();
}

} // namespace
