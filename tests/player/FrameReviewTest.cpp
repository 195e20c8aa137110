// The exact frames of the view: the frame index is read on a thread of its
// own, which the window never waits for.

#include "PlayerTestSupport.h"

#include "frames/CFrameIndex.h"
#include "picture/CFrameLabel.h"
#include "playback/CFrameReview.h"
#include "support/MovieBoxes.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

using namespace qvvtest;

namespace {

TEST(FrameReview, ChoosingAnotherVideoAbandonsTheIndexUnderWay)
{
    // Four million frames in a file that could hold them (the rest of it a
    // hole): an index near the edge of its budget, long in the making.
    TempFolder folder("qvv-review");
    const std::string strLarge = folder.Path("4e6-frames.mp4");
    {
        std::vector<MovieBox> file = ParseMovieBoxes(ReadFile(CountedClip()));
        ClaimFrames(MovieTrack(file, "vide"), 4000000u);
        std::ofstream(strLarge, std::ios::binary) << WriteMovieBoxes(file);
    }
    ASSERT_EQ(::truncate(strLarge.c_str(), 4200000), 0);

    CFrameLabel label;
    CFrameReview review(label);
    // Let be, it is made.
    QElapsedTimer whole;
    whole.start();
    review.Load(strLarge);
    ASSERT_TRUE(WaitUntil([&] { return review.GetIndexState() == CFrameReview::IndexState::Ready; }, 60000))
        << review.IndexError().toStdString();
    const qint64 nWholeMs = whole.elapsed();
    EXPECT_EQ(review.Index()->Count(), 4000000);

    // Another video chosen while it is made: the window goes on at once, and
    // the first one's index never shows.
    review.Load(strLarge);
    std::this_thread::sleep_for(std::chrono::milliseconds(nWholeMs / 4));
    QElapsedTimer stall;
    stall.start();
    review.Load(CountedClip());
    const qint64 nStallMs = stall.elapsed();
    EXPECT_LE(nStallMs, 100) << "the index alone takes " << nWholeMs << " ms";
    ASSERT_TRUE(WaitUntil([&] { return review.GetIndexState() == CFrameReview::IndexState::Ready; }));
    EXPECT_EQ(review.Index()->Count(), 75);
    std::cout << "index of 4,000,000 frames: " << nWholeMs
              << " ms; choosing another video while it is made: " << nStallMs << " ms\n";
}

} // namespace
