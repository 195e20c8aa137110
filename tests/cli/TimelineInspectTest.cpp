// qvvinspect --timeline and --frames on clips made with ffmpeg: the holes and
// overlaps between numbered files, names that disagree with their
// containers, files that cannot be read, and the frame listing.

#include "cli/ProgramRun.h"

#include <sys/stat.h>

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
         "  CAM_20150611_154500/1: hole of 3.000 s between CAM_20150611154500_0001.mp4 (ends 2015-06-11 15:45:02.000"},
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
         "  CAM_20150611_154500/1: CAM_20150611154500_0001.mp4: the file name gives 2015-06-11 15:45:00.000, the container's "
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

} // namespace
