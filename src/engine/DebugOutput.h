#pragma once

#include <string_view>

// The debug output channel: diagnostics for developers, never for users.
// On this platform it is standard error, written whole in one call so that
// lines from different threads do not interleave.
void WriteDebugOutput(std::string_view line);
