#include "app/CommandLine.h"
#include "app/TranscodingRun.h"
#include "engine/EngineEnvironment.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Before any thread starts: the engine reads its plugin folder from the environment.
    PointEngineAtPluginsFolder();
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
