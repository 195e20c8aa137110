#include "cli/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Video(const std::string& label, const std::string& path, const std::string& left,
                  const std::string& right)
{
    return R"({"label":")" + label + R"(","path":")" + path + R"(","fullPath":")" + path +
           R"(","audioLeft":")" + left + R"(","audioRight":")" + right + R"("})";
}

TEST(LibraryReport, PrintsThePackageAsOneJsonDocument)
{
    TempFolder package;
    package.File("pkg/E1/meta.xml", R"(<m><stream num="1" audio-left="Officer" audio-right="Dash"/>)"
                                    R"(<stream num="2" audio-left="Rear"/></m>)");
    package.File("pkg/E1/1/CAR12_20150612093000_0001.mp4");
    package.File("pkg/E1/1/CAR12_20150612093000_0002.ts");
    package.File("pkg/E1/2/CAR12_20150612093000_0001.ts");
    package.File("pkg/E1/audit/E1.qvva", "<qvva/>");
    package.File("pkg/F\xFF \"q\"/clip.wmv");
    package.File("pkg/NoVideo/notes.txt");

    const ProgramRun run = Inspect({"--json", package.Path("pkg")});
    EXPECT_EQ(run.status, 0) << run.err;

    const std::string base = package.Path("pkg");
    const std::string quotedFlat = base + "/F\xEF\xBF\xBD \\\"q\\\"";
    const auto expected = [&](const char* loaded) {
        return R"({"base":")" + base + R"(","events":[)" +
               R"({"name":"CAR12 / Imported On: 2015-06-12","auditLog":{"path":")" + base +
               R"(/E1/audit/E1.qvva","loaded":)" + loaded + R"(},"cameras":[)" +
               R"({"label":"Camera 1","name":"1","path":")" + base + R"(/E1/1","videos":[)" +
               Video("Video-1", base + "/E1/1/CAR12_20150612093000_0002.ts", "Officer", "Dash") + "," +
               Video("Video-2", base + "/E1/1/CAR12_20150612093000_0001.mp4", "Officer", "Dash") + "]}," +
               R"({"label":"Camera 2","name":"2","path":")" + base + R"(/E1/2","videos":[)" +
               Video("Video-1", base + "/E1/2/CAR12_20150612093000_0001.ts", "Rear", "Dash") + "]}]}," +
               R"({"name":"clip.wmv / Imported On: ","auditLog":{"path":"","loaded":false},"cameras":[)" +
               R"({"label":"Camera 0","name":"F)"
               "\xEF\xBF\xBD"
               R"( \"q\"","path":")" +
               base + R"(","videos":[)" + Video("Video-1", quotedFlat + "/clip.wmv", "Wireless", "Cabin") +
               "]}]}]}\n";
    };
    // Whether "<qvva/>" counts as a readable log is the audit reader's
    // business; everything else in the document is fixed.
    EXPECT_TRUE(run.out == expected("true") || run.out == expected("false")) << "got:\n"
                                                                             << run.out << "\nwanted:\n"
                                                                             << expected("false");
}

TEST(LibraryReport, PrintsAReadableTree)
{
    TempFolder package;
    package.File("pkg/E1/2/CAR12_20150612093000_0001.ts");
    package.File("pkg/E1/2/meta.xml", R"(<m><stream num="2" audio-left="Rear" audio-right="Cage"/></m>)");

    const ProgramRun run = Inspect({package.Path("pkg")});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& text :
         {std::string("CAR12 / Imported On: 2015-06-12"), std::string("Camera 2"), std::string("Video-1"),
          package.Path("pkg/E1/2/CAR12_20150612093000_0001.ts"), std::string("Rear"), std::string("Cage")})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << " missing in:\n" << run.out;
    // Each level is indented below the one it belongs to.
    EXPECT_LT(run.out.find("CAR12 / Imported On"), run.out.find("  Camera 2"));
    EXPECT_LT(run.out.find("  Camera 2"), run.out.find("    Video-1"));
}

TEST(LibraryReport, AnEmptyPackageHasNoEvents)
{
    TempFolder package;
    package.File("pkg/NoVideo/notes.txt");

    const ProgramRun run = Inspect({"--json", package.Path("pkg")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, R"({"base":")" + package.Path("pkg") + R"(","events":[]})" + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(LibraryReport, RejectsFoldersItCannotReadAndWrongUsage)
{
    TempFolder package;
    package.File("file.ts");

    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{package.Path("missing")}, 2},      {{"--json", package.Path("file.ts")}, 2},     {{}, 64},
        {{"--bogus", package.Path("")}, 64}, {{package.Path("a"), package.Path("b")}, 64},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Inspect(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
        if (c.status == 2) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
}

} // namespace
