// The deadline a termination signal sets: the program ends when its run
// does not end in order in time, and only then.

#include "app/CTerminationDeadline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(TerminationDeadline, EndsTheProgramOnlyWhenTheRunDidNotEndInOrderInTime)
{
    // The watch is a thread of its own; each case runs in a fresh program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Armed, and the run is stuck: ended with the status given.
    EXPECT_EXIT(
        {
            const CTerminationDeadline deadline(200ms, 7);
            CTerminationDeadline::Arm();
            for (;;)
                ::pause();
        },
        testing::ExitedWithCode(7), "ended without waiting for its threads");
    // Armed, and the run ends in order within the grace time; not armed at
    // all: the program goes on past it.
    for (const bool bArmed : {true, false}) {
        SCOPED_TRACE(bArmed);
        EXPECT_EXIT(
            {
                {
                    const CTerminationDeadline deadline(200ms, 7);
                    if (bArmed)
                        CTerminationDeadline::Arm();
                    if (!bArmed)
                        std::this_thread::sleep_for(400ms);
                }
                std::this_thread::sleep_for(400ms);
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
