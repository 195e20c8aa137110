// qvvinspect --clip: the range read as "Go To Frame" reads it, the files it
// leaves, its refusals, and Ctrl+C or a termination signal in the middle.

#include "ProgramRun.h"
#include "frames/FrameClips.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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
        {{"--from", "1", "--to", "2", "--out", out / "clip.ts"}, 1, "Name it .mp4"},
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

// --package only names the package the provenance speaks of: the package
// the recording lies in is kept from every output all the same, whichever
// mark (a package marker or a checksum list) shows it and however far above
// the recording it lies.
TEST(ClipCommand, NamingAnotherPackageNeverWritesIntoTheRecordingsOwn)
{
    SKIP_WITHOUT_CLIPS();
    const ClipCommandPackage& package = Package();
    TempFolder dir("qvvclipcli-two");
    const std::string strOther = dir.Folder("other");
    dir.File("other/other.qvplayer");
    // A package shown by its checksum list alone, three folders above its
    // recording.
    const std::string strListed = dir.Folder("listed");
    const std::string strDeep = dir.Folder("listed/EVENT2/CAR7/1") + "/front_20150611154500.mp4";
    std::filesystem::copy_file(package.strVideo, strDeep);
    dir.File("listed/manifest-sha256.txt", "0000000000000000000000000000000000000000000000000000000000000000"
                                           "  EVENT2/CAR7/1/front_20150611154500.mp4\n");
    struct Row {
        std::string strSource;
        std::string strOut;
        const char* pWhy;
    };
    const Row arrRows[] = {
        {package.strVideo, package.strPackage + "/x.mp4", "export.qvplayer"},
        {package.strVideo, package.strPackage + "/EVENT1/x.mp4", "export.qvplayer"},
        {package.strVideo, strOther + "/x.mp4", "the package folder"},
        {strDeep, strListed + "/EVENT2/x.mp4", "manifest-sha256.txt"},
    };
    const auto packageBefore = qvvtest::FolderState(package.strPackage);
    const auto twoBefore = qvvtest::FolderState(dir.Root());
    for (const Row& row : arrRows) {
        SCOPED_TRACE(row.strOut);
        const ProgramRun run = Inspect({"--clip", row.strSource, "--from", "1", "--to", "2", "--package",
                                        strOther, "--out", row.strOut});
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.err.find(row.pWhy), std::string::npos) << run.err;
    }
    EXPECT_EQ(qvvtest::FolderState(package.strPackage), packageBefore);
    EXPECT_EQ(qvvtest::FolderState(dir.Root()), twoBefore);
    // Outside both, the clip is made.
    TempFolder out("qvvclipcli-out");
    const ProgramRun made = Inspect({"--clip", package.strVideo, "--from", "1", "--to", "2", "--package",
                                     strOther, "--out", out / "x.mp4"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "x.provenance.json"));
    EXPECT_EQ(qvvtest::FolderState(package.strPackage), packageBefore);
}

// Under a file-size limit the clip's write fails instead of killing the
// run: it says so and leaves nothing. Work files a killed run left behind
// go with the next run into the folder; those of a live run stay.
TEST(ClipCommand, AFileSizeLimitIsReportedAndWorkFilesOfKilledRunsGo)
{
    SKIP_WITHOUT_CLIPS();
    const ClipCommandPackage& package = Package();
    TempFolder out("qvvclipcli-out");
    const pid_t nEnded = fork();
    if (nEnded == 0)
        _exit(0);
    ASSERT_GT(nEnded, 0);
    waitpid(nEnded, nullptr, 0);
    const std::string strAbandoned = ".qvv-" + std::to_string(nEnded) + "-a1b2c3";
    const std::string strLive = ".qvv-" + std::to_string(getpid()) + "-d4e5f6";
    out.File(strAbandoned, "a killed run's clip");
    out.File(strLive, "a running clip");
    const ProgramRun run = qvvtest::RunProgram(
        "/bin/sh", {"-c", "ulimit -f 8 && exec \"$0\" \"$@\"", QVV_BIN_DIR "/qvvinspect", "--clip",
                    package.strVideo, "--from", "1", "--to", "300", "--out", out / "clip.mp4"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("the file-size limit was reached"), std::string::npos) << run.err;
    std::vector<std::string> arrLeft;
    for (const auto& entry : std::filesystem::directory_iterator(out.Root()))
        arrLeft.push_back(entry.path().filename().string());
    EXPECT_EQ(arrLeft, std::vector<std::string>{strLive});
}

// A recording of an odd size keeps every pixel in a copy with captions: the
// encoder's even size is reached with a black edge, which the provenance
// names with the picture's own size.
TEST(ClipCommand, AnOddSizedRecordingLosesNoPixelInACaptionedCopy)
{
    SKIP_WITHOUT_CLIPS();
    TempFolder dir("qvvclipcli-odd");
    const std::string strSource = dir.Folder("recording") + "/odd.mp4";
    const std::string strClip = dir.Folder("out") + "/odd-clip.mp4";
    ASSERT_EQ(RunProgram("ffmpeg",
                         {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                          "testsrc2=s=1284x722:r=25", "-vf", "format=yuv444p,crop=1283:721:0:0", "-frames:v",
                          "10", "-c:v", "libx264", "-preset", "ultrafast", "-crf", "12", strSource},
                         {}, 60s)
                  .status,
              0);
    const ProgramRun run =
        Inspect({"--clip", strSource, "--from", "2", "--to", "6", "--captions", "frame", "--out", strClip});
    ASSERT_EQ(run.status, 0) << run.err;
    const ProgramRun size = RunProgram(
        "ffprobe", {"-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", strClip}, {},
        60s);
    EXPECT_EQ(size.out.substr(0, size.out.find('\n')), "1284,722");
    // One line of grey levels of a picture of a file (nFrame from 0).
    const auto line = [](const std::string& strPath, int nFrame, const std::string& strCrop) {
        return RunProgram("ffmpeg",
                          {"-hide_banner", "-loglevel", "error", "-i", strPath, "-vf",
                           "select=eq(n\\," + std::to_string(nFrame) + "),format=gray,crop=" + strCrop,
                           "-frames:v", "1", "-f", "rawvideo", "-"},
                          {}, 60s)
            .out;
    };
    // The source's last column and row are in the clip; past them, black.
    const std::string strLastColumn = line(strClip, 0, "1:700:1282:0");
    const std::string strSourceColumn = line(strSource, 1, "1:700:1282:0");
    ASSERT_EQ(strLastColumn.size(), 700u);
    ASSERT_EQ(strSourceColumn.size(), 700u);
    int nDiffering = 0;
    for (std::size_t i = 0; i < strLastColumn.size(); ++i)
        nDiffering += std::abs(static_cast<unsigned char>(strLastColumn[i]) -
                               static_cast<unsigned char>(strSourceColumn[i])) > 24;
    EXPECT_LT(nDiffering, 35) << "of the source's last column's 700 pixels";
    for (const std::string& strEdge : {line(strClip, 0, "1:722:1283:0"), line(strClip, 0, "1284:1:0:721")}) {
        ASSERT_FALSE(strEdge.empty());
        for (const char c : strEdge)
            ASSERT_LE(static_cast<unsigned char>(c), 24);
    }
    std::ifstream provenanceFile(dir / "out/odd-clip.provenance.json");
    const std::string strProvenance((std::istreambuf_iterator<char>(provenanceFile)),
                                    std::istreambuf_iterator<char>());
    EXPECT_NE(
        strProvenance.find("\"picture\": \"1283x721, the recording's own size, every pixel, padded to "
                           "1284x722 with a black edge of 1 column on the right and 1 row at the bottom\""),
        std::string::npos)
        << strProvenance;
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
