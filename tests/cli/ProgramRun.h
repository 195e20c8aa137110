/*
 * Gives the tests one call that runs the built qvvinspect with the given arguments and optional
 * extra environment, returning its output and status.
 */
#pragma once

// Runs the real qvvinspect program for the tests.

#include "support/FolderState.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <string>
#include <utility>
#include <vector>

using qvvtest::ProgramRun;
using qvvtest::RunProgram;
using qvvtest::TempFolder;

inline ProgramRun Inspect(const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    return RunProgram(QVV_BIN_DIR "/qvvinspect", arguments, {environment, {}});
}
