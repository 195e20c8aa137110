/*
 * Runs the built qvvinspect program as a child process against packages made in temporary folders,
 * and checks its exit status, its standard output and its standard error. LibraryPackage makes a
 * fresh folder and lays files into it; Inspect forks, sends the child's output and errors into two
 * files in a second temporary folder, runs the program, waits for it, then reads both files back.
 * The tests check the JSON document, the indented tree, a package without videos, and refused
 * folders and usage.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A package made for one test in a fresh temporary folder, removed afterwards.
class LibraryPackage {
  public:
    // mkdtemp fills in the XXXXXX of the buffer in place, so pattern holds the made folder's path
    // afterwards; on failure the test is marked failed but the object is still built with the
    // pattern as its root.
    LibraryPackage()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvvinspect-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_root = pattern;
    }
    ~LibraryPackage()
    {
        std::error_code ignored;
        // The error_code form of remove_all reports failure there instead of throwing, so a
        // destructor never throws.
        std::filesystem::remove_all(m_root, ignored);
    }
    // Copying is refused so that only one object ever removes the folder.
    LibraryPackage(const LibraryPackage&) = delete;
    LibraryPackage& operator=(const LibraryPackage&) = delete;

    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    // Missing parent folders are made first; an empty content makes an empty file, and binary mode
    // writes the bytes as given.
    void File(const std::string& relative, const std::string& content = {}) const
    {
        const std::filesystem::path path = Path(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

  private:
    std::string m_root;
};

struct InspectorRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the real qvvinspect with the arguments and collects what it printed.
InspectorRun Inspect(const std::vector<std::string>& arguments)
{
    // QVV_BIN_DIR is joined to the name by literal concatenation; the check only records a
    // failure, the run still goes on, and a failed execv then gives status 127.
    const std::string program = QVV_BIN_DIR "/qvvinspect";
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";
    // The captured output lives in its own temporary folder, removed when Inspect returns, after
    // both files have been read.
    const LibraryPackage capture;
    const std::string outPath = capture.Path("out"), errPath = capture.Path("err");

    // execv takes a null-ended array of non-const pointers; the strings stay alive for the whole
    // call because program and arguments outlive it.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    InspectorRun run;
    const pid_t child = fork();
    // In the child, the two files replace descriptors 1 and 2; any failure, or an execv that
    // returns, ends the child with _exit(127) so the parent's test machinery does not run a second
    // time in it.
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // status stays -1 when fork or waitpid failed or the child ended by a signal rather than by
    // exiting.
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    // Reading only after the child has exited means everything it wrote is in the files.
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

// Builds one video's JSON object in the key order expected; the values go in unescaped, so callers
// pass text already escaped, as quotedFlat is.
std::string Video(const std::string& label, const std::string& path, const std::string& left,
                  const std::string& right)
{
    return R"({"label":")" + label + R"(","path":")" + path + R"(","fullPath":")" + path +
           R"(","audioLeft":")" + left + R"(","audioRight":")" + right + R"("})";
}

TEST(LibraryInspector, PrintsThePackageAsOneJsonDocument)
{
    LibraryPackage package;
    package.File("pkg/E1/meta.xml", R"(<m><stream num="1" audio-left="Officer" audio-right="Dash"/>)"
                                    R"(<stream num="2" audio-left="Rear"/></m>)");
    package.File("pkg/E1/1/CAR12_20150612093000_0001.mp4");
    package.File("pkg/E1/1/CAR12_20150612093000_0002.ts");
    package.File("pkg/E1/2/CAR12_20150612093000_0001.ts");
    package.File("pkg/E1/audit/E1.qvva", "<qvva/>");
    package.File("pkg/F\xFF \"q\"/clip.wmv");
    package.File("pkg/NoVideo/notes.txt");

    const InspectorRun run = Inspect({"--json", package.Path("pkg")});
    EXPECT_EQ(run.status, 0) << run.err;

    const std::string base = package.Path("pkg");
    // The byte \xFF is expected as the UTF-8 replacement character (EF BF BD), and the quotes in
    // the folder's name as \".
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

TEST(LibraryInspector, PrintsAReadableTree)
{
    LibraryPackage package;
    package.File("pkg/E1/2/CAR12_20150612093000_0001.ts");
    package.File("pkg/E1/2/meta.xml", R"(<m><stream num="2" audio-left="Rear" audio-right="Cage"/></m>)");

    const InspectorRun run = Inspect({package.Path("pkg")});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& text :
         {std::string("CAR12 / Imported On: 2015-06-12"), std::string("Camera 2"), std::string("Video-1"),
          package.Path("pkg/E1/2/CAR12_20150612093000_0001.ts"), std::string("Rear"), std::string("Cage")})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << " missing in:\n" << run.out;
    // Each level is indented below the one it belongs to.
    EXPECT_LT(run.out.find("CAR12 / Imported On"), run.out.find("  Camera 2"));
    // Each level down adds two spaces of indentation.
    EXPECT_LT(run.out.find("  Camera 2"), run.out.find("    Video-1"));
}

TEST(LibraryInspector, AnEmptyPackageHasNoEvents)
{
    LibraryPackage package;
    package.File("pkg/NoVideo/notes.txt");

    const InspectorRun run = Inspect({"--json", package.Path("pkg")});
    EXPECT_EQ(run.status, 0);
    // A package with no video gives an empty events list, status 0 and nothing on standard error.
    EXPECT_EQ(run.out, R"({"base":")" + package.Path("pkg") + R"(","events":[]})" + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(LibraryInspector, RejectsFoldersItCannotReadAndWrongUsage)
{
    LibraryPackage package;
    package.File("file.ts");

    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{package.Path("missing")}, 2},      {{"--json", package.Path("file.ts")}, 2},     {{}, 64},
        {{"--bogus", package.Path("")}, 64}, {{package.Path("a"), package.Path("b")}, 64},
    };
    for (const auto& c : cases) {
        const InspectorRun run = Inspect(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
        // A refused folder is reported on exactly one line of standard error.
        if (c.status == 2) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
}

} // namespace
