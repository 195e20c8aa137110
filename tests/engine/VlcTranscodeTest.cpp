// The subtitle-overlay transcoder against the real engine; outputs are
// checked with ffprobe and by looking at decoded frames.

#include "EngineTestEnvironment.h"

#include "engine/vlc_transcode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace qvvtest;

namespace {

TEST(TranscodeDestination, IsTheTextAsGiven)
{
    const std::pair<const char*, const char*> arrCases[] = {
        // No "." makes no folder: a folder is refused when the run starts.
        {"/out", "/out"},
        {"/out/x.ts", "/out/x.ts"},
        {"/out.old/clip", "/out.old/clip"},
        // A quote is part of a name: dropping it could name another file.
        {"/o\"u\"t/x.ts", "/o\"u\"t/x.ts"},
        {"\"\"", "\"\""},
        {" /out dir ", " /out dir "},
        // No destination at all.
        {"", ""},
        {"  \t", ""},
    };
    for (const auto& [strDestination, strExpected] : arrCases)
        EXPECT_EQ(VlcTranscode::ResolveDestination(strDestination), strExpected) << strDestination;
}

class TranscodeTest : public ::testing::Test {
  protected:
    VlcTranscode::Outcome Transcode(const std::string& strSource, const std::string& strDestination)
    {
        VlcTranscode transcode;
        RunWithDeadline([&] { transcode.OverlayDVBS(strSource, strDestination); }, 90s,
                        "the transcode of " + strSource);
        transcode.ReleaseInstance();
        EXPECT_FALSE(transcode.HasInstance());
        m_strError = transcode.ErrorText();
        if (transcode.GetOutcome() == VlcTranscode::Outcome::EndReached) {
            EXPECT_EQ(m_strError, "");
        } else {
            EXPECT_NE(m_strError, "") << "a run that wrote nothing says why";
        }
        return transcode.GetOutcome();
    }

    std::string Clip(const std::string& strName, const ClipRecipe& recipe)
    {
        const fs::path path = m_dir.Path() / "in" / strName;
        fs::create_directories(path.parent_path());
        MakeClip(path.string(), recipe);
        return path.string();
    }

    TempFolder m_dir;
    std::string m_strError; // of the last Transcode
};

// Pixels of a band of rows whose values differ by more than the tolerance.
int CountDifferent(const GreyFrame& a, const GreyFrame& b, int nFromRow, int nToRow, int nTolerance = 48)
{
    int nCount = 0;
    for (int y = nFromRow; y < nToRow; ++y)
        for (int x = 0; x < a.nWidth; ++x)
            nCount += std::abs(a.At(x, y) - b.At(x, y)) > nTolerance ? 1 : 0;
    return nCount;
}

// Pixels of a band of rows that stand out from the band's typical value.
int CountOutstanding(const GreyFrame& frame, int nFromRow, int nToRow, int nTolerance = 48)
{
    std::vector<std::uint8_t> arrBand(
        frame.arrPixels.begin() + static_cast<std::ptrdiff_t>(nFromRow) * frame.nWidth,
        frame.arrPixels.begin() + static_cast<std::ptrdiff_t>(nToRow) * frame.nWidth);
    std::vector<std::uint8_t> arrSorted = arrBand;
    std::nth_element(arrSorted.begin(), arrSorted.begin() + static_cast<std::ptrdiff_t>(arrSorted.size() / 2),
                     arrSorted.end());
    const int nMedian = arrSorted[arrSorted.size() / 2];
    return static_cast<int>(std::count_if(
        arrBand.begin(), arrBand.end(), [&](std::uint8_t v) { return std::abs(v - nMedian) > nTolerance; }));
}

TEST_F(TranscodeTest, WritesAnH264TransportStreamWithTheSubtitleBurntIn)
{
    ClipRecipe withSubtitles;
    withSubtitles.bFlatColour = true;
    const std::string strSubtitled = Clip("subtitled.mp4", withSubtitles);

    // The same picture without a subtitle track, but with a subtitle file
    // lying beside it: that file must not be burnt in.
    ClipRecipe plain = withSubtitles;
    plain.bSubtitles = false;
    const std::string strPlain = Clip("plain.mp4", plain);
    WriteSrt((m_dir.Path() / "in" / "plain.srt").string(), 0.0, 4.0, "SIDE FILE TEXT SHOULD NOT SHOW");

    const std::string strSubtitledOut = m_dir / "subtitled.ts";
    const std::string strPlainOut = m_dir / "plain.ts";
    // The subtitle track is read from a copy in a temporary folder of the
    // run's own, which goes with the run.
    const fs::path temporary = m_dir.Folder("tmp");
    const std::string strTmpDir = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const VlcTranscode::Outcome nSubtitled = Transcode(strSubtitled, strSubtitledOut);
    if (strTmpDir.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", strTmpDir.c_str(), 1);
    ASSERT_EQ(nSubtitled, VlcTranscode::Outcome::EndReached);
    EXPECT_EQ(FolderEntries(temporary), std::vector<std::string>{});
    ASSERT_EQ(Transcode(strPlain, strPlainOut), VlcTranscode::Outcome::EndReached);

    const ProbeResult probe = Probe(strSubtitledOut);
    ASSERT_TRUE(probe.bReadable) << strSubtitledOut;
    EXPECT_EQ(probe.strFormat, "mpegts");
    EXPECT_TRUE(probe.HasStream("video:h264"));
    EXPECT_TRUE(probe.HasStream("audio:aac")) << "every stream of the source is kept";

    // Halfway through the subtitle's time the lower part of the picture
    // differs; the upper part does not.
    const GreyFrame subtitled = ExtractGreyFrame(strSubtitledOut, 2.0, 320, 240);
    const GreyFrame unsubtitled = ExtractGreyFrame(strPlainOut, 2.0, 320, 240);
    ASSERT_FALSE(subtitled.arrPixels.empty());
    ASSERT_FALSE(unsubtitled.arrPixels.empty());
    EXPECT_GT(CountDifferent(subtitled, unsubtitled, 180, 240), 150) << "no subtitle in the picture";
    EXPECT_LT(CountDifferent(subtitled, unsubtitled, 0, 120), 20);
    EXPECT_LT(CountOutstanding(unsubtitled, 120, 240), 20)
        << "the subtitle file beside the recording was burnt in";

    // Shown from 0.5 s to 3.5 s, not before and not after.
    for (const double fSeconds : {0.3, 3.7}) {
        SCOPED_TRACE(fSeconds);
        const GreyFrame outside = ExtractGreyFrame(strSubtitledOut, fSeconds, 320, 240);
        ASSERT_FALSE(outside.arrPixels.empty());
        EXPECT_LT(CountDifferent(outside, unsubtitled, 180, 240), 20);
    }
}

TEST_F(TranscodeTest, AFolderDestinationIsRefusedHoweverItIsSpelt)
{
    // Once "outdir" was a folder to write into (no "." in it) and
    // "./outdir" a refused destination.
    ClipRecipe recipe;
    recipe.fSeconds = 1.0;
    const std::string strSource = Clip("recording.mp4", recipe);
    m_dir.Folder("outdir");
    m_dir.Folder("out.d");
    const auto before = FolderState(m_dir.Root());
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.Path());
    for (const std::string& strDestination :
         {std::string("outdir"), std::string("./outdir"), std::string("outdir/"), std::string("out.d"),
          m_dir / "outdir", m_dir / "in/../outdir"}) {
        SCOPED_TRACE(strDestination);
        EXPECT_EQ(Transcode(strSource, strDestination), VlcTranscode::Outcome::Refused);
        EXPECT_EQ(m_strError, "the destination " + strDestination + " is a folder; name the file to write");
        EXPECT_EQ(FolderState(m_dir.Root()), before);
    }
    fs::current_path(previous);
}

TEST_F(TranscodeTest, ChainSyntaxInTheDestinationStaysPartOfTheFileName)
{
    const std::string strSource = TestClips::Short();
    const char* const arrNames[] = {
        "out,mux=ps}.ts",
        "a}:std{access=file,mux=ps,dst=evil.ps}x.ts",
        "it's}{x.ts",
        "back\\slash,=:.ts",
        "name with  spaces .ts",
    };
    int nCase = 0;
    for (const char* strName : arrNames) {
        SCOPED_TRACE(strName);
        const fs::path folder = m_dir.Path() / ("case" + std::to_string(nCase++));
        fs::create_directories(folder);
        ASSERT_EQ(Transcode(strSource, (folder / strName).string()), VlcTranscode::Outcome::EndReached);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{strName});
        EXPECT_EQ(Probe((folder / strName).string()).strFormat, "mpegts");
    }
    // Nothing was written beside the case folders.
    EXPECT_EQ(FolderEntries(m_dir.Path()).size(), std::size(arrNames));
}

TEST(TranscodeChain, LooksAheadOnlyWhereTheEncoderGivesFramesBeforeTheEnd)
{
    using Kind = VlcTranscode::ChainKind;
    struct Case {
        int nFrames;
        unsigned nProcessors;
        Kind nExpected;
    };
    const Case arrCases[] = {
        {250, 2, Kind::LookAhead},
        {249, 2, Kind::NoLookAhead},
        {1500, 1, Kind::LookAhead},
        // 96 frame threads: the encoder may hold back 144 frames.
        {287, 64, Kind::NoLookAhead},
        {288, 64, Kind::LookAhead},
        // At most 128 frame threads, also when the processors are unknown.
        {351, 1024, Kind::NoLookAhead},
        {352, 1024, Kind::LookAhead},
        {351, 0, Kind::NoLookAhead},
        {352, 0, Kind::LookAhead},
        // Frames unknown: the chain that never holds frames back.
        {0, 2, Kind::NoLookAhead},
        {-1, 2, Kind::NoLookAhead},
    };
    for (const Case& test : arrCases)
        EXPECT_EQ(VlcTranscode::ChooseChain(test.nFrames, test.nProcessors), test.nExpected)
            << test.nFrames << " frames on " << test.nProcessors << " processors";
}

// A recording for the frame tests: a test picture that changes in every
// frame, at the given rate, with stereo AAC and, unless fCueTo is negative,
// a subtitle cue from the start to fCueTo. With B-frames (bBFrames) its
// movie file starts with an edit, as most encoders write it.
void MakeRecording(const std::string& strPath, double fSeconds, const std::string& strRate, double fCueTo,
                   bool bBFrames = false)
{
    const std::string strSeconds = std::to_string(fSeconds);
    std::vector<std::string> args = {
        "-hide_banner", "-loglevel",
        "error",        "-y",
        "-f",           "lavfi",
        "-i",           "testsrc2=size=320x240:rate=" + strRate + ":duration=" + strSeconds,
        "-f",           "lavfi",
        "-i",           "sine=frequency=440:sample_rate=48000:duration=" + strSeconds};
    const std::string strSrt = strPath + ".srt";
    if (fCueTo >= 0) {
        WriteSrt(strSrt, 0.0, fCueTo, "HELLO SUBTITLE WORLD");
        args.insert(args.end(), {"-i", strSrt, "-map", "2:s", "-c:s", "mov_text"});
    }
    args.insert(args.end(), {"-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset",
                             bBFrames ? "veryfast" : "ultrafast", "-pix_fmt", "yuv420p", "-g", "25", "-c:a",
                             "aac", "-ac", "2", strPath});
    const ProgramRun result = RunProgram("ffmpeg", args, {}, 60s);
    std::error_code error;
    fs::remove(strSrt, error);
    ASSERT_EQ(result.status, 0) << result.err;
}

// The decoded frame with this number (in display order) as 320x240 grey.
GreyFrame GreyFrameAt(const std::string& strPath, int nFrame)
{
    TempFolder dir;
    const std::string strRaw = dir / "frame.gray";
    const ProgramRun result =
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-y", "-i", strPath, "-vf",
                    "select=eq(n\\," + std::to_string(nFrame) + "),scale=320:240,format=gray", "-frames:v",
                    "1", "-f", "rawvideo", strRaw},
                   {}, 60s);
    GreyFrame frame;
    const std::string strPixels = ReadFile(strRaw);
    if (result.status != 0 || strPixels.size() != 320u * 240u)
        return frame;
    frame.nWidth = 320;
    frame.nHeight = 240;
    frame.arrPixels.assign(strPixels.begin(), strPixels.end());
    return frame;
}

TEST_F(TranscodeTest, EveryVideoFrameReachesTheCopyHoweverLongTheOtherTracks)
{
    // A cue longer than the video makes the container longer than the
    // video; the copy follows the video's own frames.
    struct Case {
        const char* strName;
        double fSeconds;
        const char* strRate;
        double fCueTo; // negative: no subtitle track
        int nFrames;
        bool bBFrames = false;
    };
    const Case arrCases[] = {
        {"1 s, cue to 10 s", 1, "25", 10, 25},
        {"2 s, cue to 10 s", 2, "25", 10, 50},
        {"10 s, cue to 12 s", 10, "25", 12, 250},
        {"1 s, cue as long", 1, "25", 1, 25},
        {"2 s, cue as long", 2, "25", 2, 50},
        {"10 s, cue as long", 10, "25", 10, 250},
        {"1 s, sound, no subtitle track", 1, "25", -1, 25},
        {"10 s at 30 fps", 10, "30", 10, 300},
        {"4 s at 12.5 fps", 4, "12.5", 4, 50},
        {"60 s", 60, "25", 60, 1500},
        // The engine's movie-file reader doubles the times of the first
        // frames of these, which then never reached the copy.
        {"4 s with B-frames and an edit", 4, "25", 4, 100, true},
    };
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.strName);
        const std::string strSource = m_dir / "in/recording.mp4";
        fs::create_directories(m_dir / "in");
        MakeRecording(strSource, test.fSeconds, test.strRate, test.fCueTo, test.bBFrames);
        ASSERT_EQ(CountVideoFrames(strSource), test.nFrames);
        const std::string strOut = m_dir / "recording.ts";
        VlcTranscode transcode;
        RunWithDeadline([&] { transcode.OverlayDVBS(strSource, strOut); }, 120s, "the transcode");
        transcode.ReleaseInstance();
        ASSERT_EQ(transcode.GetOutcome(), VlcTranscode::Outcome::EndReached) << transcode.ErrorText();
        EXPECT_EQ(transcode.GetSourceFrames(), test.nFrames);
        EXPECT_EQ(CountVideoFrames(strOut), test.nFrames);

        // The first and the last frame are the recording's own, above the
        // burnt-in text; the frames next to them would differ.
        for (const auto& [nFrame, nNeighbour] :
             {std::pair{0, 1}, std::pair{test.nFrames - 1, test.nFrames - 2}}) {
            SCOPED_TRACE(nFrame);
            const GreyFrame source = GreyFrameAt(strSource, nFrame);
            const GreyFrame neighbour = GreyFrameAt(strSource, nNeighbour);
            const GreyFrame copy = GreyFrameAt(strOut, nFrame);
            ASSERT_FALSE(source.arrPixels.empty());
            ASSERT_FALSE(neighbour.arrPixels.empty());
            ASSERT_FALSE(copy.arrPixels.empty());
            ASSERT_GT(CountDifferent(source, neighbour, 0, 150), 100)
                << "the picture does not tell frames apart";
            const int nToSource = CountDifferent(copy, source, 0, 150);
            const int nToNeighbour = CountDifferent(copy, neighbour, 0, 150);
            EXPECT_LT(nToSource * 4, nToNeighbour)
                << nToSource << " pixels differ from the recording's frame, " << nToNeighbour
                << " from the next";
        }
    }
}

TEST_F(TranscodeTest, ACopyShortOfFramesIsNotKept)
{
    // A recording cut short inside a video frame's data: its copy lacks
    // frames the frame index counts. It is not kept, the line names both
    // counts, and the destination stays as it was.
    const std::string strMade = m_dir / "in/made.mp4";
    const std::string strWhole = m_dir / "in/whole.mp4";
    fs::create_directories(m_dir / "in");
    MakeRecording(strMade, 4, "25", 4);
    // The header first, so that what is cut is the frames' data.
    ASSERT_EQ(RunProgram("ffmpeg",
                         {"-hide_banner", "-loglevel", "error", "-y", "-i", strMade, "-map", "0", "-c",
                          "copy", "-movflags", "+faststart", strWhole},
                         {}, 60s)
                  .status,
              0);
    const ProgramRun last = RunProgram("ffprobe",
                                       {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "packet=pos,size", "-of", "csv=p=0", strWhole},
                                       {}, 60s);
    ASSERT_EQ(last.status, 0);
    long long nPos = 0, nSize = 0;
    std::istringstream lines(last.out);
    for (std::string strLine; std::getline(lines, strLine);)
        if (std::sscanf(strLine.c_str(), "%lld,%lld", &nPos, &nSize) != 2)
            ADD_FAILURE() << strLine;
    ASSERT_GT(nSize, 1);
    const std::string strSource = m_dir / "in/cut.mp4";
    std::ofstream(strSource, std::ios::binary)
        << ReadFile(strWhole).substr(0, static_cast<std::size_t>(nPos + nSize / 2));

    const std::string strOut = m_dir.File("out/x.ts", "an earlier output the user keeps");
    const auto before = FolderState(m_dir.Path("out"));
    EXPECT_EQ(Transcode(strSource, strOut), VlcTranscode::Outcome::Incomplete);
    int nCopy = 0, nRecording = 0;
    ASSERT_EQ(std::sscanf(m_strError.c_str(), "the copy holds %d of the recording's %d video frames", &nCopy,
                          &nRecording),
              2)
        << m_strError;
    EXPECT_LT(nCopy, nRecording);
    EXPECT_EQ(FolderState(m_dir.Path("out")), before);
}

TEST_F(TranscodeTest, TheCopyIsCountedFrameForFrame)
{
    const std::string strSource = m_dir / "recording.mp4";
    MakeRecording(strSource, 1, "25", 1);
    CTranscodeFrameCheck check;
    const std::atomic<bool> stop{false};
    ASSERT_TRUE(check.ReadSource(strSource, stop)) << check.Error();
    EXPECT_EQ(check.SourceFrames(), 25);
    EXPECT_EQ(check.SourceDurationMs(), 1000);

    // Copies made from the recording: whole, short of a frame, without video.
    const auto Copy = [&](const std::string& strName, const std::vector<std::string>& arrOptions) {
        const std::string strCopy = m_dir / strName;
        std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-y", "-i", strSource};
        args.insert(args.end(), arrOptions.begin(), arrOptions.end());
        args.insert(args.end(), {"-f", "mpegts", strCopy});
        EXPECT_EQ(RunProgram("ffmpeg", args, {}, 60s).status, 0);
        return strCopy;
    };
    const std::pair<std::string, std::string> arrCases[] = {
        {Copy("whole.ts", {"-map", "0:v", "-map", "0:a", "-c:v", "libx264", "-preset", "ultrafast"}), ""},
        {Copy("short.ts", {"-map", "0:v", "-c:v", "libx264", "-preset", "ultrafast", "-frames:v", "24"}),
         "the copy holds 24 of the recording's 25 video frames"},
        {Copy("sound.ts", {"-map", "0:a", "-c:a", "copy"}),
         "the copy holds 0 of the recording's 25 video frames"},
        {m_dir.File("text.ts", "no transport stream"),
         "cannot count the video frames of the copy (Invalid data found when processing input); the "
         "recording has 25"},
    };
    for (const auto& [strCopy, strExpected] : arrCases)
        EXPECT_EQ(check.CheckCopy(strCopy, stop), strExpected) << strCopy;

    // A recording without a video stream is not one whose copy can be checked.
    EXPECT_FALSE(check.ReadSource(m_dir / "sound.ts", stop));
    EXPECT_EQ(check.SourceFrames(), -1);
    EXPECT_NE(check.Error().find("cannot count the video frames of the recording"), std::string::npos)
        << check.Error();
}

TEST_F(TranscodeTest, ADestinationThatIsTheSourceIsRefusedAndTheRecordingKept)
{
    ClipRecipe recipe;
    recipe.fSeconds = 1.0;
    const std::string strSource = Clip("evidence.mp4", recipe);
    m_dir.Link("in/link.ts", "evidence.mp4");
    ASSERT_EQ(::link(strSource.c_str(), (m_dir / "in/hard.ts").c_str()), 0);
    const auto before = FolderState(m_dir.Root());

    const std::string arrDestinations[] = {
        strSource,
        m_dir / "in/./evidence.mp4",
        m_dir / "in/../in//evidence.mp4",
        m_dir / "in/link.ts",
        m_dir / "in/hard.ts",
    };
    for (const std::string& strDestination : arrDestinations) {
        SCOPED_TRACE(strDestination);
        EXPECT_EQ(Transcode(strSource, strDestination), VlcTranscode::Outcome::Refused);
        EXPECT_NE(m_strError.find("is the recording itself"), std::string::npos) << m_strError;
        EXPECT_EQ(FolderState(m_dir.Root()), before);
    }
}

TEST_F(TranscodeTest, AFailedRunLeavesTheDestinationFolderAsItWas)
{
    const std::string strRecording = Clip("recording.mp4", ClipRecipe{});
    const std::string strText = m_dir.File("in/not-media.mp4", "this is not a recording\n");
    const std::string strSoundOnly = m_dir / "in/sound-only.mp4";
    ASSERT_EQ(RunProgram("ffmpeg",
                         {"-hide_banner", "-loglevel", "error", "-y", "-i", strRecording, "-map", "0:a", "-c",
                          "copy", strSoundOnly},
                         {}, 60s)
                  .status,
              0);
    const std::string strFifo = m_dir / "in/fifo.mp4";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    const std::string strOut = m_dir.File("out/x.ts", "an earlier output the user keeps");
    const auto before = FolderState(m_dir.Path("out"));

    const std::pair<std::string, const char*> arrCases[] = {
        {m_dir / "in/missing.mp4", "cannot read the recording"},
        // Not regular files: the engine would wait for ever on a FIFO.
        {strFifo, "is not a regular file"},
        {"/dev/null", "is not a regular file"},
        {m_dir / "in", "is not a regular file"},
        {"file://" + strRecording, "is not a file"},
        // Frames that cannot be counted give a copy that cannot be checked.
        {strText, "cannot count the video frames of the recording"},
        {strSoundOnly, "cannot count the video frames of the recording"},
    };
    for (const auto& [strSource, strError] : arrCases) {
        SCOPED_TRACE(strSource);
        EXPECT_EQ(Transcode(strSource, strOut), VlcTranscode::Outcome::Refused);
        EXPECT_NE(m_strError.find(strError), std::string::npos) << m_strError;
        EXPECT_EQ(FolderState(m_dir.Path("out")), before);
    }
}

TEST_F(TranscodeTest, ASuccessfulRunReplacesTheDestinationWhole)
{
    const std::string strOut = m_dir.File("out/x.ts", "an earlier output");
    ASSERT_EQ(Transcode(TestClips::Short(), strOut), VlcTranscode::Outcome::EndReached);
    EXPECT_EQ(FolderEntries(m_dir.Path("out")), std::vector<std::string>{"x.ts"}) << "nothing left beside it";
    EXPECT_TRUE(Probe(strOut).HasStream("video:h264"));

    // The output gets the permissions of any new file of this user.
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    struct stat info {};
    ASSERT_EQ(::stat(strOut.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~nMask);
}

TEST_F(TranscodeTest, ADestinationInAMissingFolderWritesNothing)
{
    const auto before = FolderState(m_dir.Root());
    EXPECT_EQ(Transcode(TestClips::Short(), m_dir / "missing/out.ts"), VlcTranscode::Outcome::Refused);
    EXPECT_NE(m_strError.find("cannot write in the folder"), std::string::npos) << m_strError;
    EXPECT_EQ(FolderState(m_dir.Root()), before);
}

TEST_F(TranscodeTest, ADestinationThatIsNoRegularFileIsRefused)
{
    m_dir.Folder("out/taken.ts");
    ASSERT_EQ(::mkfifo((m_dir / "out/pipe.ts").c_str(), 0600), 0);
    const auto before = FolderState(m_dir.Root());
    const std::pair<std::string, const char*> arrCases[] = {
        {m_dir / "out/taken.ts", "is a folder"},
        {m_dir / "out/pipe.ts", "is not a regular file"},
    };
    for (const auto& [strDestination, strError] : arrCases) {
        SCOPED_TRACE(strDestination);
        EXPECT_EQ(Transcode(TestClips::Short(), strDestination), VlcTranscode::Outcome::Refused);
        EXPECT_NE(m_strError.find(strError), std::string::npos) << m_strError;
        EXPECT_EQ(FolderState(m_dir.Root()), before);
    }
}

TEST_F(TranscodeTest, AnEmptyDestinationTranscodesNothing)
{
    for (const char* strDestination : {"", "  "}) {
        VlcTranscode transcode;
        transcode.OverlayDVBS(TestClips::Short(), strDestination);
        EXPECT_EQ(transcode.GetOutcome(), VlcTranscode::Outcome::NotRun);
        EXPECT_FALSE(transcode.HasInstance());
    }
}

} // namespace
