// The subtitle-overlay transcoder against the real engine; outputs are
// checked with ffprobe and by looking at decoded frames.

#include "EngineTestEnvironment.h"

#include "engine/vlc_transcode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace qvvtest;

namespace {

TEST(TranscodeDestination, FollowsTheDestinationRules)
{
    struct Case {
        const char* strSource;
        const char* strDestination;
        const char* strExpected;
    };
    const Case arrCases[] = {
        // A destination without any "." is a folder and gets the source's name.
        {"/rec/clip.ts", "/out", "/out/clip.ts"},
        {"/rec/clip.ts", "/out/", "/out/clip.ts"},
        {"/rec/clip.mp4", "/out", "/out/clip.mp4"},
        {"\"/rec/clip.ts\"", "/out", "/out/clip.ts"},
        {"file:///rec/clip.ts", "/out", "/out/clip.ts"},
        // Any "." makes it a file, also one in a folder name.
        {"/rec/clip.ts", "/out/x.ts", "/out/x.ts"},
        {"/rec/clip.ts", "/out.old/clip", "/out.old/clip"},
        // Every double quote goes.
        {"/rec/clip.ts", "\"/out/x.ts\"", "/out/x.ts"},
        {"/rec/clip.ts", "/o\"u\"t/x.ts", "/out/x.ts"},
        {"/rec/clip.ts", "\"/out dir\"", "/out dir/clip.ts"},
        // No destination at all, and a source without a file name, give none.
        {"/rec/clip.ts", "", ""},
        {"/rec/clip.ts", "\"\"", ""},
        {"/rec/clip.ts", "   ", ""},
        {"/rec/", "/out", ""},
    };
    for (const Case& test : arrCases) {
        EXPECT_EQ(VlcTranscode::ResolveDestination(test.strSource, test.strDestination), test.strExpected)
            << "source " << test.strSource << ", destination " << test.strDestination;
    }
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
        return transcode.GetOutcome();
    }

    std::string Clip(const std::string& strName, const ClipRecipe& recipe)
    {
        const fs::path path = m_dir.Path() / "in" / strName;
        fs::create_directories(path.parent_path());
        MakeClip(path.string(), recipe);
        return path.string();
    }

    TempDir m_dir;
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

TEST_F(TranscodeTest, AFolderDestinationGetsTheSourceFileName)
{
    ASSERT_EQ(m_dir.Path().string().find('.'), std::string::npos)
        << "the temporary folder's name holds a dot";
    ClipRecipe recipe;
    recipe.fSeconds = 1.0;
    const std::string strSource = Clip("recording.mp4", recipe);
    const fs::path out = m_dir.Path() / "out";
    fs::create_directories(out);

    ASSERT_EQ(Transcode(strSource, out.string()), VlcTranscode::Outcome::EndReached);
    EXPECT_EQ(FolderEntries(out), std::vector<std::string>{"recording.mp4"});
    const ProbeResult probe = Probe((out / "recording.mp4").string());
    EXPECT_EQ(probe.strFormat, "mpegts") << "a transport stream under the source's own name";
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

TEST_F(TranscodeTest, SourcesThatCannotBeReadEndTheRun)
{
    const std::string strText = m_dir / "not-media.mp4";
    std::ofstream(strText) << "this is not a recording\n";
    const std::string arrSources[] = {m_dir / "missing.mp4", strText};
    for (const std::string& strSource : arrSources) {
        SCOPED_TRACE(strSource);
        const fs::path folder = m_dir.Path() / "out";
        fs::create_directories(folder);
        // The engine reports an error, or finds nothing to read and reaches
        // the end: either way the run ends without a picture.
        const VlcTranscode::Outcome nOutcome = Transcode(strSource, (folder / "x.ts").string());
        EXPECT_TRUE(nOutcome == VlcTranscode::Outcome::EngineError ||
                    nOutcome == VlcTranscode::Outcome::EndReached)
            << static_cast<int>(nOutcome);
        for (const std::string& strName : FolderEntries(folder)) {
            EXPECT_EQ(strName, "x.ts");
            EXPECT_EQ(fs::file_size(folder / strName), 0u);
        }
        fs::remove_all(folder);
    }
}

TEST_F(TranscodeTest, ADestinationInAMissingFolderWritesNothing)
{
    const std::vector<std::string> arrBefore = FolderEntries(m_dir.Path());
    const std::string strDestination = m_dir / "missing/out.ts";
    EXPECT_EQ(Transcode(TestClips::Short(), strDestination), VlcTranscode::Outcome::EngineError);
    EXPECT_FALSE(fs::exists(m_dir.Path() / "missing"));
    EXPECT_EQ(FolderEntries(m_dir.Path()), arrBefore);
}

TEST_F(TranscodeTest, AnEmptyDestinationTranscodesNothing)
{
    for (const char* strDestination : {"", "\"\"", "  "}) {
        VlcTranscode transcode;
        transcode.OverlayDVBS(TestClips::Short(), strDestination);
        EXPECT_EQ(transcode.GetOutcome(), VlcTranscode::Outcome::NotRun);
        EXPECT_FALSE(transcode.HasInstance());
    }
}

} // namespace
