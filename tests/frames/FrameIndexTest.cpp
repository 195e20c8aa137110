#include "frames/CFrameIndex.h"
#include "frames/CFrameIndexer.h"
#include "frames/CMovieSampleTables.h"
#include "frames/FrameClips.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace qvvtest {
namespace {

TEST(FrameIndex, FollowsTheDecodersFramesInDisplayOrder)
{
    for (const std::string& strPath : {TestClips().strMp4, TestClips().strTs, TestClips().strVariable}) {
        SCOPED_TRACE(strPath);
        std::atomic<bool> stop{false};
        std::string strError;
        const std::optional<CFrameIndex> index = CFrameIndexer::Read(strPath, stop, strError);
        ASSERT_TRUE(index.has_value()) << strError;
        const std::vector<ProbedFrame> arrProbed = ProbeFrames(strPath);
        ASSERT_EQ(index->Count(), static_cast<int>(arrProbed.size()));
        int nKeys = 0;
        for (int i = 0; i < index->Count(); ++i) {
            ASSERT_EQ(index->Pts(i), arrProbed[i].nPts) << "frame " << i;
            EXPECT_EQ(index->IsKeyFrame(i), arrProbed[i].bKey) << "frame " << i;
            nKeys += arrProbed[i].bKey ? 1 : 0;
            const double fExactMs = static_cast<double>(arrProbed[i].nPts - arrProbed[0].nPts) * 1000 *
                                    index->TimeBaseNum() / index->TimeBaseDen();
            EXPECT_EQ(index->MediaMs(i), std::llround(fExactMs));
            EXPECT_EQ(index->FrameAt(index->MediaMs(i)), i);
        }
        EXPECT_GE(nKeys, 1);
    }
}

// Compares an index with ffprobe's decoded frames: times and key frames.
void ExpectProbedFrames(const CFrameIndex& index, const std::string& strPath)
{
    const std::vector<ProbedFrame> arrProbed = ProbeFrames(strPath);
    ASSERT_EQ(index.Count(), static_cast<int>(arrProbed.size()));
    for (int i = 0; i < index.Count(); ++i) {
        ASSERT_EQ(index.Pts(i), arrProbed[i].nPts) << "frame " << i;
        EXPECT_EQ(index.IsKeyFrame(i), arrProbed[i].bKey) << "frame " << i;
    }
}

void Remux(const std::string& strFrom, const std::string& strTo, const std::vector<std::string>& arrOptions,
           const std::vector<std::string>& arrInputOptions = {})
{
    std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-y"};
    args.insert(args.end(), arrInputOptions.begin(), arrInputOptions.end());
    args.insert(args.end(), {"-i", strFrom});
    args.insert(args.end(), arrOptions.begin(), arrOptions.end());
    args.push_back(strTo);
    const ProgramRun result = RunProgram("ffmpeg", args, {}, 60s);
    ASSERT_EQ(result.status, 0) << result.err;
}

TEST(FrameIndex, MovieHeaderGivesTheDecodersFramesOrLeavesThemToThePackets)
{
    TempFolder dir;
    const std::string strSound = dir / "sound.m4a";
    MakeSoundFile(strSound, 3);
    struct Case {
        std::string strName;
        std::vector<std::string> arrInput;
        std::vector<std::string> arrOptions;
        // Whether the movie header alone answers.
        bool bFromHeader;
    };
    const std::vector<Case> arrCases = {
        {"edit-list.mp4", {}, {"-c", "copy"}, true},
        {"no-edit-list.mp4", {}, {"-c", "copy", "-use_editlist", "0"}, true},
        {"header-first.mov", {}, {"-c", "copy", "-movflags", "+faststart"}, true},
        {"sound-track-first.mp4", {}, {"-i", strSound, "-map", "1:a", "-map", "0:v", "-c", "copy"}, true},
        {"fragmented.mp4", {}, {"-c", "copy", "-movflags", "frag_keyframe+empty_moov"}, false},
        // Cut inside a key-frame interval: the edit starts after frames the
        // decoder needs but never shows.
        {"cut.mp4", {"-ss", "0.5"}, {"-c", "copy"}, false},
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.strName);
        const std::string strPath = dir / c.strName;
        Remux(TestClips().strMp4, strPath, c.arrOptions, c.arrInput);
        std::string strWhyNot;
        const std::optional<CFrameIndex> header = CMovieSampleTables::Read(strPath, strWhyNot);
        EXPECT_EQ(header.has_value(), c.bFromHeader) << strWhyNot;
        if (header)
            ExpectProbedFrames(*header, strPath);
        std::atomic<bool> stop{false};
        std::string strError;
        const std::optional<CFrameIndex> index = CFrameIndexer::Read(strPath, stop, strError);
        ASSERT_TRUE(index.has_value()) << strError;
        ExpectProbedFrames(*index, strPath);
    }
    // Not movie files: the transport stream, a text, a cut-off header.
    const std::string strText = dir / "notes.mp4";
    std::ofstream(strText) << "not a recording\n";
    const std::string strCut = dir / "header-cut.mov";
    {
        const std::string strWhole = ReadFile(dir / "header-first.mov");
        std::ofstream(strCut, std::ios::binary) << strWhole.substr(0, 2000);
    }
    for (const std::string& strPath :
         {TestClips().strTs, strText, strCut, std::string(dir / "missing.mp4")}) {
        SCOPED_TRACE(strPath);
        std::string strWhyNot;
        EXPECT_FALSE(CMovieSampleTables::Read(strPath, strWhyNot).has_value());
        EXPECT_FALSE(strWhyNot.empty());
    }
}

TEST(FrameIndex, VariableRateFramesFollowTheirOwnTimes)
{
    std::atomic<bool> stop{false};
    std::string strError;
    const std::optional<CFrameIndex> index = CFrameIndexer::Read(TestClips().strVariable, stop, strError);
    ASSERT_TRUE(index.has_value()) << strError;
    ASSERT_EQ(index->Count(), 30);
    // 40 ms apart up to frame 10, 120 ms after: frame 20 is at 1.6 s, where
    // the nominal rate would put frame 40.
    EXPECT_EQ(index->MediaMs(9), 360);
    EXPECT_EQ(index->MediaMs(10), 400);
    EXPECT_EQ(index->MediaMs(11), 520);
    EXPECT_EQ(index->MediaMs(20), 1600);
    EXPECT_EQ(index->FrameAt(1599), 19);
    EXPECT_EQ(index->FrameAt(1600), 20);
}

TEST(FrameIndex, AnswersFramesTimesAndKeyFrames)
{
    // A 30000/1001 rate whose times are not whole milliseconds, given out
    // of order as a decoder's packets come.
    const CFrameIndex index({3003, 0, 1001, 2002, 5005, 4004, 6006}, {0, 4004}, 1, 30000);
    ASSERT_EQ(index.Count(), 7);
    struct Case {
        std::int64_t nMs;
        int nFrame;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{32, 0}, Case{33, 1}, Case{66, 1}, Case{67, 2},
                          Case{200, 6}, Case{100000, 6}}) {
        SCOPED_TRACE(c.nMs);
        EXPECT_EQ(index.FrameAt(c.nMs), c.nFrame);
    }
    EXPECT_EQ(index.MediaMs(1), 33);
    EXPECT_EQ(index.MediaMs(3), 100);
    EXPECT_EQ(index.KeyFrameAtOrBefore(3), 0);
    EXPECT_EQ(index.KeyFrameAtOrBefore(4), 4);
    EXPECT_EQ(index.KeyFrameAtOrBefore(6), 4);
    EXPECT_EQ(index.FrameOfPts(2002), 2);
    EXPECT_EQ(index.FrameOfPts(2003), -1);
    // Rounded: 33.4 ms is 33, 66.7 is 67; the last frame at 200.2 ms lasts
    // as long as the one before it (166.8).
    EXPECT_EQ(index.MediaMs(2), 67);
    EXPECT_EQ(index.DurationMs(), 233);
    EXPECT_LE(index.MemoryBytes() - sizeof(index), 16u * 7);
}

TEST(FrameIndex, FilesWithoutFramesGiveAReasonAndNoIndex)
{
    TempFolder dir;
    const std::string strText = dir / "notes.mp4";
    std::ofstream(strText) << "not a recording\n";
    const std::string strTruncated = dir / "truncated.mp4";
    {
        const std::string strWhole = ReadFile(TestClips().strMp4);
        std::ofstream(strTruncated, std::ios::binary) << strWhole.substr(0, strWhole.size() / 2);
    }
    const std::string strSound = dir / "sound.m4a";
    ASSERT_EQ(
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=1", strSound},
                   {}, 60s)
            .status,
        0);
    const std::string strFifo = dir / "fifo.mp4";
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    const std::string strEmpty = dir / "empty.mp4";
    std::ofstream(strEmpty).close();

    for (const std::string& strPath :
         {std::string(dir / "missing.mp4"), strText, strTruncated, strSound, strFifo, strEmpty}) {
        SCOPED_TRACE(strPath);
        std::atomic<bool> bDone{false};
        CFrameIndexer indexer(strPath, [&bDone] { bDone = true; });
        ASSERT_TRUE(PollUntil([&] { return bDone.load(); }, 20s)) << "the indexer hangs";
        EXPECT_EQ(indexer.GetState(), CFrameIndexer::State::Failed);
        EXPECT_EQ(indexer.Index(), nullptr);
        EXPECT_FALSE(indexer.Error().empty());
    }
}

TEST(FrameIndex, IndexerIsReadyOnItsThreadAndStopsWhenDestroyed)
{
    std::atomic<bool> bDone{false};
    CFrameIndexer indexer(TestClips().strTs, [&bDone] { bDone = true; });
    ASSERT_TRUE(PollUntil([&] { return bDone.load(); }, 20s));
    ASSERT_EQ(indexer.GetState(), CFrameIndexer::State::Ready);
    EXPECT_EQ(indexer.Index()->Count(), 75);
    // A stop asked for gives up reading.
    std::atomic<bool> stop{true};
    std::string strError;
    EXPECT_FALSE(CFrameIndexer::Read(TestClips().strMp4, stop, strError).has_value());
    EXPECT_EQ(strError, "stopped");
}

} // namespace
} // namespace qvvtest
