// Frames known by their packets' file positions: found again for every
// packet, whatever the file's size and however far display order strays
// from file order, and no frame for a position no packet has.

#include "frames/CDecodeOrder.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(DecodeOrder, EveryPacketsPositionGivesItsFrame)
{
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    struct Case {
        const char* pName;
        // By frame: the position of its packet.
        std::vector<std::int64_t> arrPositions;
    };
    std::vector<std::int64_t> arrFar(600);
    // The first frame's packet comes last in the file: 599 packets from it.
    std::iota(arrFar.begin(), arrFar.end(), 1000);
    arrFar[0] = 5000;
    const Case arrCases[] = {
        {"B-frames held back one by one", {100, 300, 200, 500, 400, 700, 600}},
        {"a file past 4 GiB, in runs apart", {0, 5 * kGiB, 3 * kGiB, 9 * kGiB, 9 * kGiB + 7, 4 * kGiB - 1}},
        {"a frame shown far from its packet", arrFar},
    };
    for (const Case& testCase : arrCases) {
        SCOPED_TRACE(testCase.pName);
        const CDecodeOrder order(testCase.arrPositions, {});
        for (std::size_t nFrame = 0; nFrame < testCase.arrPositions.size(); ++nFrame) {
            EXPECT_EQ(order.FrameOfPosition(testCase.arrPositions[nFrame]), static_cast<int>(nFrame));
            EXPECT_NE(order.FrameOfPosition(testCase.arrPositions[nFrame] + 1), static_cast<int>(nFrame));
        }
        EXPECT_EQ(order.FrameOfPosition(-1), -1);
        EXPECT_EQ(order.FrameOfPosition(20 * kGiB), -1);
    }
}
