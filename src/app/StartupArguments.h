#pragma once

#include "app/CommandLine.h"

#include <string>
#include <vector>

// What the start-up reads from the arguments after the program name.
CommandLine ReadStartupArguments(const std::vector<std::string>& arrArguments);

// The single argument "--help" or "--version": the text to print on
// standard output before ending with status 0; empty for any other line.
std::string InformationRequest(const std::vector<std::string>& arrArguments);
