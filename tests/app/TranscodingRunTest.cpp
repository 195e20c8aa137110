// The real qvvplayer program in a transcoding run, without any display.

#include "engine/EngineTestSupport.h"

#include "app/TranscodingRun.h"

#include <gtest/gtest.h>

using namespace qvvtest;

namespace {

const std::string kPlayer = QVV_BIN_DIR "/qvvplayer";

ProcessResult RunPlayer(const std::vector<std::string>& arrArgs)
{
    std::vector<std::string> arrCommand = {kPlayer};
    arrCommand.insert(arrCommand.end(), arrArgs.begin(), arrArgs.end());
    ChildEnvironment environment;
    environment.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    return RunProcess(arrCommand, 120s, environment);
}

class PlayerRunTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kPlayer)) << kPlayer << " is not built";
        m_strRecording = m_dir / "recording.mp4";
        ClipRecipe recipe;
        recipe.fSeconds = 2.0;
        recipe.fSubtitleTo = 1.8;
        MakeClip(m_strRecording, recipe);
    }

    TempDir m_dir;
    std::string m_strRecording;
};

TEST_F(PlayerRunTest, TranscodesWithoutADisplayAndEnds)
{
    const std::string strOut = m_dir / "evidence.ts";
    const ProcessResult run = RunPlayer({"-destination", strOut, "-overlay", m_strRecording});
    ASSERT_FALSE(run.bTimedOut);
    EXPECT_EQ(run.nExitCode, kTranscodeOk)
        << run.strErrors.substr(run.strErrors.size() > 3000 ? run.strErrors.size() - 3000 : 0);

    const ProbeResult probe = Probe(strOut);
    EXPECT_EQ(probe.strFormat, "mpegts");
    EXPECT_TRUE(probe.HasStream("video:h264"));
}

TEST_F(PlayerRunTest, AQuotedFolderDestinationGetsTheRecordingsName)
{
    const fs::path out = m_dir.Path() / "export folder";
    fs::create_directories(out);
    // The shell passes the quotes through; the program removes them.
    const ProcessResult run =
        RunPlayer({"-destination", "\"" + out.string() + "\"", "-overlay", "\"" + m_strRecording + "\""});
    ASSERT_FALSE(run.bTimedOut);
    EXPECT_EQ(run.nExitCode, kTranscodeOk);
    EXPECT_EQ(FolderEntries(out), std::vector<std::string>{"recording.mp4"});
    EXPECT_EQ(Probe((out / "recording.mp4").string()).strFormat, "mpegts");
}

TEST_F(PlayerRunTest, RunsThatTranscodeNothingSaySoAndFail)
{
    struct Case {
        std::vector<std::string> arrArgs;
        int nExitCode;
    };
    const Case arrCases[] = {
        // -overlay without -destination, and the wrong order: nothing is written.
        {{"-overlay", m_strRecording}, kTranscodeUsage},
        {{"-overlay", m_strRecording, "-destination", m_dir / "out.ts"}, kTranscodeUsage},
        // A recording that is not there.
        {{"-destination", m_dir / "out.ts", "-overlay", m_dir / "missing.mp4"}, kTranscodeFailed},
    };
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.arrArgs.front() + " ... " + test.arrArgs.back());
        const std::vector<std::string> arrBefore = FolderEntries(m_dir.Path());
        const ProcessResult run = RunPlayer(test.arrArgs);
        ASSERT_FALSE(run.bTimedOut);
        EXPECT_EQ(run.nExitCode, test.nExitCode);
        EXPECT_NE(run.strErrors.find("qvvplayer: "), std::string::npos);
        for (const std::string& strName : FolderEntries(m_dir.Path())) {
            if (std::find(arrBefore.begin(), arrBefore.end(), strName) == arrBefore.end()) {
                EXPECT_EQ(fs::file_size(m_dir.Path() / strName), 0u) << strName << " was written";
            }
        }
    }
}

} // namespace
