#include "app/CommandLine.h"
#include "app/TranscodingRun.h"
#include "engine/EngineEnvironment.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before any thread starts: the engine reads its plugin folder from the environment.
    PointEngineAtPluginsFolder();
    const CommandLine line =
        ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (line.bInstall) {
        std::fputs("qvvplayer: registering the file type is not part of this build\n", stderr);
        return 1;
    }
    if (line.bOverlay)
        return RunTranscoding(line);
    std::fputs("qvvplayer: the interactive player is not part of this build\n", stderr);
    return 1;
}
