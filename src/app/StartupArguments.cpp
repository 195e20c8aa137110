/*
 * Turns the arguments after the program name into the start-up's command line and answers the two
 * information requests. ReadStartupArguments only hands the list to ParseCommandLine.
 * InformationRequest matches whole, case-sensitive arguments only, so "--HELP" gets the empty
 * answer and the normal start goes on.
 */
#include "app/StartupArguments.h"

#include "common/ProgramVersion.h"

CommandLine ReadStartupArguments(const std::vector<std::string>& arrArguments)
{
    return ParseCommandLine(arrArguments);
}

std::string InformationRequest(const std::vector<std::string>& arrArguments)
{
    // None, or two or more arguments such as "--help debug", are never an information request.
    if (arrArguments.size() != 1)
        return {};
    if (arrArguments[0] == "--version")
        return std::string("qvvplayer (Quorvin Video Player) ") + kProgramVersion + "\n";
    if (arrArguments[0] == "--help")
        return "Usage: qvvplayer [PACKAGE.qvplayer | PACKAGE_FOLDER | MEDIA_FILE] [debug]\n"
               "       qvvplayer -destination OUTPUT.ts -overlay RECORDING\n"
               "       qvvplayer -INSTALL\n"
               "\n"
               "Plays the recordings of an exported package; the package is only read.\n"
               "  PACKAGE.qvplayer   open the package that holds this marker file\n"
               "  PACKAGE_FOLDER     open this folder as the package\n"
               "  MEDIA_FILE         play this one file (the program's own package is listed)\n"
               "  debug              write the playback engine's own log to standard error\n"
               "  -destination D -overlay S\n"
               "                     burn the subtitles of recording S into the transport\n"
               "                     stream D, without any window\n"
               "  -INSTALL           register the .qvplayer file type for this user and end\n"
               "  --help, --version  print this text or the version and end\n";
    return {};
}
