// The real qvvplayer program playing a recording whose header claims two
// billion frames: it refuses the file with the reason, stays within its
// memory, and a termination signal ends it at once.

#include "support/MovieBoxes.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

// The process's own environment, copied into the player's so that it runs with the same display
// and paths as the test.
extern char** environ;

using namespace qvvtest;

namespace {

const std::string kPlayer = QVV_BIN_DIR "/qvvplayer";

// The player started on one file, its standard error caught in a file and
// each text of its state pane written there; killed if the test leaves it.
class ReportingPlayer {
  public:
    // The player gets QVV_REPORT_READY=1, input and output from /dev/null, and standard error
    // written to strErrors, which is created or emptied first. If the spawn fails, m_pid stays -1,
    // so Started() returns false.
    ReportingPlayer(const std::string& strFile, const std::string& strErrors)
    {
        std::vector<std::string> arrEnvironment{"QVV_REPORT_READY=1"};
        // rfind at position 0 is a prefix test, so any inherited QVV_REPORT_READY entry is dropped
        // and the value set above is the only one.
        for (char** p = environ; *p != nullptr; ++p)
            if (std::string(*p).rfind("QVV_REPORT_READY=", 0) != 0)
                arrEnvironment.push_back(*p);
        // These pointers point into arrEnvironment's strings, which must stay alive until
        // posix_spawn has copied them; they do, because both are locals of this constructor.
        std::vector<char*> envp;
        for (std::string& strEntry : arrEnvironment)
            envp.push_back(strEntry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(kPlayer.c_str()), const_cast<char*>(strFile.c_str()),
                                nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, strErrors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn does not search PATH, so argv[0] must be the full path that kPlayer holds.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ReportingPlayer()
    {
        // A player that Ended() already reaped is not killed or waited on again. Any other player
        // is killed and reaped here, so a failed assertion that leaves the test early does not
        // leave it running.
        if (m_pid > 0 && !m_bEnded) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ReportingPlayer(const ReportingPlayer&) = delete;
    ReportingPlayer& operator=(const ReportingPlayer&) = delete;

    bool Started() const { return m_pid > 0; }
    void Signal(int nSignal) { ::kill(m_pid, nSignal); }
    // Whether it ended by now; its status and resource use are kept.
    bool Ended()
    {
        // With WNOHANG, wait4 returns 0 while the child runs. Once it returns the pid, the status
        // and resource use are stored and m_bEnded stops any further wait on a pid that is already
        // reaped.
        if (!m_bEnded && ::wait4(m_pid, &m_nStatus, WNOHANG, &m_usage) == m_pid)
            m_bEnded = true;
        return m_bEnded;
    }
    int Status() const { return m_nStatus; }
    // ru_maxrss is counted in kilobytes on Linux, so 150000 gives 146 MiB. The value is 0 until
    // Ended() has returned true.
    long PeakMiB() const { return m_usage.ru_maxrss / 1024; }

  private:
    pid_t m_pid = -1;
    bool m_bEnded = false;
    int m_nStatus = 0;
    rusage m_usage{};
};

TEST(PlayerBounds, AHeaderThatClaimsBillionsOfFramesIsRefusedInLittleMemoryAndTheProgramEndsAtOnce)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    const TempFolder folder("qvvlying");
    const std::string strClip = folder.Path("clip.mp4");
    const ProgramRun made = RunProgram("ffmpeg",
                                       {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "testsrc2=s=320x240:r=25:d=4", "-c:v", "libx264", "-preset",
                                        "veryfast", "-g", "25", strClip},
                                       {}, 120s);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string strLying = folder.Path("claims-2e9.mp4");
    {
        // The clip's boxes are parsed, the video track's frame count is raised to two billion, and
        // the boxes are written back to a second file.
        std::vector<MovieBox> file = ParseMovieBoxes(ReadFile(strClip));
        ClaimFrames(MovieTrack(file, "vide"), 2000000000u);
        std::ofstream(strLying, std::ios::binary) << WriteMovieBoxes(file);
    }

    const std::string strErrors = folder.Path("errors");
    ReportingPlayer player(strLying, strErrors);
    ASSERT_TRUE(player.Started());
    // The name stands isolated from the text around it.
    const auto refused = [&] {
        const std::string strText = ReadFile(strErrors);
        const std::size_t nAt = strText.find("state: Ready - unable to play ");
        return nAt != std::string::npos && strText.find("claims-2e9.mp4", nAt) != std::string::npos &&
               strText.find(": its header claims 2000000000 frames, more than the ", nAt) !=
                   std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Polling stops at the first of three events: the refusal appears, the player ends, or 60
    // seconds pass.
    while (!refused() && !player.Ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(refused()) << ReadFile(strErrors);
    // Refused, it stays refused: the engine is not left playing the file.
    std::this_thread::sleep_for(1s);
    // After refusing the file, the player must still be running, since the window stays open. It
    // must not have exited on its own.
    ASSERT_FALSE(player.Ended()) << "ended by itself with status " << player.Status() << "\n"
                                 << ReadFile(strErrors);
    const std::string strAfter = ReadFile(strErrors);
    // The last state line, up to its newline, must still carry the refusal, so no later state
    // replaced it.
    const std::size_t nLast = strAfter.rfind("state: ");
    EXPECT_NE(strAfter.substr(nLast, strAfter.find('\n', nLast) - nLast).find("its header claims"),
              std::string::npos)
        << strAfter;

    player.Signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    // Polling every 5 ms keeps the measured time close to the real moment the player ends, for the
    // one-second bound below.
    while (!player.Ended() && std::chrono::steady_clock::now() < signalled + 30s)
        std::this_thread::sleep_for(5ms);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    ASSERT_TRUE(player.Ended());
    EXPECT_LE(took.count(), 1000) << "SIGTERM took " << took.count() << " ms";
    // A normal exit with status 0 is required, not death by the signal itself. This shows the
    // player handles SIGTERM and ends in order.
    EXPECT_TRUE(WIFEXITED(player.Status())) << player.Status();
    EXPECT_EQ(WEXITSTATUS(player.Status()), 0) << ReadFile(strErrors);
    EXPECT_LT(player.PeakMiB(), 200) << "peak resident memory in MiB";
    std::cout << "SIGTERM to end: " << took.count() << " ms; peak resident memory: " << player.PeakMiB()
              << " MiB\n";
}

} // namespace
