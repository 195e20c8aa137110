#pragma once

#include <string>
#include <vector>

// What the command line asks for. The arguments are read as the system hands
// them over, already split and unquoted: an option counts only as a whole
// argument, and a value is the argument after its option, taken exactly as
// given, so no file name can pass for an option or lose a character.
struct CommandLine {
    // An argument "-INSTALL", in any mix of case: register the file type, end.
    bool bInstall = false;
    // The arguments that are no option nor an option's value, joined with
    // single blanks, contain ".qvplayer" (in any case): they are the path of
    // a package marker file, so an unquoted path with blanks still works.
    bool bPackageArgument = false;
    std::string strPackagePath;
    // An argument "-overlay", exact case: a transcoding run; the argument
    // after it is the source.
    bool bOverlay = false;
    // An argument "-destination", exact case; the argument after it is the
    // destination. Used only in a transcoding run.
    bool bDestination = false;
    std::string strSource;
    std::string strDestination;
    // An argument "debug", exact case: verbose engine output.
    bool bDebug = false;
    // The arguments that are no option nor an option's value, in order: a
    // start with exactly one of them opens that folder or plays that file,
    // wherever "debug" stands.
    std::vector<std::string> arrOperands;
};

// Reads the arguments that follow the program name. Options may come in any
// order; of an option given twice the first counts.
CommandLine ParseCommandLine(const std::vector<std::string>& arrArguments);
