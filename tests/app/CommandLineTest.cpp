// Reading the command line by arguments: options only as whole arguments,
// values taken exactly, so no file name passes for an option or changes.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::string> arrArguments;
    bool bInstall;
    const char* strPackage; // nullptr: no package argument
    bool bOverlay;
    bool bDestination;
    const char* strDestination;
    const char* strSource;
    bool bDebug;
};

const Case kCases[] = {
    // arguments, install, package, overlay, destination given, destination, source, debug
    {{}, false, nullptr, false, false, "", "", false},
    {{"-INSTALL"}, true, nullptr, false, false, "", "", false},
    {{"-install"}, true, nullptr, false, false, "", "", false},
    {{"-InStAlL", "now"}, true, nullptr, false, false, "", "", false},
    // The transcoding run, in either order, values exactly as given.
    {{"-destination", "/out/a.ts", "-overlay", "/rec/clip.mp4"},
     false,
     nullptr,
     true,
     true,
     "/out/a.ts",
     "/rec/clip.mp4",
     false},
    {{"-overlay", "/rec/clip.mp4", "-destination", "/out"},
     false,
     nullptr,
     true,
     true,
     "/out",
     "/rec/clip.mp4",
     false},
    {{"-destination", " /out dir/a.ts ", "-overlay", "\t/rec/my clip.mp4"},
     false,
     nullptr,
     true,
     true,
     " /out dir/a.ts ",
     "\t/rec/my clip.mp4",
     false},
    {{"-overlay", "/rec/clip.mp4"}, false, nullptr, true, false, "", "/rec/clip.mp4", false},
    {{"-destination", "/out/a.ts"}, false, nullptr, false, true, "/out/a.ts", "", false},
    // A missing value is empty; a value is whatever argument follows.
    {{"-destination", "/out", "-overlay"}, false, nullptr, true, true, "/out", "", false},
    {{"-overlay", "-destination", "/out"}, false, nullptr, true, false, "", "-destination", false},
    {{"-overlay", "debug"}, false, nullptr, true, false, "", "debug", false},
    // Options count only whole and, but for -INSTALL, in their exact case.
    {{"-OVERLAY", "/rec/clip.mp4"}, false, nullptr, false, false, "", "", false},
    {{"-Destination", "/o.ts", "-overlay", "/r.mp4"}, false, nullptr, true, false, "", "/r.mp4", false},
    {{"DEBUG"}, false, nullptr, false, false, "", "", false},
    {{"debug"}, false, nullptr, false, false, "", "", true},
    // Names that hold an option's text are only names.
    {{"-destination", "/out/x.ts", "-overlay", "/rec/pre-installation video.mp4"},
     false,
     nullptr,
     true,
     true,
     "/out/x.ts",
     "/rec/pre-installation video.mp4",
     false},
    {{"-destination", "/out/my-overlay-copy.ts", "-overlay", "/rec/clip.mp4"},
     false,
     nullptr,
     true,
     true,
     "/out/my-overlay-copy.ts",
     "/rec/clip.mp4",
     false},
    {{"-destination", "/out/x.ts", "-overlay", "/rec/q\"uote.mp4"},
     false,
     nullptr,
     true,
     true,
     "/out/x.ts",
     "/rec/q\"uote.mp4",
     false},
    {{"-destination", "\"/out/x.ts\"", "-overlay", "\"/rec/a.mp4\""},
     false,
     nullptr,
     true,
     true,
     "\"/out/x.ts\"",
     "\"/rec/a.mp4\"",
     false},
    {{"/home/debugger/pkg/Export.qvplayer"},
     false,
     "/home/debugger/pkg/Export.qvplayer",
     false,
     false,
     "",
     "",
     false},
    {{"-destination", "/o.ts", "-overlay", "/rec/debug.mp4"},
     false,
     nullptr,
     true,
     true,
     "/o.ts",
     "/rec/debug.mp4",
     false},
    // A package path: the other arguments joined with single blanks, when
    // they name a marker file in any case.
    {{"/media/Case", "12/EXPORT.QVPLAYER"},
     false,
     "/media/Case 12/EXPORT.QVPLAYER",
     false,
     false,
     "",
     "",
     false},
    {{"/media/My", "Case", "debug", "a.qvplayer"},
     false,
     "/media/My Case a.qvplayer",
     false,
     false,
     "",
     "",
     true},
    {{"/media/pkg/a.qvplayer", "-INSTALL"}, true, "/media/pkg/a.qvplayer", false, false, "", "", false},
    {{"/media/pkg/readme.txt"}, false, nullptr, false, false, "", "", false},
    {{"-destination", "/out/a.qvplayer.ts", "-overlay", "/rec/a.mp4"},
     false,
     nullptr,
     true,
     true,
     "/out/a.qvplayer.ts",
     "/rec/a.mp4",
     false},
    // Of an option given twice the first counts.
    {{"-overlay", "/rec/a.mp4", "-overlay", "/rec/b.mp4"},
     false,
     nullptr,
     true,
     false,
     "",
     "/rec/a.mp4",
     false},
};

TEST(CommandLine, ReadsOptionsAsWholeArgumentsAndValuesExactly)
{
    for (const Case& test : kCases) {
        std::string strTrace = "arguments:";
        for (const std::string& strArgument : test.arrArguments)
            strTrace += " [" + strArgument + "]";
        SCOPED_TRACE(strTrace);
        const CommandLine line = ParseCommandLine(test.arrArguments);
        EXPECT_EQ(line.bInstall, test.bInstall);
        EXPECT_EQ(line.bPackageArgument, test.strPackage != nullptr);
        EXPECT_EQ(line.strPackagePath, test.strPackage != nullptr ? test.strPackage : "");
        EXPECT_EQ(line.bOverlay, test.bOverlay);
        EXPECT_EQ(line.bDestination, test.bDestination);
        EXPECT_EQ(line.strDestination, test.strDestination);
        EXPECT_EQ(line.strSource, test.strSource);
        EXPECT_EQ(line.bDebug, test.bDebug);
    }
}

// The start's folder or file is the one argument that is no option, so
// "debug" may stand before or after it; two of them name nothing.
TEST(CommandLine, KeepsTheOperandsApartFromDebugInAnyPosition)
{
    const struct {
        std::vector<std::string> arrArguments;
        std::vector<std::string> arrOperands;
    } kOperandCases[] = {
        {{"/cases/pkg", "debug"}, {"/cases/pkg"}},
        {{"debug", "/cases/clip.mp4"}, {"/cases/clip.mp4"}},
        {{"debug", "/cases/clip.mp4", "debug"}, {"/cases/clip.mp4"}},
        {{"/cases/a.mp4", "/cases/b.mp4"}, {"/cases/a.mp4", "/cases/b.mp4"}},
        {{"Debug"}, {"Debug"}},
        {{"-overlay", "/rec/a.mp4", "debug"}, {}},
        {{"-INSTALL", "debug"}, {}},
    };
    for (const auto& test : kOperandCases) {
        const CommandLine line = ParseCommandLine(test.arrArguments);
        EXPECT_EQ(line.arrOperands, test.arrOperands) << test.arrArguments.front();
    }
}

} // namespace
