#pragma once

#include <string>

// What the raw command line asks for. The line is searched for its options
// as plain text, not split into arguments.
struct CommandLine {
    // "-INSTALL" anywhere, in any mix of case: register the file type, end.
    bool bInstall = false;
    // The whole line names a package marker file (".qvplayer", in any case).
    bool bPackageArgument = false;
    std::string strPackagePath;
    // "-overlay" anywhere, exact case: a transcoding run.
    bool bOverlay = false;
    // "-destination" anywhere, exact case; only looked for in a transcoding run.
    bool bDestination = false;
    std::string strSource;
    std::string strDestination;
    // "debug" anywhere, exact case, also inside a path: verbose engine output.
    bool bDebug = false;
};

// Reads the raw command line (the text after the program name).
CommandLine ParseCommandLine(const std::string& strRaw);

// The raw command line of this platform: argv[1..] joined with single blanks.
std::string JoinArguments(int argc, const char* const* argv);
