// The subtitle-overlay transcoder against the real engine; outputs are
// checked with ffprobe and by looking at decoded frames.

#include "EngineTestEnvironment.h"

#include "engine/vlc_transcode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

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
    ASSERT_EQ(Transcode(strSubtitled, strSubtitledOut), VlcTranscode::Outcome::EndReached);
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
        long long nDurationMs;
        unsigned nNum, nDen;
        Kind nExpected;
    };
    const Case arrCases[] = {
        {10000, 25, 1, Kind::LookAhead},
        {9999, 25, 1, Kind::NoLookAhead},
        {60000, 30000, 1001, Kind::LookAhead},
        {8000, 30000, 1001, Kind::NoLookAhead},
        {3600000, 5, 1, Kind::LookAhead},
        {40000, 5, 1, Kind::NoLookAhead},
        // Length or rate unknown: the chain that never holds frames back.
        {0, 25, 1, Kind::NoLookAhead},
        {-1, 25, 1, Kind::NoLookAhead},
        {60000, 0, 1, Kind::NoLookAhead},
        {60000, 25, 0, Kind::NoLookAhead},
    };
    for (const Case& test : arrCases)
        EXPECT_EQ(VlcTranscode::ChooseChain(test.nDurationMs, test.nNum, test.nDen), test.nExpected)
            << test.nDurationMs << " ms at " << test.nNum << "/" << test.nDen;
}

TEST_F(TranscodeTest, EveryFrameButTheMuxersLastReachesTheFile)
{
    // Short recordings: no look-ahead, so the encoder holds nothing back,
    // and the muxer keeps all but the very last frame. Long ones: look-ahead,
    // drained at the end; the muxer drops its last interval (200 ms).
    struct Case {
        double fSeconds;
        VlcTranscode::ChainKind nChain;
        int nAtMostLost;
    };
    const Case arrCases[] = {
        {1.0, VlcTranscode::ChainKind::NoLookAhead, 1},
        {2.0, VlcTranscode::ChainKind::NoLookAhead, 1},
        {12.0, VlcTranscode::ChainKind::LookAhead, 5},
    };
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.fSeconds);
        ClipRecipe recipe;
        recipe.fSeconds = test.fSeconds;
        recipe.fSubtitleTo = std::min(test.fSeconds - 0.2, 3.5);
        const std::string strSource = Clip("recording.mp4", recipe);
        const std::string strOut = m_dir / "recording.ts";
        VlcTranscode transcode;
        RunWithDeadline([&] { transcode.OverlayDVBS(strSource, strOut); }, 90s, "the transcode");
        transcode.ReleaseInstance();
        ASSERT_EQ(transcode.GetOutcome(), VlcTranscode::Outcome::EndReached) << transcode.ErrorText();
        EXPECT_EQ(transcode.GetChain(), test.nChain);
        const int nFrames = static_cast<int>(test.fSeconds * 25);
        EXPECT_EQ(CountVideoFrames(strSource), nFrames);
        EXPECT_GE(CountVideoFrames(strOut), nFrames - test.nAtMostLost);
    }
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
    const std::string strFifo = m_dir / "in/fifo.mp4";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    const std::string strOut = m_dir.File("out/x.ts", "an earlier output the user keeps");
    const auto before = FolderState(m_dir.Path("out"));

    struct Case {
        std::string strSource;
        const char* strError; // nullptr: the engine finds out
    };
    const Case arrCases[] = {
        {m_dir / "in/missing.mp4", "cannot read the recording"},
        // Not regular files: the engine would wait for ever on a FIFO.
        {strFifo, "is not a regular file"},
        {"/dev/null", "is not a regular file"},
        {m_dir / "in", "is not a regular file"},
        {"file://" + strRecording, "is not a file"},
        {strText, nullptr},
    };
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.strSource);
        const VlcTranscode::Outcome nOutcome = Transcode(test.strSource, strOut);
        if (test.strError != nullptr) {
            EXPECT_EQ(nOutcome, VlcTranscode::Outcome::Refused);
            EXPECT_NE(m_strError.find(test.strError), std::string::npos) << m_strError;
        } else {
            EXPECT_TRUE(nOutcome == VlcTranscode::Outcome::EngineError ||
                        nOutcome == VlcTranscode::Outcome::NoOutput)
                << static_cast<int>(nOutcome);
        }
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
