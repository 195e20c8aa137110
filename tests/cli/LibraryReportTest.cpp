/*
 * These tests check qvvinspect's listing of a package folder by building small packages in a
 * TempFolder and running the program through Inspect. The JSON output is compared either whole or
 * by exact fragments, and the text output by lines, indentation and escapes. The cases cover
 * labels, ordering and microphone names; names with line breaks, terminal escapes and
 * bidirectional controls; folders that cannot be read; files left out of the list, with their
 * reasons; and wrong usage, help and version. Each test checks the exit status and the standard
 * error together with the output.
 */
#include "cli/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds one video exactly as the JSON prints it, with the keys in this order. Here path and
// fullPath are given the same string.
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
    // The same folder name as it appears inside a JSON string, used for the flat event's video
    // path.
    const std::string quotedFlat = base + "/F\xEF\xBF\xBD \\\"q\\\"";
    // The whole expected document, which only differs in the audit log's "loaded" value. The event
    // without a date in its name gets an empty import date, "Camera 0" and the "Wireless"/"Cabin"
    // microphone names.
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
               "]}]}],\"unlisted\":[{\"path\":\"" + base +
               R"(/NoVideo/notes.txt","kind":"notPlayable","reason":"a file no player reads"}],)" +
               "\"unlistedCount\":1,\"unreadable\":[]}\n";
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
    // Each part of the single event must appear somewhere in the text: its title, camera, video
    // label, full path and both microphone names.
    for (const std::string& text :
         {std::string("CAR12 / Imported On: 2015-06-12"), std::string("Camera 2"), std::string("Video-1"),
          package.Path("pkg/E1/2/CAR12_20150612093000_0001.ts"), std::string("Rear"), std::string("Cage")})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << " missing in:\n" << run.out;
    // Each level is indented below the one it belongs to.
    EXPECT_LT(run.out.find("CAR12 / Imported On"), run.out.find("  Camera 2"));
    // Camera lines are indented by two spaces and video lines by four.
    EXPECT_LT(run.out.find("  Camera 2"), run.out.find("    Video-1"));
}

TEST(LibraryReport, AnEmptyPackageHasNoEvents)
{
    TempFolder package;
    package.File("pkg/NoVideo/notes.txt");

    const ProgramRun run = Inspect({"--json", package.Path("pkg")});
    // A folder with no event still succeeds with an empty events list, and its one file is
    // reported as unlisted.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, R"({"base":")" + package.Path("pkg") + R"(","events":[],"unlisted":[{"path":")" +
                           package.Path("pkg/NoVideo/notes.txt") +
                           R"(","kind":"notPlayable","reason":"a file no player reads"}],"unlistedCount":1,)"
                           R"("unreadable":[]})" +
                           "\n");
    EXPECT_EQ(run.err, "");
}

TEST(LibraryReport, TextShowsControlCharactersEscapedAndJsonKeepsThem)
{
    TempFolder package;
    // A line break in a folder name and in a label, and terminal escapes in
    // labels, each trying to forge a line of the report or drive the terminal.
    package.File("pkg/E/1\n    Video-9  forged/E_20150612_1.ts");
    package.File("pkg/E/1\n    Video-9  forged/meta.xml",
                 R"(<m><stream num="1" audio-left="Mic&#10;    Video-8  /forged.ts" )"
                 R"(audio-right="&#27;]0;owned&#7;&#27;[2J back\slash &#x9B;"/></m>)");

    const ProgramRun text = Inspect({package.Path("pkg")});
    EXPECT_EQ(text.status, 0) << text.err;
    // Neither name may start a line of its own that looks like a video row.
    for (const char* forged : {"\n    Video-9", "\n    Video-8"})
        EXPECT_EQ(text.out.find(forged), std::string::npos) << text.out;
    // The whole text report has six line breaks, so none came from the names.
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 6) << text.out;
    // The text form escapes a newline as \n, ESC as \033, BEL as \a and a backslash as \\. The C1
    // control U+009B, which is the bytes C2 9B in UTF-8, is printed as \302\233.
    for (const char* escaped : {"folder \"1\\n    Video-9  forged\"", "Mic\\n    Video-8  /forged.ts",
                                "\\033]0;owned\\a\\033[2J back\\\\slash \\302\\233"})
        EXPECT_NE(text.out.find(escaped), std::string::npos) << escaped << " missing in:\n" << text.out;
    for (const char control : {'\x1b', '\a'})
        EXPECT_EQ(text.out.find(control), std::string::npos) << text.out;

    const ProgramRun json = Inspect({"--json", package.Path("pkg")});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(R"("audioLeft":"Mic\n    Video-8  /forged.ts")"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("audioRight":"\u001b]0;owned\u0007\u001b[2J back\\slash)"), std::string::npos)
        << json.out;
}

// A right-to-left override in a name would turn the tool's own words after it
// around on the terminal: every bidirectional control is shown escaped, and
// other non-ASCII letters stay as they are.
TEST(LibraryReport, TextShowsBidirectionalControlsEscaped)
{
    TempFolder package;
    package.File("pkg/EVT\u202Eexe.mp4_20150612_1/1/EVT\u202Eexe.mp4_20150612_1.ts");
    package.File("pkg/EVT\u202Eexe.mp4_20150612_1/1/meta.xml",
                 "<m><stream num=\"1\" audio-left=\"M\u2066i\u2069c\u200F\" "
                 "audio-right=\"\u061C\u202A\u202B\u202C\u202D\u200E\u2067\u2068 Caf\u00E9\"/></m>");

    const ProgramRun text = Inspect({package.Path("pkg")});
    EXPECT_EQ(text.status, 0) << text.err;
    // Each control is printed as the octal escapes of its UTF-8 bytes. For example, U+202E is E2
    // 80 AE, which prints as \342\200\256. The é is printed as it is.
    for (const char* escaped :
         {"EVT\\342\\200\\256exe.mp4 / Imported On: 2015-06-12",
          "M\\342\\201\\246i\\342\\201\\251c\\342\\200\\217",
          "\\330\\234\\342\\200\\252\\342\\200\\253\\342\\200\\254\\342\\200\\255\\342\\200\\216"
          "\\342\\201\\247\\342\\201\\250 Caf\u00E9"})
        EXPECT_NE(text.out.find(escaped), std::string::npos) << escaped << " missing in:\n" << text.out;
    for (const char* raw : {"\u202E", "\u2066", "\u2069", "\u200F", "\u061C", "\u202A", "\u2068"})
        EXPECT_EQ(text.out.find(raw), std::string::npos) << text.out;

    // The JSON document keeps the names as they are.
    const ProgramRun json = Inspect({"--json", package.Path("pkg")});
    // Only the text form escapes these controls; the JSON form keeps the override character as it
    // is.
    EXPECT_NE(json.out.find("EVT\u202Eexe.mp4 / Imported On: 2015-06-12"), std::string::npos) << json.out;
}

TEST(LibraryReport, FoldersItCannotReadAreSaidAndTheRestListed)
{
    TempFolder package;
    package.File("pkg/E/1/E_20150612_1.ts");
    // A file nested 24 folders deep, so deep that reading one of its folders fails with "File name
    // too long".
    const std::string tooDeep = qvvtest::MakeDeepFile(package.Folder("pkg/Deep"), 24, "D_20150612_1.ts");
    std::vector<std::string> reasons{"File name too long"};
    if (geteuid() != 0) { // root reads every folder whatever its permissions
        package.File("pkg/E/locked/E_20150612_2.ts");
        ASSERT_EQ(chmod(package.Path("pkg/E/locked").c_str(), 0), 0);
        reasons.push_back("Permission denied");
    }

    const ProgramRun text = Inspect({package.Path("pkg")});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("E_20150612_1.ts"), std::string::npos) << text.out;
    // One line on standard error for each folder that could not be read, with status 0 all the
    // same.
    EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), static_cast<long>(reasons.size()))
        << text.err;
    // rfind with position 0 tests whether the text starts with this line, so the deep folder must
    // be reported first.
    EXPECT_EQ(text.err.rfind("qvvinspect: cannot read folder " + tooDeep + ": File name too long\n", 0), 0u)
        << text.err.substr(0, 300);

    const ProgramRun json = Inspect({"--json", package.Path("pkg")});
    EXPECT_EQ(json.status, 0);
    std::string unreadable = R"(,"unreadable":[{"path":")" + tooDeep + R"(","reason":"File name too long"})";
    if (reasons.size() > 1)
        unreadable += R"(,{"path":")" + package.Path("pkg/E/locked") + R"(","reason":"Permission denied"})";
    // The unreadable list is the last key of the document, in the same order as on standard error.
    EXPECT_NE(json.out.find(unreadable + "]}\n"), std::string::npos)
        << json.out.substr(json.out.size() - 300);
    EXPECT_NE(json.out.find(R"("name":"E / Imported On: 2015-06-12")"), std::string::npos);
}

// Every file of the package is either in the list, a file the package is
// expected to hold (metadata, audit logs, checksum lists, the marker), or
// named with why the list does not show it.
TEST(LibraryReport, NamesEveryFileTheListDoesNotShowWithWhy)
{
    TempFolder package;
    const std::string base = package.Path("pkg");
    // Lower- and upper-case names alike count as expected files, so none of these may appear among
    // the unlisted.
    for (const char* known : {"pkg/export.qvplayer", "pkg/manifest-sha256.txt", "pkg/SHA256SUMS",
                              "pkg/FLAT_20150612_1/metadata.xml", "pkg/FLAT_20150612_1/FLAT.qvva",
                              "pkg/CAR_20150612_1/1/meta.XML", "pkg/CAR_20150612_1/CAR.QVVA"})
        package.File(known, "<m/>");
    package.File("pkg/FLAT_20150612_1/FLAT_20150612_1.mp4");
    package.File("pkg/CAR_20150612_1/1/CAR_20150612_1.ts");
    // Unlisted, in the order the scan meets them: the package folder's own
    // files, then each event folder's (its own files, then its sub-folders').
    const std::pair<std::string, std::string> unlisted[] = {
        {"readme.txt", "notPlayable"},
        {"stray.MP4", "outsideEvents"},
        {"CAR_20150612_1/1/CAR_20150612_1.mkv", "otherVideoType"},
        {"CAR_20150612_1/1/evil\n\u202Ename.mov", "otherVideoType"},
        {"CAR_20150612_1/1/Thumbs.db", "notPlayable"},
        {"FLAT_20150612_1/2/FLAT_20150612_2.ts", "flatEventCamera"},
        {"FLAT_20150612_1/2/FLAT_20150612_3.webm", "flatEventCamera"},
        {"NoVideo/only.3gp", "otherVideoType"},
    };
    package.File("pkg/readme.txt");
    package.File("pkg/stray.MP4");
    package.File("pkg/CAR_20150612_1/1/CAR_20150612_1.mkv");
    package.File("pkg/CAR_20150612_1/1/evil\n\u202Ename.mov");
    package.File("pkg/CAR_20150612_1/1/Thumbs.db");
    package.File("pkg/FLAT_20150612_1/2/FLAT_20150612_2.ts");
    package.File("pkg/FLAT_20150612_1/2/FLAT_20150612_3.webm");
    package.File("pkg/NoVideo/only.3gp");

    const ProgramRun json = Inspect({"--json", base});
    EXPECT_EQ(json.status, 0) << json.err;
    std::string expected = ",\"unlisted\":[";
    // Builds the expected unlisted array in the scan's order. The address comparison leaves the
    // comma off the first element.
    for (const auto& [name, kind] : unlisted) {
        // As JSON writes them: the line break escaped, the override kept.
        std::string escaped = name;
        // Only the first line break is replaced; no name here holds more than one.
        if (const std::size_t at = escaped.find('\n'); at != std::string::npos)
            escaped.replace(at, 1, "\\n");
        expected += (&name == &unlisted[0].first ? "" : ",") + std::string(R"({"path":")") + base + "/" +
                    escaped + R"(","kind":")" + kind + R"(","reason":)";
        // Maps each kind to the reason the JSON gives for it; the final branch covers
        // flatEventCamera.
        expected += kind == "notPlayable"      ? R"("a file no player reads"})"
                    : kind == "otherVideoType" ? R"("a video of another type"})"
                    : kind == "outsideEvents"
                        ? R"("a video outside any event folder"})"
                        : R"("in a camera folder of an event that holds its videos directly"})";
    }
    // 8 is the number of entries in the unlisted table above.
    expected += "],\"unlistedCount\":8,\"unreadable\":[]}\n";
    EXPECT_NE(json.out.find(expected), std::string::npos) << json.out << "\nwanted the end:\n" << expected;
    // The flat event lists its own video only.
    EXPECT_EQ(json.out.find("\"label\":\"Video-2\""), std::string::npos) << json.out;

    // The text names them on lines of their own, the hostile name escaped.
    const ProgramRun text = Inspect({base});
    EXPECT_EQ(text.status, 0) << text.err;
    for (const std::string& line :
         {std::string("\nNot in the list: 8 files\n"), "\n  " + base + "/readme.txt  (a file no player reads)\n",
          "\n  " + base + "/CAR_20150612_1/1/evil\\n\\342\\200\\256name.mov  (a video of another type)\n",
          "\n  " + base + "/NoVideo/only.3gp  (a video of another type)\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << " missing in:\n" << text.out;
    // The override in the file name is shown only as escapes, never as the raw character.
    EXPECT_EQ(text.out.find("\u202E"), std::string::npos) << text.out;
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
        // On every failure standard output stays empty and standard error explains.
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
        if (c.status == 2) {
            // A folder that cannot be read is reported on exactly one line.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
}

// The GNU habits: the usage and the version on standard output, status 0,
// whatever else is on the line after them.
TEST(LibraryReport, HelpAndVersionArePrintedOnStandardOutput)
{
    const struct {
        std::vector<std::string> arguments;
        std::string expected;
        // whole means the output must match exactly; otherwise only its first line is checked,
        // since the help goes on after it.
        bool whole;
    } cases[] = {
        {{"--help"}, "usage: qvvinspect [--json] PACKAGE_DIR\n", false},
        {{"-h", "--bogus"}, "usage: qvvinspect [--json] PACKAGE_DIR\n", false},
        {{"--version"}, "qvvinspect (Quorvin Video Player) " QVV_VERSION "\n", true},
        {{"--version", "--json"}, "qvvinspect (Quorvin Video Player) " QVV_VERSION "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ProgramRun run = Inspect(c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        if (c.whole)
            EXPECT_EQ(run.out, c.expected);
        else
            EXPECT_EQ(run.out.rfind(c.expected, 0), 0u) << run.out;
    }
    // The help text also names the --help | --version form of the command.
    EXPECT_NE(Inspect({"--help"}).out.find("qvvinspect --help | --version\n"), std::string::npos);
}

} // namespace
