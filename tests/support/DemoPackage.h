#pragma once

// The demo package the tests play, list and check. A run of the whole suite
// makes one and names it in QVV_TEST_DEMO_PACKAGE; after the suite it checks
// that no test (and no program a test ran) changed a byte of it, since the
// package is evidence. A test program run on its own makes its own copy.

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qvvtest {

// The run's demo package, or else a new one made at strOwnPath.
inline std::string DemoPackage(const std::string& strOwnPath)
{
    if (const char* strShared = std::getenv("QVV_TEST_DEMO_PACKAGE"); strShared != nullptr && *strShared != 0)
        return strShared;
    const ProgramRun made =
        RunProgram("/bin/bash", {QVV_SOURCE_DIR "/tools/make_demo_package.sh", strOwnPath, "--quick"});
    EXPECT_EQ(made.status, 0) << made.err;
    return strOwnPath;
}

} // namespace qvvtest
