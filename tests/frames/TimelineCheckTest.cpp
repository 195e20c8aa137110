// Whether a video's frames account for its whole timeline: clips made with
// ffmpeg, each with exactly the findings it should give.

#include "frames/CFrameIndexer.h"
#include "frames/CTimelineCheck.h"

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace qvvtest;

namespace {

void Ffmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
    const ProgramRun run = RunProgram("ffmpeg", args, {}, 120s);
    ASSERT_EQ(run.status, 0) << run.err;
}

// A test picture of `size` at `rate` frames a second for `seconds`,
// encoded without B-frames unless asked, with a key frame every second.
std::vector<std::string> Source(const std::string& size, int rate, double seconds)
{
    return {"-f",      "lavfi",
            "-i",      "testsrc=size=" + size + ":rate=" + std::to_string(rate),
            "-t",      std::to_string(seconds),
            "-c:v",    "libx264",
            "-preset", "ultrafast",
            "-g",      std::to_string(rate)};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Concatenate(const std::string& out, const std::vector<std::string>& parts)
{
    std::ofstream file(out, std::ios::binary);
    for (const std::string& part : parts)
        file << std::ifstream(part, std::ios::binary).rdbuf();
}

std::string Findings(const CTimelineCheck::Result& result)
{
    std::string text;
    for (const CTimelineCheck::Finding& finding : result.arrFindings)
        text += finding.Text() + "\n";
    return text;
}

struct Case {
    const char* name;
    std::string path;
    int frames;
    // Each finding as kind and frames, in order.
    std::vector<std::tuple<CTimelineCheck::Kind, int, int>> findings;
};

TEST(TimelineCheck, FindsExactlyTheBreaksEachClipHas)
{
    using K = CTimelineCheck::Kind;
    TempFolder dir;
    const std::string whole = dir / "whole.mp4";
    Ffmpeg(Join(Source("160x120", 25, 10), {"-bf", "2", whole}));
    // Frames 101 to 150 cut out, the times of the rest kept.
    const std::string cut = dir / "cut.mp4";
    Ffmpeg({"-i", whole, "-vf", "select='not(between(n\\,100\\,149))'", "-fps_mode", "passthrough", "-c:v",
            "libx264", "-preset", "ultrafast", "-bf", "2", cut});
    // 30 and 15 frames a second, changing every 2 s.
    const std::string variable = dir / "variable.mp4";
    Ffmpeg(Join(Source("160x120", 30, 10), {"-vf", "select='if(lt(mod(t\\,4)\\,2)\\,1\\,not(mod(n\\,2)))'",
                                            "-fps_mode", "passthrough", variable}));
    // Frames 11 on each take the time of the one before: frames 10 and 11
    // share a time, and no time is left out.
    const std::string plain = dir / "plain.ts";
    Ffmpeg(Join(Source("160x120", 25, 2), {"-bf", "0", plain}));
    const std::string repeated = dir / "repeated.mkv";
    Ffmpeg({"-i", plain, "-c", "copy", "-bsf:v", "setts=ts=if(lt(N\\,10)\\,PTS\\,PREV_INPTS)", repeated});
    // A stream recorded from 10 s, then one from 0 s: the times jump back.
    const std::string later = dir / "later.ts";
    Ffmpeg(Join(Source("160x120", 25, 2), {"-bf", "0", "-output_ts_offset", "10", later}));
    const std::string back = dir / "back.ts";
    Concatenate(back, {later, plain});
    // Another picture size and frame rate from 2 s on.
    const std::string larger = dir / "larger.ts";
    Ffmpeg(Join(Source("320x240", 30, 1), {"-bf", "0", "-output_ts_offset", "2", larger}));
    const std::string changed = dir / "changed.ts";
    Concatenate(changed, {plain, larger});
    // Copied from half a second in: the frames before it, back to the key
    // frame, are kept but edited out.
    const std::string edited = dir / "edited.mp4";
    Ffmpeg({"-ss", "0.5", "-i", whole, "-c", "copy", edited});

    const Case cases[] = {
        {"uncut", whole, 250, {}},
        {"frames 101 to 150 cut out", cut, 200, {{K::Gap, 100, 101}}},
        {"variable rate", variable, 240, {}},
        {"a repeated time", repeated, 50, {{K::Repeat, 10, 11}}},
        {"times that jump back", back, 100, {{K::Reversal, 50, 51}}},
        {"size and rate change", changed, 80, {{K::SizeChange, 51, 51}, {K::RateChange, 51, 51}}},
        {"outside the edit", edited, 237, {{K::OutsideEdit, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::atomic<bool> stop{false};
        const std::optional<CTimelineCheck::Result> result = CTimelineCheck::OfFile(c.path, stop, error);
        ASSERT_TRUE(result) << error;
        EXPECT_EQ(result->nFrames, c.frames);
        std::vector<std::tuple<K, int, int>> found;
        for (const CTimelineCheck::Finding& finding : result->arrFindings)
            found.emplace_back(finding.kind, finding.nFirstFrame, finding.nLastFrame);
        EXPECT_EQ(found, c.findings) << Findings(*result);
    }
}

TEST(TimelineCheck, TheIndexsCheckNamesWhereTheTimesWentBack)
{
    // The window checks the frame index, whose frames are in the order of
    // their times: a stream recorded from 10 s, then one from 0 s.
    using K = CTimelineCheck::Kind;
    TempFolder dir;
    const std::string plain = dir / "plain.ts";
    Ffmpeg(Join(Source("160x120", 25, 2), {"-bf", "0", plain}));
    const std::string later = dir / "later.ts";
    Ffmpeg(Join(Source("160x120", 25, 2), {"-bf", "0", "-output_ts_offset", "10", later}));
    const std::string back = dir / "back.ts";
    Concatenate(back, {later, plain});
    const std::atomic<bool> stop{false};
    std::string error;
    const std::optional<CFrameIndex> index = CFrameIndexer::Read(back, stop, error);
    ASSERT_TRUE(index) << error;
    const CTimelineCheck::Result result = CTimelineCheck::OfIndex(*index);
    EXPECT_EQ(result.nFrames, 100);
    std::vector<std::tuple<K, int, int>> found;
    for (const CTimelineCheck::Finding& finding : result.arrFindings)
        found.emplace_back(finding.kind, finding.nFirstFrame, finding.nLastFrame);
    // The second stream's first frame is the index's first; the first
    // stream's frames follow its last, 8 s on.
    const std::vector<std::tuple<K, int, int>> expected = {{K::Reversal, 1, 1}, {K::Gap, 50, 51}};
    EXPECT_EQ(found, expected) << Findings(result);
    ASSERT_FALSE(result.arrFindings.empty());
    EXPECT_EQ(result.arrFindings[0].Text(), "time goes back: frame 1 at 00:00:00.000, 11.960 s");
}

TEST(TimelineCheck, SaysHowLongAGapIsAndWhereItLies)
{
    // 25 frames a second in a millisecond time base, frames 6 to 8 missing.
    CTimelineCheck check(1, 1000);
    for (int frame = 0; frame < 20; ++frame)
        if (frame < 5 || frame > 7) {
            CVideoPackets::Packet packet;
            packet.nPts = packet.nDts = 1000 + frame * 40;
            check.Add(packet);
        }
    const CTimelineCheck::Result result = check.Finish();
    EXPECT_EQ(result.nFrames, 17);
    EXPECT_EQ(result.nLengthUs, 800000);
    EXPECT_DOUBLE_EQ(result.fUsualRate, 25.0);
    ASSERT_EQ(result.arrFindings.size(), 1u);
    EXPECT_EQ(result.arrFindings[0].Text(),
              "gap: frames 5 to 6 at 00:00:00.160: missing 0.120 s, about 3 frames at 25.000 frames a second "
              "(a step of 0.160 s, 4 steps of 40.000 ms)");
}

TEST(TimelineCheck, FramesCloserThanATenthOfAStepShareTheirTime)
{
    // 25 frames a second in microseconds; the eleventh frame takes the
    // tenth's time bumped by a tick or so, its own time is missing.
    using K = CTimelineCheck::Kind;
    const struct {
        std::int64_t nBumpUs;
        std::vector<std::tuple<K, int, int>> findings;
    } arrCases[] = {
        {0, {{K::Repeat, 10, 11}, {K::Gap, 11, 12}}},
        {11, {{K::Repeat, 10, 11}, {K::Gap, 11, 12}}},
        {3999, {{K::Repeat, 10, 11}, {K::Gap, 11, 12}}},
        // A tenth of a step apart or more: two frames, and no repeat.
        {4000, {{K::Gap, 11, 12}}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.nBumpUs);
        CTimelineCheck check(1, 1000000);
        for (int frame = 0; frame < 30; ++frame) {
            CVideoPackets::Packet packet;
            packet.nPts = packet.nDts = frame == 10 ? 9 * 40000 + c.nBumpUs : frame * 40000;
            check.Add(packet);
        }
        const CTimelineCheck::Result result = check.Finish();
        EXPECT_EQ(result.nFrames, 30);
        std::vector<std::tuple<K, int, int>> found;
        for (const CTimelineCheck::Finding& finding : result.arrFindings)
            found.emplace_back(finding.kind, finding.nFirstFrame, finding.nLastFrame);
        EXPECT_EQ(found, c.findings) << Findings(result);
    }
}

TEST(TimelineCheck, FilesThatCannotBeReadGiveTheReason)
{
    TempFolder dir;
    const std::string text = dir / "notes.mp4";
    std::ofstream(text) << "not a recording\n";
    const std::string sound = dir / "sound.m4a";
    Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", sound});
    const std::string fifo = dir / "fifo.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {text, sound, fifo, std::string(dir / "missing.mp4")}) {
        std::string error;
        const std::atomic<bool> stop{false};
        EXPECT_FALSE(CTimelineCheck::OfFile(path, stop, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

} // namespace
