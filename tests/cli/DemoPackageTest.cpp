// The demo package that the run command opens, made by the real maker and
// read by the real qvvinspect: what a reviewer sees of it, and that reading
// it leaves every file of the package as it was.

#include "cli/ProgramRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The package is made once for the whole suite because making it runs an external script, so every
// test reads the same folder. A test that changes a file in it must put that file back before it
// ends, as the checksum test does.
class DemoPackageTest : public ::testing::Test {
  protected:
    // ASSERT_EQ returns from this function only, so a failed script run is reported with its
    // standard error as a failure of the suite's setup.
    static void SetUpTestSuite()
    {
        // The folder comes first so that Package() has a base to resolve against before the script
        // writes into it.
        s_folder = std::make_unique<TempFolder>();
        const ProgramRun made =
            RunProgram("/bin/bash", {QVV_SOURCE_DIR "/tools/make_demo_package.sh", Package(), "--quick"});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    // Releases the folder object after the last test of the suite has run.
    static void TearDownTestSuite() { s_folder.reset(); }

    // Every path in the tests hangs off this one: the demo package inside the suite's shared
    // folder.
    static std::string Package() { return s_folder->Path("demo"); }
    // Each event folder holds an audit log named after it. For example, Log("X") gives Package() +
    // "/X/X.qvva".
    static std::string Log(const std::string& event)
    {
        return Package() + "/" + event + "/" + event + ".qvva";
    }

    // Asserts that the texts occur in the document in this order.
    static void ExpectInOrder(const std::string& document, const std::vector<std::string>& texts)
    {
        // from moves past each match, so the texts must occur in sequence and must not overlap.
        // For example, {"a","b"} in "ba": "a" is found at 1, from becomes 2, and "b" is not found
        // after it, so the check fails. ASSERT_NE returns from this helper only, and the calling
        // test carries on.
        std::size_t from = 0;
        for (const std::string& text : texts) {
            const std::size_t at = document.find(text, from);
            ASSERT_NE(at, std::string::npos) << "missing or out of order: " << text << "\nin:\n" << document;
            from = at + text.size();
        }
    }

    // Null before SetUpTestSuite and after TearDownTestSuite; shared by every test of the suite.
    static std::unique_ptr<TempFolder> s_folder;
};

std::unique_ptr<TempFolder> DemoPackageTest::s_folder;

TEST_F(DemoPackageTest, ItsChecksumListVerifiesAndOneChangedByteIsNamed)
{
    // The package lists 20 files in its checksum list, and all of them must match.
    const ProgramRun verified = Inspect({"--verify", Package()});
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("manifest-sha256.txt: 20 verified, 0 differing"), std::string::npos)
        << verified.out;

    // The --hash output is handed to sha256sum unchanged. It must be in that tool's own format,
    // and its hashes must agree with it; --strict turns any malformed line into a failure.
    const ProgramRun hashed = Inspect({"--hash", Package()});
    ASSERT_EQ(hashed.status, 0) << hashed.err;
    const ProgramRun checked =
        RunProgram("sha256sum", {"-c", "--strict", s_folder->File("hashes.txt", hashed.out)});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;

    // One byte of one video changed, then put back.
    const std::string video = "CAR12_20150612_093000/2/CAR12_20150612093000_0001.mp4";
    const std::string original = qvvtest::ReadFile(Package() + "/" + video);
    std::string tampered = original;
    // Flipping the lowest bit keeps the file size the same while making sure the byte differs, so
    // only the hash can show the change.
    tampered[tampered.size() / 2] ^= 0x01;
    s_folder->File("demo/" + video, tampered);
    const ProgramRun differs = Inspect({"--verify", Package()});
    // The original goes back before any expectation is checked, so the tests that follow see the
    // package as it was made.
    s_folder->File("demo/" + video, original);
    // Status 1 stands for a difference, where the clean run above gave 0.
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.out.find(video + ": DIFFERS (listed "), std::string::npos) << differs.out;
    // The 20 files split into the 19 untouched and the one changed.
    EXPECT_NE(differs.out.find("19 verified, 1 differing"), std::string::npos) << differs.out;
}

TEST_F(DemoPackageTest, ListsEventsCamerasVideosAndMicrophones)
{
    const auto before = qvvtest::FolderState(Package());
    // The JSON output is checked in fragments and in order: each event with its audit log, each
    // camera, each video and its two microphone names.
    const ProgramRun run = Inspect({"--json", Package()});
    ASSERT_EQ(run.status, 0) << run.err;

    // The files of this event sit directly in its folder. The expected lines give its camera the
    // package folder as its path, and they number the .ts video before the .mp4 video.
    const std::string flat = Package() + "/BWC21_20150611_Unit1/BWC21_20150611154500_";
    ExpectInOrder(run.out,
                  {
                      R"("name":"BWC21 / Imported On: 2015-06-11")",
                      R"("loaded":true)",
                      R"("label":"Camera 1","name":"BWC21_20150611_Unit1","path":")" + Package() + "\"",
                      R"("label":"Video-1","path":")" + flat + "0003.ts\"",
                      R"("audioLeft":"Officer Mic","audioRight":"Partner Mic")",
                      R"("label":"Video-2","path":")" + flat + "0001.mp4\"",
                      R"("name":"CAR07 / Imported On: 2015-06-14")",
                      R"("loaded":true)",
                      R"("label":"Camera 1","name":"1")",
                      R"("audioLeft":"Driver Mic","audioRight":"Dashboard Mic")",
                      R"("label":"Camera 2","name":"2")",
                      R"("audioLeft":"Passenger Mic","audioRight":"Rear Seat Mic")",
                      R"("name":"CAR12 / Imported On: 2015-06-12")",
                      R"("label":"Camera 1","name":"1")",
                      R"("audioLeft":"Officer Mic","audioRight":"Cabin Mic")",
                      R"("label":"Camera 2","name":"2")",
                      R"("audioLeft":"Partner Mic","audioRight":"Rear Seat Mic")",
                  });
    // The folder above the camera folders holds no video and is no camera.
    EXPECT_EQ(run.out.find("\"name\":\"Cameras\""), std::string::npos);

    // FolderState is taken before and after, so any file the reading added, removed or changed
    // shows up here.
    EXPECT_EQ(qvvtest::FolderState(Package()), before) << "reading the package changed it";
}

TEST_F(DemoPackageTest, AuditLogsGroupAndFilterAsTheGridShowsThem)
{
    const auto before = qvvtest::FolderState(Package());
    // The headings include a clock time, and fixing the zone keeps them the same on any machine.
    const std::vector<std::pair<std::string, std::string>> utc{{"TZ", "UTC0"}};

    const ProgramRun all = Inspect({"--json", "--audit", Log("CAR12_20150612_093000")}, utc);
    ASSERT_EQ(all.status, 0) << all.err;
    ExpectInOrder(all.out,
                  {R"("recordingEventID":"RE-CAR12-20150612-093000")", R"("loaded":true)",
                   R"("shownGroups":12)", R"({"kind":"heading","text":"Bulk Import : 06/12/2015 10:30"})",
                   R"({"kind":"heading","text":"All Views"})",
                   R"({"kind":"heading","text":"All Modifications"})"});

    // With the filter "Viewed" only one group is left, under its "All Views" heading, and it holds
    // View rows.
    const ProgramRun viewed =
        Inspect({"--json", "--audit", Log("BWC21_20150611_Unit1"), "--filter", "Viewed"}, utc);
    ASSERT_EQ(viewed.status, 0) << viewed.err;
    ExpectInOrder(viewed.out, {R"("shownGroups":1)", R"("rows":[{"kind":"heading","text":"All Views"})",
                               R"("action":"View")"});
    // No Export row may get through the filter.
    EXPECT_EQ(viewed.out.find("\"action\":\"Export\""), std::string::npos);

    EXPECT_EQ(qvvtest::FolderState(Package()), before) << "reading the audit logs changed the package";
}

TEST_F(DemoPackageTest, EveryVideoIsWholeAndACutCopyNamesTheFramesCutOut)
{
    const auto before = qvvtest::FolderState(Package());
    const ProgramRun whole = Inspect({"--timeline", Package()});
    EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
    std::size_t videos = 0;
    // The search restarts one character past each match, and each video prints " frames, " once,
    // so this counts the videos.
    for (std::size_t at = 0; (at = whole.out.find(" frames, ", at)) != std::string::npos; ++at)
        ++videos;
    std::size_t wholeVideos = 0;
    for (std::size_t at = 0; (at = whole.out.find(": no gaps\n", at)) != std::string::npos; ++at)
        ++wholeVideos;
    EXPECT_GE(videos, 5u) << whole.out;
    // Every video counted must also report no gaps; one video with a gap makes the two counts
    // differ.
    EXPECT_EQ(wholeVideos, videos) << whole.out;
    EXPECT_EQ(qvvtest::FolderState(Package()), before) << "the check changed the package";

    // A copy of the package with frames 11 to 15 of one video cut out, the
    // times of the rest kept.
    TempFolder copy;
    // The cut copy lives in a folder of its own, so the shared package stays whole for the other
    // tests.
    const std::string cut = copy.Path("demo");
    ASSERT_EQ(RunProgram("/bin/cp", {"-r", Package(), cut}).status, 0);
    const std::string video = "/BWC21_20150611_Unit1/BWC21_20150611154500_0001.mp4";
    // n counts frames from 0, so dropping 10 to 14 removes frames 11 to 15 counted from 1.
    // Passthrough keeps the remaining timestamps, which leaves a hole in time. The commas are
    // escaped so the filter parser does not split on them.
    const ProgramRun made =
        RunProgram("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", Package() + video, "-vf",
                              "select='not(between(n\\,10\\,14))'", "-fps_mode", "passthrough", "-c:v",
                              "libx264", "-an", cut + video});
    ASSERT_EQ(made.status, 0) << made.err;
    const ProgramRun found = Inspect({"--timeline", cut});
    // Status 1 is the timeline check's answer when it finds a gap.
    EXPECT_EQ(found.status, 1) << found.out << found.err;
    EXPECT_NE(found.out.find("BWC21_20150611_Unit1/BWC21_20150611154500_0001.mp4: "), std::string::npos);
    // Counting from 1 in the cut copy, frames 1 to 10 are kept, and the old frame 16 becomes frame
    // 11, so the gap falls between 10 and 11.
    EXPECT_NE(found.out.find("  gap: frames 10 to 11 at "), std::string::npos) << found.out;
}

} // namespace
