// Reading the raw command line: options are found as plain text anywhere
// in the line, with the offsets of the transcoding options kept inside it.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* strLine;
    bool bInstall;
    bool bPackage;
    bool bOverlay;
    bool bDestination;
    const char* strDestination;
    const char* strSource;
    bool bDebug;
};

const Case kCases[] = {
    // line, install, package, overlay, -destination found, destination, source, debug
    {"", false, false, false, false, "", "", false},
    {"-INSTALL", true, false, false, false, "", "", false},
    {"-install", true, false, false, false, "", "", false},
    {"/opt/x -InStAlL now", true, false, false, false, "", "", false},
    // The transcoding run: -destination D -overlay S.
    {"-destination /out/a.ts -overlay /rec/clip.mp4", false, false, true, true, "/out/a.ts", "/rec/clip.mp4",
     false},
    {"-destination   /out/a.ts \t -overlay   /rec/clip.mp4  ", false, false, true, true, "/out/a.ts",
     "/rec/clip.mp4", false},
    // The other order: no destination, and the rest of the line is the source.
    {"-overlay /rec/clip.mp4 -destination /out", false, false, true, true, "",
     "/rec/clip.mp4 -destination /out", false},
    {"-overlay /rec/clip.mp4", false, false, true, false, "", "/rec/clip.mp4", false},
    // The option words are case-sensitive.
    {"-OVERLAY /rec/clip.mp4", false, false, false, false, "", "", false},
    {"-Destination /o.ts -overlay /r.mp4", false, false, true, false, "", "/r.mp4", false},
    // -destination is only looked for in a transcoding run.
    {"-destination /out/a.ts", false, false, false, false, "", "", false},
    // Offsets are kept inside the line.
    {"-destination /out -overlay", false, false, true, true, "/out", "", false},
    {"-overlay", false, false, true, false, "", "", false},
    {"-overlay /r.mp4 -destination", false, false, true, true, "", "/r.mp4 -destination", false},
    {"-overlay -destination", false, false, true, true, "", "-destination", false},
    // Quotes: removed from the source here, from the destination by the transcoder.
    {"-destination \"/out dir/a.ts\" -overlay \"/rec/my clip.mp4\"", false, false, true, true,
     "\"/out dir/a.ts\"", "/rec/my clip.mp4", false},
    {"-destination /o.ts -overlay \"/rec/a\"\"b.mp4\"", false, false, true, true, "/o.ts", "/rec/ab.mp4",
     false},
    // "debug" anywhere, exact case, also inside a path.
    {"debug", false, false, false, false, "", "", true},
    {"/home/debugger/pkg/Export.qvplayer", false, true, false, false, "", "", true},
    {"DEBUG", false, false, false, false, "", "", false},
    {"-destination /o.ts -overlay /rec/debug.mp4", false, false, true, true, "/o.ts", "/rec/debug.mp4", true},
    // A package marker, found without regard to case, is the whole line.
    {"/media/Case 12/EXPORT.QVPLAYER", false, true, false, false, "", "", false},
    {"/media/pkg/a.qvplayer -INSTALL", true, true, false, false, "", "", false},
};

TEST(CommandLine, ReadsEveryOptionAsTextInTheLine)
{
    for (const Case& test : kCases) {
        SCOPED_TRACE(std::string("line: [") + test.strLine + "]");
        const CommandLine line = ParseCommandLine(test.strLine);
        EXPECT_EQ(line.bInstall, test.bInstall);
        EXPECT_EQ(line.bPackageArgument, test.bPackage);
        EXPECT_EQ(line.strPackagePath, test.bPackage ? test.strLine : "");
        EXPECT_EQ(line.bOverlay, test.bOverlay);
        EXPECT_EQ(line.bDestination, test.bDestination);
        EXPECT_EQ(line.strDestination, test.strDestination);
        EXPECT_EQ(line.strSource, test.strSource);
        EXPECT_EQ(line.bDebug, test.bDebug);
    }
}

TEST(CommandLine, TheRawLineIsTheArgumentsJoinedWithSingleBlanks)
{
    const char* const arrArgs[] = {"qvvplayer", "-destination", "/out dir", "-overlay", "/rec/clip.mp4"};
    EXPECT_EQ(JoinArguments(5, arrArgs), "-destination /out dir -overlay /rec/clip.mp4");
    EXPECT_EQ(JoinArguments(1, arrArgs), "");
    const char* const arrEmpty[] = {"qvvplayer", "", "x"};
    EXPECT_EQ(JoinArguments(3, arrEmpty), " x");
}

} // namespace
