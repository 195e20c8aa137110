#include "app/CommandLine.h"
#include "app/TranscodingRun.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(JoinArguments(argc, argv));
    if (line.bInstall) {
        std::fputs("qvvplayer: registering the file type is not part of this build\n", stderr);
        return 1;
    }
    if (line.bOverlay)
        return RunTranscoding(line);
    std::fputs("qvvplayer: the interactive player is not part of this build\n", stderr);
    return 1;
}
