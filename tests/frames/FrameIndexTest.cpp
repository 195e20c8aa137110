/*
 * Checks a frame index (each frame's presentation time, key flag, millisecond time and
 * time-to-frame lookup) against the frames ffprobe reports, over the test clips and remuxed copies
 * of them. Two readers are compared. CMovieSampleTables::Read answers from a movie header's sample
 * tables alone, or gives nothing plus a reason. CFrameIndexer::Read reads the packets and must
 * match the decoder either way. Other tests cover a hand-built index, inputs with no frames
 * reported through the asynchronous indexer's callback, headers claiming impossible frame counts
 * refused without large allocations, and a frame budget on packet reading.
 */
#include "frames/CFrameIndex.h"
#include "frames/CFrameIndexer.h"
#include "frames/CMovieSampleTables.h"
#include "frames/FrameClips.h"
#include "support/MovieBoxes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace qvvtest {
namespace {

TEST(FrameIndex, FollowsTheDecodersFramesInDisplayOrder)
{
    // The MP4, the transport stream and the variable-rate clip each go through the same checks, so
    // one container can't pass on the strength of another.
    for (const std::string& strPath : {TestClips().strMp4, TestClips().strTs, TestClips().strVariable}) {
        SCOPED_TRACE(strPath);
        std::atomic<bool> stop{false};
        std::string strError;
        const std::optional<CFrameIndex> index = CFrameIndexer::Read(strPath, stop, strError);
        ASSERT_TRUE(index.has_value()) << strError;
        const std::vector<ProbedFrame> arrProbed = ProbeFrames(strPath);
        // Asserted rather than expected, so the loop below never indexes past the end of
        // arrProbed.
        ASSERT_EQ(index->Count(), static_cast<int>(arrProbed.size()));
        int nKeys = 0;
        for (int i = 0; i < index->Count(); ++i) {
            ASSERT_EQ(index->Pts(i), arrProbed[i].nPts) << "frame " << i;
            EXPECT_EQ(index->IsKeyFrame(i), arrProbed[i].bKey) << "frame " << i;
            nKeys += arrProbed[i].bKey ? 1 : 0;
            // Times count from the first frame, not from zero, converted through the index's time
            // base; with a 1/30000 base, a pts 3003 past the first gives 3003 * 1000 / 30000 =
            // 100.1 ms, which llround makes 100.
            const double fExactMs = static_cast<double>(arrProbed[i].nPts - arrProbed[0].nPts) * 1000 *
                                    index->TimeBaseNum() / index->TimeBaseDen();
            EXPECT_EQ(index->MediaMs(i), std::llround(fExactMs));
            // Round trip: asking for a frame's own rounded start time must give back that same
            // frame.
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

// Options in arrInputOptions go before -i, so they act on the input (for example a seek).
// arrOptions go after it and act on the output, and the output path comes last. The -y flag lets a
// rerun overwrite an old file. The run gets 60 seconds, and a nonzero exit fails the test with
// ffmpeg's error output.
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
    // Each remux changes only how the same video is stored: with or without an edit list, the
    // header moved first, the sound track placed ahead of the video, fragments after an empty
    // header, or a copy started half a second in.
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
        // The header reader must answer exactly when the case says so, and its reason is printed
        // when it doesn't.
        EXPECT_EQ(header.has_value(), c.bFromHeader) << strWhyNot;
        if (header)
            ExpectProbedFrames(*header, strPath);
        std::atomic<bool> stop{false};
        std::string strError;
        // Whatever the header reader did, the packet reader must always produce an index that
        // matches ffprobe.
        const std::optional<CFrameIndex> index = CFrameIndexer::Read(strPath, stop, strError);
        ASSERT_TRUE(index.has_value()) << strError;
        ExpectProbedFrames(*index, strPath);
    }
    // Not movie files: the transport stream, a text, a cut-off header.
    const std::string strText = dir / "notes.mp4";
    // A text file named .mp4, so the name alone can't make it count as a movie.
    std::ofstream(strText) << "not a recording\n";
    const std::string strCut = dir / "header-cut.mov";
    {
        // Keeps the first 2000 bytes of the copy whose header comes first.
        const std::string strWhole = ReadFile(dir / "header-first.mov");
        std::ofstream(strCut, std::ios::binary) << strWhole.substr(0, 2000);
    }
    for (const std::string& strPath :
         {TestClips().strTs, strText, strCut, std::string(dir / "missing.mp4")}) {
        SCOPED_TRACE(strPath);
        std::string strWhyNot;
        EXPECT_FALSE(CMovieSampleTables::Read(strPath, strWhyNot).has_value());
        // Every refusal must carry a reason.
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
    // Frame 19 starts at 400 + 9 * 120 = 1480 ms and frame 20 at 1600 ms, so 1599 still falls in
    // frame 19.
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
    // FrameAt compares against the rounded frame times 0, 33, 67, … 200 ms. So 32 is still frame
    // 0, 33 is already frame 1, and 67 is frame 2. Times before the first frame give frame 0, and
    // times past the end give the last frame, 6.
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{32, 0}, Case{33, 1}, Case{66, 1}, Case{67, 2},
                          Case{200, 6}, Case{100000, 6}}) {
        SCOPED_TRACE(c.nMs);
        EXPECT_EQ(index.FrameAt(c.nMs), c.nFrame);
    }
    EXPECT_EQ(index.MediaMs(1), 33);
    // 3003 * 1000 / 30000 = 100.1 ms, rounded to 100.
    EXPECT_EQ(index.MediaMs(3), 100);
    EXPECT_EQ(index.KeyFrameAtOrBefore(3), 0);
    EXPECT_EQ(index.KeyFrameAtOrBefore(4), 4);
    EXPECT_EQ(index.KeyFrameAtOrBefore(6), 4);
    // Only an exact pts finds a frame; one tick off gives -1.
    EXPECT_EQ(index.FrameOfPts(2002), 2);
    EXPECT_EQ(index.FrameOfPts(2003), -1);
    // Rounded: 33.4 ms is 33, 66.7 is 67; the last frame at 200.2 ms lasts
    // as long as the one before it (166.8).
    EXPECT_EQ(index.MediaMs(2), 67);
    EXPECT_EQ(index.DurationMs(), 233);
    // Beyond the object's own size, the seven frames may take at most 16 bytes each, 112 bytes in
    // all.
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
    // A one-second sine tone made by lavfi: a real media file with no video stream.
    ASSERT_EQ(
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=1", strSound},
                   {}, 60s)
            .status,
        0);
    const std::string strFifo = dir / "fifo.mp4";
    // Opening a FIFO for reading blocks until a writer appears, and none ever does, so this case
    // checks that the indexer still reports within 20 seconds.
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    const std::string strEmpty = dir / "empty.mp4";
    std::ofstream(strEmpty).close();

    for (const std::string& strPath :
         {std::string(dir / "missing.mp4"), strText, strTruncated, strSound, strFifo, strEmpty}) {
        SCOPED_TRACE(strPath);
        std::atomic<bool> bDone{false};
        // The callback only sets the flag; the test polls it instead of waiting on the indexer
        // directly.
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

// The highest resident memory of this process so far, in MiB.
long PeakMiB()
{
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is a peak, so it only
    // grows when a new high is reached.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST(FrameIndex, HeaderThatClaimsMoreThanTheFileHoldsIsRefusedBeforeAnythingIsMade)
{
    TempFolder dir;
    const std::string strSound = dir / "sound.m4a";
    MakeSoundFile(strSound, 3);
    const std::string strWithSound = dir / "with-sound.mp4";
    // A copy with a sound track beside the video, so a claim can be placed on the sound track.
    Remux(TestClips().strMp4, strWithSound, {"-i", strSound, "-map", "0:v", "-map", "1:a", "-c", "copy"});
    const std::string strFragmented = dir / "fragmented.mp4";
    Remux(TestClips().strMp4, strFragmented, {"-c", "copy", "-movflags", "frag_keyframe+empty_moov"});

    using Verdict = CMovieSampleTables::Verdict;
    using Change = std::function<void(std::vector<MovieBox>&)>;
    // Returns an edit that makes the track with the given handler type claim nFrames frames.
    const auto claim = [](const std::string& strHandler, std::uint32_t nFrames) -> Change {
        return [=](std::vector<MovieBox>& file) { ClaimFrames(MovieTrack(file, strHandler), nFrames); };
    };
    // Returns an edit that replaces one box in the video track's sample table with raw contents.
    const auto videoTable = [](const std::string& strType, const std::string& strContents) -> Change {
        return [=](std::vector<MovieBox>& file) {
            SetTableBox(SampleTable(MovieTrack(file, "vide")), strType, strContents);
        };
    };
    struct Case {
        std::string strName;
        std::string strFrom;
        Change change;
        // The file's size when a hole makes it longer than its boxes (0: as
        // written).
        off_t nSize;
        Verdict verdict;
        std::string strWhy;
    };
    // Each stsc entry is version and flags, an entry count of 1, then first chunk 1, 3e9 samples
    // per chunk and description 1. The stco holds version and flags, then a count of 4e9 chunks
    // but a single offset. The last case claims 5e6 frames in a file made 6,000,000 bytes long, so
    // the claim is plausible but still beyond the index's limit.
    const std::vector<Case> arrCases = {
        {"claims-2e9.mp4", TestClips().strMp4, claim("vide", 2000000000u), 0, Verdict::Refused,
         "its header claims 2000000000 frames"},
        // Each table alone: samples per chunk, the count of chunks.
        {"chunk-of-3e9.mp4", TestClips().strMp4,
         videoTable("stsc", Be32(0) + Be32(1) + Be32(1) + Be32(3000000000u) + Be32(1)), 0, Verdict::Refused,
         "claims"},
        {"4e9-chunks.mp4", TestClips().strMp4, videoTable("stco", Be32(0) + Be32(4000000000u) + Be32(48)), 0,
         Verdict::Refused, "claims"},
        // Any track, and a header the fragments follow.
        {"sound-claims-2e9.mp4", strWithSound, claim("soun", 2000000000u), 0, Verdict::Refused, "claims"},
        {"fragmented-claims-2e9.mp4", strFragmented, claim("vide", 2000000000u), 0, Verdict::Refused,
         "claims"},
        // Frames the file could hold, more than an index holds.
        {"5e6-in-a-bigger-file.mp4", TestClips().strMp4, claim("vide", 5000000u), 6000000, Verdict::TooLarge,
         "5000000 frames, more than a frame index holds"},
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.strName);
        const std::string strPath = dir / c.strName;
        {
            std::vector<MovieBox> file = ParseMovieBoxes(ReadFile(c.strFrom));
            c.change(file);
            std::ofstream(strPath, std::ios::binary) << WriteMovieBoxes(file);
        }
        if (c.nSize > 0) {
            // truncate can lengthen a file: here it pads the written boxes with a hole up to
            // 6,000,000 bytes.
            ASSERT_EQ(truncate(strPath.c_str(), c.nSize), 0);
        }
        const long nPeakBefore = PeakMiB();

        std::string strWhyNot;
        // Starts at Index so the check below proves Read wrote the verdict itself.
        Verdict verdict = Verdict::Index;
        EXPECT_FALSE(CMovieSampleTables::Read(strPath, strWhyNot, &verdict).has_value());
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_THAT(strWhyNot, testing::HasSubstr(c.strWhy));
        // Nor are the packets read: their demuxer believes the tables.
        std::atomic<bool> stop{false};
        std::string strError;
        // Starts as the opposite of the expected answer, so the check below fails unless Read set
        // the flag.
        bool bRefused = c.verdict != Verdict::Refused;
        EXPECT_FALSE(CFrameIndexer::Read(strPath, stop, strError, &bRefused).has_value());
        // Both readers must give the same reason text.
        EXPECT_EQ(strError, strWhyNot);
        EXPECT_EQ(bRefused, c.verdict == Verdict::Refused);
        // What the view is told.
        std::atomic<bool> bDone{false};
        const CFrameIndexer indexer(strPath, [&bDone] { bDone = true; });
        ASSERT_TRUE(PollUntil([&] { return bDone.load(); }, 20s));
        EXPECT_EQ(indexer.GetState(), CFrameIndexer::State::Failed);
        EXPECT_EQ(indexer.Refused(), c.verdict == Verdict::Refused);
        EXPECT_EQ(indexer.Error(), strWhyNot);
        // Even one byte for each of 2e9 claimed frames would be about 1907 MiB, so a rise under 32
        // MiB shows nothing was sized from the claim.
        EXPECT_LT(PeakMiB() - nPeakBefore, 32) << "memory was taken for the frames claimed";
    }
}

TEST(FrameIndex, PacketsBeyondTheBudgetGiveNoIndex)
{
    // The transport stream's 75 frames against a budget of 74 and of 75.
    std::atomic<bool> stop{false};
    std::string strError;
    EXPECT_FALSE(CFrameIndexer::ReadPackets(TestClips().strTs, stop, strError, 74).has_value());
    // The budget is exact: 75 frames against 74 fail with this message, and against 75 they pass.
    EXPECT_EQ(strError, "more than 74 frames, more than a frame index holds");
    const std::optional<CFrameIndex> index =
        CFrameIndexer::ReadPackets(TestClips().strTs, stop, strError, 75);
    ASSERT_TRUE(index.has_value()) << strError;
    EXPECT_EQ(index->Count(), 75);
}

} // namespace
} // namespace qvvtest
