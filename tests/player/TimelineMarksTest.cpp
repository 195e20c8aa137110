// The timeline check in the window: a gap is a red mark on the position
// slider with its tooltip, and the clock pane's tooltip names the findings
// or says "no gaps".

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "playback/CClockPane.h"
#include "player/CMainFrame.h"
#include "player/CPositionSlider.h"
#include "player/CQVVPlayerView.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace qvvtest;

namespace {

void Ffmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
    const ProgramRun run = RunProgram("ffmpeg", args, {}, std::chrono::seconds(120));
    ASSERT_EQ(run.status, 0) << run.err;
}

TEST(TimelineMarks, AGapIsMarkedOnTheSliderAndNamedInTheClockPane)
{
    TempFolder dir("qvv-timeline-marks");
    const std::string whole = dir.Path("whole.mp4");
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "10", "-c:v", "libx264", "-preset",
            "ultrafast", whole});
    const std::string cut = dir.Path("cut.mp4");
    Ffmpeg({"-i", whole, "-vf", "select='not(between(n\\,100\\,149))'", "-fps_mode", "passthrough", "-c:v",
            "libx264", "-preset", "ultrafast", cut});

    auto* pSlider = TestView().findChild<CPositionSlider*>();
    ASSERT_NE(pSlider, nullptr);
    CClockPane& pane = TestFrame().ClockPane();

    TestDocument().OpenChosenPath(cut);
    ASSERT_TRUE(WaitUntil([&] { return pSlider->Marks().size() == 1; })) << pane.toolTip().toStdString();
    const CPositionSlider::Mark mark = pSlider->Marks().front();
    // Frame 100 shows at 3.96 s of a 10 s length; the gap lasts 2.04 s.
    EXPECT_NEAR(mark.fFrom, 0.396, 0.001);
    EXPECT_NEAR(mark.fTo, 0.6, 0.001);
    const QRect rect = pSlider->MarkRect(mark);
    EXPECT_GE(rect.width(), 3);
    EXPECT_EQ(
        pSlider->TipAt(rect.center().x()),
        QStringLiteral("gap: frames 100 to 101 at 00:00:03.960: missing 2.000 s, about 50 frames at 25.000 "
                       "frames a second (a step of 2.040 s, 51 steps of 40.000 ms)"));
    EXPECT_TRUE(pSlider->TipAt(pSlider->width() / 10).isEmpty());
    EXPECT_TRUE(WaitUntil([&] {
        return pane.toolTip().contains(QStringLiteral("Timeline: 200 frames, 1 finding")) &&
               pane.toolTip().contains(QStringLiteral("gap: frames 100 to 101"));
    })) << pane.toolTip().toStdString();
    // The rate said while it plays is the recording's, not the engine's
    // average over the hole (200 frames in 10 s).
    EXPECT_TRUE(WaitUntil([] { return StatePane().contains(QStringLiteral("Fps : 25.000000")); }))
        << StatePane().toStdString();
    // The mark is drawn in red on the groove.
    const QImage picture = pSlider->grab().toImage();
    const QColor colour = picture.pixelColor(rect.center());
    EXPECT_GT(colour.red(), 180);
    EXPECT_LT(colour.green(), 60);

    // Stopped, the video shows no marks.
    TestView().OnStop();
    ASSERT_TRUE(WaitUntil([&] { return pSlider->Marks().empty(); }));
    EXPECT_FALSE(pane.toolTip().contains(QStringLiteral("Timeline:")));

    TestDocument().OpenChosenPath(whole);
    ASSERT_TRUE(WaitUntil([&] {
        return pane.toolTip().contains(QStringLiteral("Timeline: 250 frames, no gaps"));
    })) << pane.toolTip().toStdString();
    EXPECT_TRUE(pSlider->Marks().empty());
    TestView().OnStop();
}

} // namespace
