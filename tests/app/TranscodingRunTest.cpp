// The real qvvplayer program in a transcoding run, without any display.

#include "engine/EngineTestSupport.h"

#include "app/TranscodingRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qvvtest;

namespace {

const std::string kPlayer = QVV_BIN_DIR "/qvvplayer";

ProgramRun RunPlayer(const std::vector<std::string>& arrArgs)
{
    return RunProgram(kPlayer, arrArgs, {{}, {"DISPLAY", "WAYLAND_DISPLAY"}}, 120s);
}

std::string Tail(const std::string& strText)
{
    return strText.substr(strText.size() > 3000 ? strText.size() - 3000 : 0);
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

    TempFolder m_dir;
    std::string m_strRecording;
};

TEST_F(PlayerRunTest, TranscodesWithoutADisplayAndEnds)
{
    const std::string strOut = m_dir / "evidence.ts";
    const ProgramRun run = RunPlayer({"-destination", strOut, "-overlay", m_strRecording});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, kTranscodeOk) << Tail(run.err);
    // Not at a terminal and not in debug mode: nothing but errors, and there
    // were none; the engine's own log stays out too.
    EXPECT_EQ(run.err, "");

    const ProbeResult probe = Probe(strOut);
    EXPECT_EQ(probe.strFormat, "mpegts");
    EXPECT_TRUE(probe.HasStream("video:h264"));
}

TEST_F(PlayerRunTest, AtATerminalShowsProgressAndTheFileWrittenAndDebugShowsTheEngine)
{
    // `script` gives the run a terminal of its own.
    const std::string strOut = m_dir / "at a terminal.ts";
    const std::string strCommand =
        "'" + kPlayer + "' -destination '" + strOut + "' -overlay '" + m_strRecording + "' 2>&1";
    const ProgramRun atTerminal = RunProgram("/usr/bin/script", {"-qec", strCommand, "/dev/null"},
                                             {{}, {"DISPLAY", "WAYLAND_DISPLAY"}}, 120s);
    ASSERT_FALSE(atTerminal.timedOut);
    EXPECT_EQ(atTerminal.status, 0) << Tail(atTerminal.out);
    EXPECT_NE(atTerminal.out.find("\rqvvplayer: transcoding 100%"), std::string::npos)
        << Tail(atTerminal.out);
    EXPECT_NE(atTerminal.out.find("qvvplayer: wrote " + strOut), std::string::npos) << Tail(atTerminal.out);
    EXPECT_EQ(atTerminal.out.find("VLC "), std::string::npos) << Tail(atTerminal.out);

    const ProgramRun debug =
        RunPlayer({"-destination", m_dir / "debug.ts", "-overlay", m_strRecording, "debug"});
    ASSERT_FALSE(debug.timedOut);
    EXPECT_EQ(debug.status, kTranscodeOk) << Tail(debug.err);
    EXPECT_NE(debug.err.find("VLC "), std::string::npos);
    EXPECT_EQ(debug.err.find("qvvplayer: transcoding"), std::string::npos);
}

TEST_F(PlayerRunTest, NamesThatHoldOptionTextOrQuotesAreOnlyNames)
{
    // Read as one line, the first started the registration, the second split
    // into a wrong source and destination, the third lost its quote and
    // opened quote.mp4, which here is no recording.
    const std::string strPreInstallation = m_dir / "in/pre-installation video.mp4";
    const std::string strQuoted = m_dir / "in/q\"uote.mp4";
    fs::create_directories(m_dir / "in");
    fs::copy_file(m_strRecording, strPreInstallation);
    fs::copy_file(m_strRecording, strQuoted);
    m_dir.File("in/quote.mp4", "not a recording");
    m_dir.Folder("out");
    const auto before = FolderState(m_dir / "in");

    const std::pair<std::string, std::string> arrRuns[] = {
        {strPreInstallation, m_dir / "out/a.ts"},
        {m_strRecording, m_dir / "out/my-overlay-copy.ts"},
        {strQuoted, m_dir / "out/c.ts"},
    };
    for (const auto& [strSource, strDestination] : arrRuns) {
        SCOPED_TRACE(strSource + " -> " + strDestination);
        const ProgramRun run = RunPlayer({"-destination", strDestination, "-overlay", strSource});
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, kTranscodeOk) << Tail(run.err);
        EXPECT_TRUE(Probe(strDestination).HasStream("video:h264"));
    }
    EXPECT_EQ(FolderEntries(m_dir / "out"), (std::vector<std::string>{"a.ts", "c.ts", "my-overlay-copy.ts"}));
    EXPECT_EQ(FolderState(m_dir / "in"), before);
}

TEST_F(PlayerRunTest, RunsThatTranscodeNothingSaySoAndChangeNothing)
{
    const std::string strKept = m_dir.File("kept.ts", "an earlier output");
    const std::string strFifo = m_dir / "fifo.mp4";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> arrArgs;
        int nExitCode;
        const char* strSays;
    };
    const Case arrCases[] = {
        {{"-overlay", m_strRecording}, kTranscodeUsage, "give -destination"},
        {{"-destination", strKept, "-overlay"}, kTranscodeUsage, "give -destination"},
        {{"-destination", strKept, "-overlay", m_dir / "missing.mp4"}, kTranscodeFailed, "cannot read"},
        {{"-destination", strKept, "-overlay", strFifo}, kTranscodeFailed, "not a regular file"},
        {{"-destination", m_strRecording, "-overlay", m_strRecording}, kTranscodeFailed, "recording itself"},
        {{"-overlay", m_strRecording, "-destination", m_dir / "./recording.mp4"},
         kTranscodeFailed,
         "recording itself"},
    };
    const auto before = FolderState(m_dir.Root());
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.arrArgs.front() + " ... " + test.arrArgs.back());
        const ProgramRun run = RunPlayer(test.arrArgs);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, test.nExitCode);
        EXPECT_NE(run.err.find("qvvplayer: nothing transcoded: "), std::string::npos) << Tail(run.err);
        EXPECT_NE(run.err.find(test.strSays), std::string::npos) << Tail(run.err);
        EXPECT_EQ(FolderState(m_dir.Root()), before);
    }
}

} // namespace
