// qvvinspect --timeline and --frames on clips made with ffmpeg: the holes and
// overlaps between numbered files, names that disagree with their
// containers, files that cannot be read, the frame listing, program
// streams, times that jump beyond any recording, and headers whose claims
// the demuxer must not be handed.

#include "cli/ProgramRun.h"
#include "support/MovieBoxes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A 2 s clip at 25 frames a second, with a creation time when given.
void MakeClip(const std::string& path, const std::string& created = {})
{
    std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-y",
                                     "-f",           "lavfi",     "-i",    "testsrc=size=160x120:rate=25",
                                     "-t",           "2",         "-c:v",  "libx264",
                                     "-preset",      "ultrafast"};
    if (!created.empty())
        args.insert(args.end(), {"-metadata", "creation_time=" + created});
    args.push_back(path);
    const ProgramRun run = RunProgram("ffmpeg", args, {}, std::chrono::seconds(60));
    ASSERT_EQ(run.status, 0) << run.err;
}

struct Case {
    const char* what;
    std::vector<std::string> names; // the camera folder's videos
    const char* created;            // the first clip's creation time (UTC), or empty
    int status;
    const char* says;
};

TEST(TimelineInspect, NumberedFilesOfAPackageWithTheirHolesAndOverlaps)
{
    const Case cases[] = {
        {"a 3 s hole",
         {"CAM_20150611154500_0001.mp4", "CAM_20150611154505_0002.mp4"},
         "",
         1,
         "  CAM_20150611_154500/1: hole of 3.000 s between CAM_20150611154500_0001.mp4 (ends 2015-06-11 "
         "15:45:02.000"},
        {"a 1 s overlap",
         {"CAM_20150611154500_0001.mp4", "CAM_20150611154501_0002.mp4"},
         "",
         1,
         "  CAM_20150611_154500/1: overlap of 1.000 s between CAM_20150611154500_0001.mp4"},
        {"named alike",
         {"CAM_20150611154500_0001.mp4", "CAM_20150611154500_0002.mp4"},
         "",
         0,
         "are all named with the first one's time"},
        {"a name an hour from its creation time",
         {"CAM_20150611154500_0001.mp4"},
         "2015-06-11T16:45:00Z",
         1,
         "  CAM_20150611_154500/1: CAM_20150611154500_0001.mp4: the file name gives 2015-06-11 15:45:00.000, "
         "the container's "
         "creation "
         "time 2015-06-11 16:45:00.000 (UTC), 3600.000 s apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        dir.Folder("pkg/CAM_20150611_154500/1");
        dir.Folder("pkg/CAM_20150611_154500/2");
        for (const std::string& name : c.names)
            MakeClip(dir.Path("pkg/CAM_20150611_154500/1/" + name), name == c.names.front() ? c.created : "");
        MakeClip(dir.Path("pkg/CAM_20150611_154500/2/OTHER_20150611154500.mp4"));
        const ProgramRun run = Inspect({"--timeline", dir.Path("pkg")});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        const ProgramRun json = Inspect({"--timeline", "--json", dir.Path("pkg")});
        EXPECT_EQ(json.status, c.status);
        EXPECT_EQ(json.out.rfind("{\"program\":\"qvvinspect\",\"version\":", 0), 0u) << json.out;
    }
}

TEST(TimelineInspect, AFileThatCannotBeReadGivesTheReasonWithStatus2)
{
    TempFolder dir;
    const std::string whole = dir.Path("whole.mp4");
    MakeClip(whole);
    const std::string bytes = qvvtest::ReadFile(whole);
    const std::string truncated = dir.File("truncated.mp4", bytes.substr(0, bytes.size() / 2));
    const std::string text = dir.File("notes.mp4", "not a recording\n");
    const std::string fifo = dir.Path("fifo.mp4");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {truncated, text, fifo}) {
        for (const char* option : {"--timeline", "--frames"}) {
            SCOPED_TRACE(path + " " + option);
            const ProgramRun run = Inspect({option, path});
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.status, 2) << run.out << run.err;
            EXPECT_NE(run.err.find("qvvinspect: cannot read " + path + ": "), std::string::npos) << run.err;
        }
    }
    const ProgramRun fine = Inspect({"--timeline", whole});
    EXPECT_EQ(fine.status, 0) << fine.out << fine.err;
    EXPECT_NE(fine.out.find(whole + ": 50 frames, 2.000 s, 25.000 frames a second"), std::string::npos)
        << fine.out;
}

TEST(TimelineInspect, FramesListsEachFrameInTheOrderShown)
{
    TempFolder dir;
    const std::string clip = dir.Path("clip.ts");
    MakeClip(clip);
    const ProgramRun run = Inspect({"--frames", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = run.out.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(run.out.substr(from, end - from));
    ASSERT_EQ(lines.size(), 52u) << run.out;
    EXPECT_EQ(lines[1], "frame\tpts\tdts\tkey\tbytes");
    // A header line, the column names, then the frames from the first key
    // frame on, 40 ms apart, at the transport stream's times.
    EXPECT_EQ(lines[2].rfind("1\t1.400000\t", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("\tkey\t"), std::string::npos);
    EXPECT_EQ(lines[3].rfind("2\t1.440000\t", 0), 0u) << lines[3];
    EXPECT_EQ(lines[51].rfind("50\t3.360000\t", 0), 0u) << lines[51];
    const ProgramRun json = Inspect({"--frames", "--json", clip});
    ASSERT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("{\"frame\":2,\"pts\":1.440000,"), std::string::npos) << json.out.substr(0, 600);
}

void Ffmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
    const ProgramRun run = RunProgram("ffmpeg", args, {}, std::chrono::seconds(120));
    ASSERT_EQ(run.status, 0) << run.err;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

TEST(TimelineInspect, ProgramStreamsGiveEveryFrameItsTime)
{
    // Small pictures (a still picture with sharp edges) share their packs:
    // only the first picture that starts in a pack carries a time. The
    // container has no header: its streams come with its first packs.
    TempFolder dir;
    for (const char* muxer : {"mpeg", "vob"}) {
        SCOPED_TRACE(muxer);
        const std::string clip =
            dir.Path(std::string("still.") + (muxer == std::string("vob") ? "vob" : "mpg"));
        Ffmpeg({"-f", "lavfi", "-i", "smptebars=s=704x396:r=25", "-t", "8", "-c:v", "mpeg2video", "-bf", "2",
                "-g", "50", "-q:v", "2", "-f", muxer, clip});
        const ProgramRun probe =
            RunProgram("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "packet=pts",
                                   "-of", "csv=p=0", clip});
        ASSERT_NE(probe.out.find("N/A"), std::string::npos) << "every picture of the clip carries a time";

        const ProgramRun timeline = Inspect({"--timeline", clip});
        EXPECT_EQ(timeline.status, 0) << timeline.out << timeline.err;
        EXPECT_NE(timeline.out.find(clip +
                                    ": 200 frames, 8.000 s, 25.000 frames a second (times from the packets): "
                                    "no gaps"),
                  std::string::npos)
            << timeline.out;

        const ProgramRun frames = Inspect({"--frames", clip});
        ASSERT_EQ(frames.status, 0) << frames.err;
        const std::vector<std::string> lines = Lines(frames.out);
        ASSERT_EQ(lines.size(), 202u) << frames.out;
        // 40 ms apart from the first frame's time on, none left without.
        const double first = std::stod(lines[2].substr(lines[2].find('\t') + 1));
        for (std::size_t i = 2; i < lines.size(); ++i) {
            const std::size_t tab = lines[i].find('\t');
            ASSERT_EQ(lines[i].substr(0, tab), std::to_string(i - 1)) << lines[i];
            EXPECT_NEAR(std::stod(lines[i].substr(tab + 1)) - first, 0.04 * static_cast<double>(i - 2), 1e-6)
                << lines[i];
        }
    }
}

TEST(TimelineInspect, TimesThatJumpFurtherThanAnyRecordingAreABreakNotAGap)
{
    // Frames 26 on, 2^54 ticks later: in either container far more than
    // 64-bit microseconds hold.
    TempFolder dir;
    const std::string plain = dir.Path("plain.mkv");
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "2", "-c:v", "libx264", "-preset",
            "ultrafast", "-bf", "0", plain});
    const struct {
        const char* file;
        const char* days;
    } cases[] = {{"jump.mkv", "208,499,982 days"}, {"jump.nut", "3,257,812 days"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string clip = dir.Path(c.file);
        Ffmpeg({"-i", plain, "-c", "copy", "-bsf:v", "setts=ts=if(lt(N\\,25)\\,PTS\\,PTS+18014398509481984)",
                clip});
        const ProgramRun run = Inspect({"--timeline", clip});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 3u) << run.out;
        // The two stretches of 1 s each, and the jump alone.
        EXPECT_EQ(lines[1],
                  clip + ": 50 frames, 2.000 s, 25.000 frames a second (times from the packets): 1 finding");
        EXPECT_EQ(lines[2], std::string("  times jump by ") + c.days + " between frames 25 and 26");
        const ProgramRun json = Inspect({"--timeline", "--json", clip});
        EXPECT_NE(json.out.find("\"kind\":\"times jump\",\"first_frame\":25,\"last_frame\":26,"),
                  std::string::npos)
            << json.out;
        EXPECT_NE(json.out.find("\"length_s\":0.000,"), std::string::npos) << json.out;
    }
}

TEST(TimelineInspect, AHeaderClaimingMoreFramesThanAnIndexHoldsIsNotHandedToTheDemuxer)
{
    // 5,000,000 one-byte frames in a file of 6,000,000 bytes (mostly a
    // hole): the file could hold them, a frame index could not, and the
    // demuxer would make an entry for each before reading one.
    TempFolder dir;
    const std::string clip = dir.Path("clip.mp4");
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=duration=2", "-t",
            "2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", clip});
    const struct {
        const char* file;
        const char* handler; // the track that claims them
        int timelineStatus;
        const char* timelineSays;
    } cases[] = {
        {"video-claims-5e6.mp4", "vide", 2, "5000000 frames, more than a frame index holds (4194304)"},
        // The video's own tables are plain: the project's reader gives its
        // frames; the demuxer, which would take every track's, is not used.
        {"sound-claims-5e6.mp4", "soun", 0,
         ": 50 frames, 2.000 s, 25.000 frames a second (times from the movie header)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.Path(c.file);
        {
            std::vector<qvvtest::MovieBox> file = qvvtest::ParseMovieBoxes(qvvtest::ReadFile(clip));
            qvvtest::ClaimFrames(qvvtest::MovieTrack(file, c.handler), 5000000u);
            std::ofstream(path, std::ios::binary) << qvvtest::WriteMovieBoxes(file);
        }
        ASSERT_EQ(truncate(path.c_str(), 6000000), 0);
        const ProgramRun timeline = Inspect({"--timeline", path});
        EXPECT_FALSE(timeline.timedOut);
        EXPECT_EQ(timeline.status, c.timelineStatus) << timeline.out << timeline.err;
        EXPECT_NE((timeline.out + timeline.err).find(c.timelineSays), std::string::npos)
            << timeline.out << timeline.err;
        const ProgramRun frames = Inspect({"--frames", path});
        EXPECT_FALSE(frames.timedOut);
        EXPECT_EQ(frames.status, 2) << frames.err;
        EXPECT_NE(
            frames.err.find("frames in its tracks, more than a frame index holds (4194304): it is not read"),
            std::string::npos)
            << frames.err;
    }
}

} // namespace
