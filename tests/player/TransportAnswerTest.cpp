// What is on screen, as the transport answers it: the same recording on the
// one video's transport and as the focused camera side by side gives the
// same file, frame, media time and clock time; going to a frame and to a
// moment of the transport's time line lands on that frame; playing, the
// cameras side by side say they are still coming to a stand.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "cameras/CCameraGridView.h"
#include "library/CClockTime.h"
#include "playback/CTransport.h"
#include "player/CQVVPlayerView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using namespace qvvtest;

namespace {

// Stands still on the frame and waits until the answer has it; none when
// it does not come.
std::optional<CShownFrame> StandOn(CTransport& transport, int nFrame)
{
    if (!transport.GoToFrame(nFrame))
        return std::nullopt;
    CShownFrame shown;
    if (!WaitUntil([&] {
            shown = transport.Shown();
            return !shown.bReading && !shown.bPlaying && shown.nFrame == nFrame && shown.bExact;
        }))
        return std::nullopt;
    return shown;
}

} // namespace

TEST(TransportAnswer, BothTransportsAnswerForTheSameRecordingAlikeAndGoToItsFramesAndMoments)
{
    const std::string strFile =
        QuickDemoPackage() + "/" + kCar12Event.toStdString() + "/1/CAR12_20150612093000_0001.mp4";
    const long long nStartUs = CClockTime::FromStamp("20150612093000").value();
    struct Case {
        const char* szName;
        // Shows the recording (as the focused camera) and returns the
        // transport that plays it, once its frames are numbered.
        std::function<CTransport*(std::unique_ptr<GridInView>&)> show;
        bool bShared;
    };
    const Case arrCases[] = {
        {"one video",
         [&](std::unique_ptr<GridInView>&) -> CTransport* {
             TestDocument().OpenChosenPath(strFile);
             CTransport& transport = TestView().Transport();
             // Paused before its two seconds are over.
             if (!WaitUntil([&] {
                     const CShownFrame shown = transport.Shown();
                     return shown.strPath == strFile && shown.bPictureShown && shown.bLoaded;
                 }))
                 return nullptr;
             transport.Pause();
             if (!WaitUntil([&] {
                     const CShownFrame shown = transport.Shown();
                     return !shown.bPlaying && shown.nFrameCount > 0 && shown.nClockUs.has_value();
                 }))
                 return nullptr;
             return &transport;
         },
         false},
        {"cameras side by side",
         [&](std::unique_ptr<GridInView>& pGrid) -> CTransport* {
             pGrid = std::make_unique<GridInView>();
             CCameraGridView& grid = pGrid->Grid();
             grid.ShowCameras(kCar12Event, Car12Cameras());
             grid.FocusCamera(0);
             if (!WaitUntil([&] {
                     return grid.IsPlaying() && grid.Clock().IsClockKnown() &&
                            grid.Tile(0)->FrameIndex() != nullptr;
                 }))
                 return nullptr;
             return &TestView().Transport();
         },
         true},
    };

    std::optional<CShownFrame> first;
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.szName);
        std::unique_ptr<GridInView> pGrid;
        CTransport* pTransport = c.show(pGrid);
        ASSERT_NE(pTransport, nullptr);
        CTransport& transport = *pTransport;

        const std::optional<CShownFrame> at20 = StandOn(transport, 20);
        ASSERT_TRUE(at20.has_value());
        const std::optional<CShownFrame> shown = StandOn(transport, 10);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->strPath, strFile);
        EXPECT_EQ(shown->strCamera, "1");
        EXPECT_EQ(shown->noFrame, CShownFrame::NoFrame::None);
        EXPECT_GT(shown->nFrameCount, 20);
        EXPECT_GT(shown->nMediaMs, 0);
        EXPECT_LT(shown->nMediaMs, at20->nMediaMs);
        ASSERT_TRUE(shown->nClockUs.has_value());
        EXPECT_EQ(*shown->nClockUs, nStartUs + shown->nMediaMs * 1000);
        EXPECT_EQ(shown->strClockSource, "camera clock, from the file name");
        EXPECT_EQ(shown->bShared, c.bShared);
        EXPECT_EQ(shown->bTimeOfDay, c.bShared);
        EXPECT_LT(shown->nBeginMs, shown->nEndMs);
        EXPECT_LE(shown->nBeginMs, shown->nMomentMs);
        EXPECT_LT(shown->nMomentMs, at20->nMomentMs);
        // The same recording answers alike on both transports.
        if (first) {
            EXPECT_EQ(shown->nFrameCount, first->nFrameCount);
            EXPECT_EQ(shown->nMediaMs, first->nMediaMs);
            EXPECT_EQ(shown->nClockUs, first->nClockUs);
        } else {
            first = shown;
        }
        // The line copied names the frame and the file.
        const std::string strFrame = "frame 11 of " + std::to_string(shown->nFrameCount);
        EXPECT_TRUE(WaitUntil([&] { return transport.CopyText().find(strFrame) != std::string::npos; }))
            << transport.CopyText();
        EXPECT_NE(transport.CopyText().find("CAR12_20150612093000_0001.mp4"), std::string::npos);

        // A moment of the time line: the frame shown at it.
        ASSERT_TRUE(transport.GoToTime(at20->nMomentMs));
        EXPECT_TRUE(WaitUntil([&] {
            const CShownFrame now = transport.Shown();
            return !now.bReading && now.nFrame == 20 && now.bExact;
        })) << transport.Shown().nFrame;
        // No such frame: refused, the picture stays.
        EXPECT_FALSE(transport.GoToFrame(shown->nFrameCount));
        EXPECT_FALSE(transport.GoToFrame(-1));

        // Playing from the first frame: the one video numbers the frame it
        // plays; the cameras side by side are still to come to a stand on
        // theirs.
        ASSERT_TRUE(StandOn(transport, 0).has_value());
        transport.Play();
        CShownFrame playing;
        ASSERT_TRUE(WaitUntil([&] {
            playing = transport.Shown();
            return playing.bPlaying;
        }));
        EXPECT_EQ(playing.bReading, c.bShared);
        EXPECT_EQ(playing.HasFrame(), !c.bShared);
        transport.Stop();
    }
}
