#include "library/CCameraPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CCameraPace PaceAfter(const std::vector<std::int64_t>& arrLooks)
{
    CCameraPace pace(4);
    for (std::int64_t nLook : arrLooks)
        pace.Look(nLook);
    return pace;
}

TEST(CameraPace, FactorMakesUpTheMeanOffsetOfTheLastSecond)
{
    struct Case {
        std::vector<std::int64_t> arrLooks;
        double fFactor;
        bool bFarOff;
    };
    const Case arrCases[] = {
        // Too few looks: nothing is known, it plays at the rate.
        {{-500, -500, -500}, 1.0, false},
        // Within a frame: in step.
        {{-40, -40, -40, -40}, 1.0, false},
        {{35, 45, 35, 45}, 1.0, false},
        // The engine's quarter-second steps: a saw tooth whose mean counts.
        {{-80, 0, -80, 0}, 1.0, false},
        {{-150, -50, -150, -50}, 1.05, false},
        // Behind plays faster, ahead slower, in proportion, in steps of
        // 2.5 % (at least one) ...
        {{-200, -200, -200, -200}, 1.1, false},
        {{200, 200, 200, 200}, 0.9, false},
        {{-230, -230, -230, -230}, 1.125, false},
        {{-41, -41, -41, -41}, 1.025, false},
        {{41, 41, 41, 41}, 0.975, false},
        // ... up to the most it may differ.
        {{-1500, -1500, -1500, -1500}, 1.2, false},
        {{1500, 1500, 1500, 1500}, 0.8, false},
        // Only the last second counts.
        {{-3000, -3000, 0, 0, 0, 0}, 1.0, false},
        // Too far to make up by its pace.
        {{-2500, -2500, -2500, -2500}, 1.2, true},
        {{2500, 2500, 2500, 2500}, 0.8, true},
    };
    for (const Case& item : arrCases) {
        const CCameraPace pace = PaceAfter(item.arrLooks);
        EXPECT_NEAR(pace.Factor(), item.fFactor, 1e-9) << item.arrLooks.front();
        EXPECT_EQ(pace.IsFarOff(), item.bFarOff) << item.arrLooks.front();
    }
}

TEST(CameraPace, ResetForgetsTheLooksOfTheCameraBeforeItWasMoved)
{
    CCameraPace pace = PaceAfter({-900, -900, -900, -900});
    ASSERT_TRUE(pace.Offset());
    pace.Reset();
    EXPECT_FALSE(pace.Offset());
    EXPECT_EQ(pace.Factor(), 1.0);
    for (int i = 0; i < 4; ++i)
        pace.Look(10);
    EXPECT_NEAR(*pace.Offset(), 10.0, 1e-9);
}

} // namespace
