// The real qvvplayer program in a transcoding run, without any display.

#include "engine/EngineTestSupport.h"

#include "app/TranscodingRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

using namespace qvvtest;

namespace {

// The player binary under test, its path fixed at build time; some tests below start it through
// script or sh instead of directly.
const std::string kPlayer = QVV_BIN_DIR "/qvvplayer";

ProgramRun RunPlayer(const std::vector<std::string>& arrArgs)
{
    // The second environment list names DISPLAY and WAYLAND_DISPLAY, so the player runs without a
    // display. The 120 s limit makes a stuck run come back with timedOut set instead of hanging
    // the suite.
    return RunProgram(kPlayer, arrArgs, {{}, {"DISPLAY", "WAYLAND_DISPLAY"}}, 120s);
}

std::string Tail(const std::string& strText)
{
    // Keeps only the last 3000 characters so failure messages stay short. For 5000 characters of
    // text this is substr(2000); text of 3000 characters or fewer is returned whole.
    return strText.substr(strText.size() > 3000 ? strText.size() - 3000 : 0);
}

// Each test gets a fresh temporary folder holding recording.mp4, a 2 s clip used as the source of
// most runs.
class PlayerRunTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test before its body runs, so a missing build fails
        // with one clear message.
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
    // On a wrong status, the tail of stderr is printed to show why.
    EXPECT_EQ(run.status, kTranscodeOk) << Tail(run.err);
    // Not at a terminal and not in debug mode: nothing but errors, and there
    // were none; the engine's own log stays out too.
    EXPECT_EQ(run.err, "");

    // Probing the output checks the content, not just that a file appeared: an MPEG-TS container
    // holding an H.264 video stream.
    const ProbeResult probe = Probe(strOut);
    EXPECT_EQ(probe.strFormat, "mpegts");
    EXPECT_TRUE(probe.HasStream("video:h264"));
}

TEST_F(PlayerRunTest, AtATerminalShowsProgressAndTheFileWrittenAndDebugShowsTheEngine)
{
    // `script` gives the run a terminal of its own.
    const std::string strOut = m_dir / "at a terminal.ts";
    // The command is read by a shell. The single quotes keep the space in "at a terminal.ts"
    // inside one word, and 2>&1 sends the player's stderr to the same terminal, so all its text
    // ends up in atTerminal.out.
    const std::string strCommand =
        "'" + kPlayer + "' -destination '" + strOut + "' -overlay '" + m_strRecording + "' 2>&1";
    // -q drops script's own messages, -e returns the child's exit status, and -c gives the
    // command; /dev/null is the typescript file, so nothing is saved.
    const ProgramRun atTerminal = RunProgram("/usr/bin/script", {"-qec", strCommand, "/dev/null"},
                                             {{}, {"DISPLAY", "WAYLAND_DISPLAY"}}, 120s);
    ASSERT_FALSE(atTerminal.timedOut);
    EXPECT_EQ(atTerminal.status, 0) << Tail(atTerminal.out);
    // The leading carriage return shows that progress redraws one terminal line, and 100% shows
    // that it reached the end.
    EXPECT_NE(atTerminal.out.find("\rqvvplayer: transcoding 100%"), std::string::npos)
        << Tail(atTerminal.out);
    EXPECT_NE(atTerminal.out.find("qvvplayer: wrote " + strOut), std::string::npos) << Tail(atTerminal.out);
    EXPECT_EQ(atTerminal.out.find("VLC "), std::string::npos) << Tail(atTerminal.out);

    // The trailing "debug" argument turns on debug mode. Stderr is not a terminal here, so the
    // engine's log lines appear while the progress line does not.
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
    // The double quote inside the name tests quoting.
    const std::string strQuoted = m_dir / "in/q\"uote.mp4";
    fs::create_directories(m_dir / "in");
    fs::copy_file(m_strRecording, strPreInstallation);
    fs::copy_file(m_strRecording, strQuoted);
    // A decoy at the name a lost quote would produce, holding no recording, so such a mistake
    // fails the run instead of passing unseen.
    m_dir.File("in/quote.mp4", "not a recording");
    m_dir.Folder("out");
    // Snapshot of the sources; the runs must leave them as they were.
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
    // Only the three destinations appear; no work file or other file is left behind.
    EXPECT_EQ(FolderEntries(m_dir / "out"), (std::vector<std::string>{"a.ts", "c.ts", "my-overlay-copy.ts"}));
    EXPECT_EQ(FolderState(m_dir / "in"), before);
}

TEST_F(PlayerRunTest, RunsThatTranscodeNothingSaySoAndChangeNothing)
{
    // An earlier output at the destination; every failed run below must leave it as it was.
    const std::string strKept = m_dir.File("kept.ts", "an earlier output");
    const std::string strFifo = m_dir / "fifo.mp4";
    // A FIFO named like a recording, so only its file type can reject it. A reader that opened it
    // would block until a writer came.
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    // A recording cut short inside a video frame's data: its copy lacks
    // frames the frame index counts.
    const std::string strWhole = m_dir / "whole.mp4";
    // +faststart puts the MP4 index at the front, so cutting the tail leaves an index that still
    // counts frames which are gone.
    ASSERT_EQ(RunProgram("ffmpeg",
                         {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc2=size=320x240:rate=25:duration=2", "-c:v", "libx264", "-preset",
                          "ultrafast", "-movflags", "+faststart", strWhole},
                         {}, 60s)
                  .status,
              0);
    // Prints one "pos,size" line per packet, giving each packet's byte offset and length.
    const ProgramRun packets = RunProgram(
        "ffprobe", {"-v", "error", "-show_entries", "packet=pos,size", "-of", "csv=p=0", strWhole}, {}, 60s);
    long long nPos = 0, nSize = 0;
    // Starting the search at size-2 skips the final newline, so the parse reads the last packet
    // line. For "10,5\n40,7\n" the search finds index 4, and parsing "40,7" sets nPos 40 and nSize
    // 7. With one line, npos+1 wraps to 0.
    ASSERT_EQ(std::sscanf(packets.out.substr(packets.out.rfind('\n', packets.out.size() - 2) + 1).c_str(),
                          "%lld,%lld", &nPos, &nSize),
              2)
        << packets.out;
    const std::string strCut = m_dir / "cut.mp4";
    // Ends halfway through the last packet's data, for example 40 + 7/2 = 43 bytes.
    std::ofstream(strCut, std::ios::binary)
        << ReadFile(strWhole).substr(0, static_cast<std::size_t>(nPos + nSize / 2));
    fs::remove(strWhole);
    struct Case {
        std::vector<std::string> arrArgs;
        int nExitCode;
        const char* strSays;
    };
    // Cases, in order: no destination; -overlay with no value; a missing source; a FIFO; the
    // source as its own destination; the same file spelt with "./" and given in the other order; a
    // cut recording.
    const Case arrCases[] = {
        {{"-overlay", m_strRecording}, kTranscodeUsage, "give -destination"},
        {{"-destination", strKept, "-overlay"}, kTranscodeUsage, "give -destination"},
        {{"-destination", strKept, "-overlay", m_dir / "missing.mp4"}, kTranscodeFailed, "cannot read"},
        {{"-destination", strKept, "-overlay", strFifo}, kTranscodeFailed, "not a regular file"},
        {{"-destination", m_strRecording, "-overlay", m_strRecording}, kTranscodeFailed, "recording itself"},
        {{"-overlay", m_strRecording, "-destination", m_dir / "./recording.mp4"},
         kTranscodeFailed,
         "recording itself"},
        {{"-destination", strKept, "-overlay", strCut}, kTranscodeFailed, "the copy holds "},
    };
    // Taken after all inputs exist, so each failed run must leave the whole folder unchanged.
    const auto before = FolderState(m_dir.Root());
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.arrArgs.front() + " ... " + test.arrArgs.back());
        const ProgramRun run = RunPlayer(test.arrArgs);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, test.nExitCode);
        // Every refusal shares this prefix, whatever the cause.
        EXPECT_NE(run.err.find("qvvplayer: nothing transcoded: "), std::string::npos) << Tail(run.err);
        EXPECT_NE(run.err.find(test.strSays), std::string::npos) << Tail(run.err);
        EXPECT_EQ(FolderState(m_dir.Root()), before);
    }
}

// Waits until the folder holds a work file the engine has begun to fill;
// false after 60 s without one.
bool WaitForAFilledWorkFile(const fs::path& folder)
{
    // The steady clock is not moved by wall-clock changes during the wait.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& strName : FolderEntries(folder)) {
            std::error_code error;
            // rfind with position 0 is a starts-with test; a work file counts once it is
            // non-empty, which shows the engine has begun writing.
            if (strName.rfind(".qvv-transcode-", 0) == 0 && fs::file_size(folder / strName, error) > 0)
                return true;
        }
        // Polls every 20 ms.
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class InterruptedRunTest : public PlayerRunTest {
  protected:
    void SetUp() override
    {
        PlayerRunTest::SetUp();
        // Long enough to be still transcoding when the signal comes.
        m_strLong = m_dir / "long.mp4";
        ClipRecipe recipe;
        // 60 s of source takes long enough to transcode that the signal arrives mid-run.
        recipe.fSeconds = 60.0;
        MakeClip(m_strLong, recipe);
        m_out = m_dir.Folder("out");
    }

    // A run into out/x.ts that gets the signal once its work file is filling.
    ProgramRun RunAndSignal(int nSignal)
    {
        bool bFilling = false;
        // The callback gets the running child's pid. It waits for a filling work file, then sends
        // the signal even if none appeared; bFilling then fails the test.
        const ProgramRun run = RunProgram(kPlayer, {"-destination", m_out / "x.ts", "-overlay", m_strLong},
                                          {{}, {"DISPLAY", "WAYLAND_DISPLAY"}}, 120s, [&](pid_t child) {
                                              bFilling = WaitForAFilledWorkFile(m_out);
                                              ::kill(child, nSignal);
                                          });
        EXPECT_TRUE(bFilling) << "no work file was written";
        EXPECT_FALSE(run.timedOut);
        return run;
    }

    std::string m_strLong;
    fs::path m_out;
};

TEST_F(InterruptedRunTest, ATerminationSignalEndsTheRunAndTakesItsWorkFile)
{
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        // glibc's sigabbrev_np gives the name without its prefix, for example "INT", which becomes
        // "SIGINT".
        const std::string strName = std::string("SIG") + ::sigabbrev_np(nSignal);
        SCOPED_TRACE(strName);
        const ProgramRun run = RunAndSignal(nSignal);
        EXPECT_EQ(run.status, kTranscodeFailed) << Tail(run.err);
        EXPECT_NE(run.err.find("qvvplayer: nothing transcoded: the run was interrupted (" + strName + ")\n"),
                  std::string::npos)
            << Tail(run.err);
        // Empty output folder: no x.ts and no work file, so each signal's run starts clean.
        EXPECT_EQ(FolderEntries(m_out), std::vector<std::string>{});
    }
}

TEST_F(InterruptedRunTest, TheNextRunTakesTheWorkFileOfAKilledRunOnly)
{
    // SIGKILL cannot be caught, so the player gets no chance to remove its work file.
    const ProgramRun killed = RunAndSignal(SIGKILL);
    EXPECT_EQ(killed.status, -1);
    const std::vector<std::string> arrLeft = FolderEntries(m_out);
    ASSERT_EQ(arrLeft.size(), 1u) << "a killed run cannot take its work file";

    // A work file whose run goes on: its lock is held (here by the test).
    const std::string strLive = m_out / ".qvv-transcode-a1B2c3";
    // O_CLOEXEC keeps this descriptor out of the player started below, so only the test holds the
    // lock.
    const int nLive = ::open(strLive.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(nLive, 0);
    // LOCK_NB fails at once instead of waiting if the lock were taken.
    ASSERT_EQ(::flock(nLive, LOCK_EX | LOCK_NB), 0);
    // Named like work files, but no regular file of a run: never touched.
    ASSERT_EQ(::mkfifo((m_out / ".qvv-transcode-fifo00").c_str(), 0600), 0);
    // A symbolic link to the recording; neither it nor its target may be removed.
    m_dir.Link("out/.qvv-transcode-link00", m_strRecording);

    // This run must clear only the killed run's unlocked work file from out.
    const ProgramRun next = RunPlayer({"-destination", m_out / "y.ts", "-overlay", m_strRecording});
    ::close(nLive);
    EXPECT_EQ(next.status, kTranscodeOk) << Tail(next.err);
    EXPECT_EQ(FolderEntries(m_out),
              (std::vector<std::string>{".qvv-transcode-a1B2c3", ".qvv-transcode-fifo00",
                                        ".qvv-transcode-link00", "y.ts"}));
    EXPECT_TRUE(fs::exists(m_strRecording));
}

TEST_F(PlayerRunTest, AFolderDestinationIsRefusedHoweverItIsSpelt)
{
    // A relative folder without a "." was once written into, under the
    // recording's own name; "./outdir" was refused.
    m_dir.Folder("outdir");
    const auto before = FolderState(m_dir.Root());
    // Both a bare relative name and a "./" spelling of the same folder must be refused.
    for (const std::string strDestination : {"outdir", "./outdir"}) {
        SCOPED_TRACE(strDestination);
        // cd makes the relative names resolve inside the test folder. The paths are passed as $1
        // to $4, after "sh" as $0, so no quoting of them is needed.
        const ProgramRun run =
            RunProgram("/bin/sh",
                       {"-c", "cd \"$1\" && exec \"$2\" -destination \"$3\" -overlay \"$4\"", "sh",
                        m_dir.Root(), kPlayer, strDestination, m_strRecording},
                       {{}, {"DISPLAY", "WAYLAND_DISPLAY"}}, 120s);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, kTranscodeFailed);
        // Compares the whole of stderr: exactly this one line and nothing else.
        EXPECT_EQ(run.err, "qvvplayer: nothing transcoded: the destination " + strDestination +
                               " is a folder; name the file to write\n");
        EXPECT_EQ(FolderState(m_dir.Root()), before);
    }
}

} // namespace
