// qvvinspect --clip: the range read as "Go To Frame" reads it, the files it
// leaves, its refusals, and Ctrl+C or a termination signal in the middle.

#include "ProgramRun.h"
#include "frames/FrameClips.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace std::chrono_literals;

namespace {

// A qvvinspect built without Qt has no --clip; it says so, as its other
// tests check.
#ifdef QVV_INSPECT_MAKES_CLIPS
#define SKIP_WITHOUT_CLIPS()
#else
#define SKIP_WITHOUT_CLIPS() GTEST_SKIP() << "this qvvinspect is built without --clip"
#endif

// A package holding one counted recording: 300 frames at 25 a second, its
// clock from its name (15:45:00.000).
struct ClipCommandPackage {
    TempFolder dir{"qvvclipcli"};
    std::string strPackage = dir.Folder("package");
    std::string strVideo = dir.Folder("package/EVENT1/CAR12-front") + "/front_20150611154500.mp4";
    ClipCommandPackage()
    {
        qvvtest::CountedClipRecipe recipe;
        recipe.nFrames = 300;
        recipe.nKeyInterval = 30;
        qvvtest::MakeCountedClip(strVideo, recipe);
        std::ofstream(strPackage + "/export.qvplayer") << "";
    }
};

const ClipCommandPackage& Package()
{
    static const ClipCommandPackage package;
    return package;
}

std::string Field(const std::string& strJson, const std::string& strKey)
{
    const std::size_t nAt = strJson.find("\"" + strKey + "\": ");
    if (nAt == std::string::npos)
        return {};
    const std::size_t nFrom = nAt + strKey.size() + 4;
    return strJson.substr(nFrom, strJson.find_first_of(",\n}", nFrom) - nFrom);
}

} // namespace

TEST(ClipCommand, ReadsTheRangeAsGoToFrameDoes)
{
    SKIP_WITHOUT_CLIPS();
    const ClipCommandPackage& package = Package();
    struct Row {
        const char* pFrom;
        const char* pTo;
    };
    const Row arrRows[] = {
        {"101", "250"},
        {"00:00:04.000", "00:00:09.960"},
        {"00:00:04.039", "00:00:09.999"},
        {"15:45:04.000", "2015-06-11 15:45:09.960"},
    };
    for (const Row& row : arrRows) {
        SCOPED_TRACE(std::string(row.pFrom) + " to " + row.pTo);
        TempFolder out("qvvclipcli-out");
        const ProgramRun run = Inspect(
            {"--clip", package.strVideo, "--from", row.pFrom, "--to", row.pTo, "--out", out / "clip.mp4"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Exact copy of frames 101 to 250 of 300"), std::string::npos) << run.out;
        const std::string strProvenance = qvvtest::ReadFile(out / "clip.provenance.json");
        EXPECT_EQ(Field(strProvenance, "first"), "101");
        EXPECT_EQ(Field(strProvenance, "last"), "250");
        EXPECT_EQ(Field(strProvenance, "path"), "\"EVENT1/CAR12-front/front_20150611154500.mp4\"");
        EXPECT_EQ(Field(strProvenance, "camera"), "\"CAR12-front\"");
        const std::string strLine = qvvtest::ReadFile(out / "clip.sha256");
        EXPECT_NE(run.out.find("sha256: " + strLine.substr(0, 64)), std::string::npos);
    }
}

TEST(ClipCommand, RefusalsSayWhyAndLeaveNothing)
{
    SKIP_WITHOUT_CLIPS();
    const ClipCommandPackage& package = Package();
    TempFolder out("qvvclipcli-out");
    struct Row {
        std::vector<std::string> arrArgs;
        int nStatus;
        const char* pWhy;
    };
    const std::vector<Row> arrRows = {
        {{"--from", "251", "--to", "250", "--out", out / "clip.mp4"}, 64, "before frame 251"},
        {{"--from", "0", "--to", "250", "--out", out / "clip.mp4"}, 64, "There is no frame 0"},
        {{"--from", "1", "--to", "00:00:12.000", "--out", out / "clip.mp4"}, 64, "lies outside the video"},
        {{"--from", "1", "--to", "2", "--captions", "clock,colour", "--out", out / "clip.mp4"},
         64,
         "unknown caption item"},
        {{"--from", "1", "--to", "2", "--out", package.strPackage + "/clip.mp4"}, 1, "into the package"},
        {{"--from", "1", "--to", "2", "--out", out / "clip.ts"}, 1, "name it .mp4"},
        {{"--from", "1", "--to", "2"}, 64, "--clip needs --from, --to and --out"},
    };
    const auto packageBefore = qvvtest::FolderState(package.strPackage);
    for (const Row& row : arrRows) {
        std::vector<std::string> arrArgs = {"--clip", package.strVideo};
        arrArgs.insert(arrArgs.end(), row.arrArgs.begin(), row.arrArgs.end());
        SCOPED_TRACE(row.pWhy);
        const ProgramRun run = Inspect(arrArgs);
        EXPECT_EQ(run.status, row.nStatus);
        EXPECT_NE(run.err.find(row.pWhy), std::string::npos) << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(out.Root()));
    }
    EXPECT_EQ(qvvtest::FolderState(package.strPackage), packageBefore);
}

TEST(ClipCommand, CtrlCOrATerminationSignalInTheMiddleLeavesNothingAndSaysOnlySo)
{
    SKIP_WITHOUT_CLIPS();
    // Long enough to be caught while the clip is written: 20 s at 1280 x 720.
    TempFolder dir("qvvclipcli-long");
    qvvtest::CountedClipRecipe recipe;
    recipe.nWidth = 1280;
    recipe.nHeight = 720;
    recipe.nFrames = 500;
    recipe.arrCodec = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "50"};
    qvvtest::MakeCountedClip(dir / "long.mp4", recipe);
    for (const int nSignal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(nSignal);
        TempFolder out("qvvclipcli-out");
        bool bSeenWorkFile = false;
        std::chrono::steady_clock::time_point signalled;
        const ProgramRun run =
            qvvtest::RunProgram(QVV_BIN_DIR "/qvvinspect",
                                {"--clip", dir / "long.mp4", "--from", "1", "--to", "500", "--captions",
                                 "clock,frame", "--out", out / "clip.mp4"},
                                {}, 120s, [&](pid_t child) {
                                    // Stopped once its work files stand in the folder.
                                    bSeenWorkFile = qvvtest::PollUntil(
                                        [&] { return !std::filesystem::is_empty(out.Root()); }, 30s);
                                    std::this_thread::sleep_for(300ms);
                                    ::kill(child, nSignal);
                                    signalled = std::chrono::steady_clock::now();
                                });
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - signalled);
        EXPECT_TRUE(bSeenWorkFile);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 130) << run.err;
        // Nothing but the program's own line: no library has a word to add.
        EXPECT_EQ(run.err, "qvvinspect: stopped; nothing written\n");
        EXPECT_TRUE(std::filesystem::is_empty(out.Root()));
        std::cout << "signal " << nSignal << " during a clip export to the end: " << took.count() << " ms\n";
    }
}
