#include "library/CCameraClock.h"

#include <gtest/gtest.h>

namespace {

using Camera = CCameraClock::Camera;

// Two cameras whose clocks are known: B starts 1.5 s after A; A lasts 10 s,
// B 4 s.
CCameraClock TwoKnownCameras()
{
    Camera a;
    a.nStartMs = 1'434'101'400'000;
    a.nLengthMs = 10'000;
    Camera b;
    b.nStartMs = 1'434'101'401'500;
    b.nLengthMs = 4'000;
    return CCameraClock({a, b});
}

TEST(CameraClock, KnownClocksPlaceEachCameraAtItsStart)
{
    const CCameraClock clock = TwoKnownCameras();
    ASSERT_TRUE(clock.IsClockKnown());
    EXPECT_EQ(clock.Begin(), 1'434'101'400'000);
    EXPECT_EQ(clock.End(), 1'434'101'410'000);
    struct Case {
        std::int64_t nSinceBegin;
        std::optional<std::int64_t> nA, nB;
    };
    // Before B's start and after its end B is not recording; its last
    // frame time is inside, its length is not.
    const Case arrCases[] = {{0, 0, std::nullopt},
                             {1'499, 1'499, std::nullopt},
                             {1'500, 1'500, 0},
                             {5'499, 5'499, 3'999},
                             {5'500, 5'500, std::nullopt},
                             {9'999, 9'999, std::nullopt},
                             {10'000, std::nullopt, std::nullopt}};
    for (const Case& c : arrCases) {
        const std::int64_t nShared = clock.Begin() + c.nSinceBegin;
        EXPECT_EQ(clock.MediaTimeAt(0, nShared), c.nA) << c.nSinceBegin;
        EXPECT_EQ(clock.MediaTimeAt(1, nShared), c.nB) << c.nSinceBegin;
    }
    EXPECT_EQ(clock.SharedTimeOf(1, 250), clock.Begin() + 1'750);
}

TEST(CameraClock, OneUnknownStartAlignsEveryCameraOnItsStart)
{
    Camera a;
    a.nStartMs = 1'434'101'400'000;
    a.nLengthMs = 10'000;
    Camera b; // no clock time
    b.nLengthMs = 4'000;
    const CCameraClock clock({a, b});
    EXPECT_FALSE(clock.IsClockKnown());
    EXPECT_EQ(clock.Begin(), 0);
    EXPECT_EQ(clock.End(), 10'000);
    EXPECT_EQ(clock.MediaTimeAt(0, 2'000), 2'000);
    EXPECT_EQ(clock.MediaTimeAt(1, 2'000), 2'000);
    EXPECT_EQ(clock.MediaTimeAt(1, 4'000), std::nullopt);
}

TEST(CameraClock, WholeFrameShiftMovesOnlyThatCamera)
{
    CCameraClock clock = TwoKnownCameras();
    clock.SetFrameDuration(1, 1000.0 / 30);
    clock.SetOffsetFrames(1, 3); // its pictures come 3 frames (100 ms) later
    const std::int64_t nShared = clock.Begin() + 2'000;
    EXPECT_EQ(clock.MediaTimeAt(0, nShared), 2'000);
    EXPECT_EQ(clock.MediaTimeAt(1, nShared), 400);
    clock.SetOffsetFrames(1, -3);
    EXPECT_EQ(clock.MediaTimeAt(1, nShared), 600);
    // A shift before the first camera's start moves the beginning too.
    clock.SetOffsetFrames(1, -60);
    EXPECT_EQ(clock.Begin(), clock.At(1).nStartMs.value() - 2'000);
}

TEST(CameraClock, UnknownLengthKeepsTheCameraRecordingAndBadFrameRatesAreIgnored)
{
    Camera a; // no start, no length yet
    CCameraClock clock({a});
    EXPECT_EQ(clock.MediaTimeAt(0, 3'600'000), 3'600'000);
    EXPECT_EQ(clock.MediaTimeAt(0, -1), std::nullopt);
    clock.SetFrameDuration(0, 0.0);
    clock.SetFrameDuration(0, -5.0);
    EXPECT_DOUBLE_EQ(clock.At(0).fFrameMs, 40.0);
    EXPECT_EQ(CCameraClock().Begin(), 0);
    EXPECT_EQ(CCameraClock().End(), 0);
}

} // namespace
