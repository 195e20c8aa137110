// The engine's time between its tellings: carried on at the rate from the
// last telling, across rate changes, and none once it no longer holds.

#include "engine/CEngineTimeSample.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>

using namespace std::chrono_literals;

namespace {

const CEngineTimeSample::Clock::time_point kT0{};

} // namespace

TEST(CEngineTimeSample, CarriesTheLastTellingOnAtTheRateOfEachStretch)
{
    struct Case {
        const char* strWhat;
        double fRateBefore;  // the rate before the telling
        double fRateAfter;   // set 200 ms after the telling
        std::int64_t nAt700; // expected reading 700 ms after the telling at 1000
    };
    const Case arrCases[] = {
        {"steady at 1", 1.0, 1.0, 1700},
        {"a little faster from 200 ms on", 1.0, 1.1, 1000 + 200 + 550},
        {"slower from 200 ms on", 1.0, 0.8, 1000 + 200 + 400},
        {"double rate throughout", 2.0, 2.0, 2400},
    };
    for (const Case& c : arrCases) {
        CEngineTimeSample sample;
        sample.SetRate(c.fRateBefore, kT0);
        EXPECT_FALSE(sample.At(kT0).has_value()) << c.strWhat << ": nothing told yet";
        sample.Told(1000, kT0 + 1s);
        EXPECT_EQ(sample.At(kT0 + 1s), 1000) << c.strWhat;
        sample.SetRate(c.fRateAfter, kT0 + 1200ms);
        EXPECT_EQ(sample.At(kT0 + 1700ms), c.nAt700) << c.strWhat;
        // A new telling replaces what was carried on.
        sample.Told(5000, kT0 + 1800ms);
        EXPECT_EQ(sample.At(kT0 + 1800ms), 5000) << c.strWhat;
    }
}

TEST(CEngineTimeSample, ForgottenItGivesNoneUntilTheNextTelling)
{
    CEngineTimeSample sample;
    sample.Told(3000, kT0);
    sample.Forget();
    EXPECT_FALSE(sample.At(kT0 + 100ms).has_value());
    // A rate set meanwhile applies to what is told next.
    sample.SetRate(0.5, kT0 + 200ms);
    EXPECT_FALSE(sample.At(kT0 + 300ms).has_value());
    sample.Told(3100, kT0 + 400ms);
    EXPECT_EQ(sample.At(kT0 + 600ms), 3200);
}
