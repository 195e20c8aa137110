// The real qvvplayer program: the runs that need no window, and one
// interactive run on the demo package under the test display, with a second
// start while it runs and a clean end on SIGTERM.

#include "support/DemoPackage.h"
#include "support/FolderState.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

extern char** environ;

using namespace qvvtest;

namespace {

const std::string kPlayer = QVV_BIN_DIR "/qvvplayer";

std::string ReadText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramRun RunHeadless(const std::vector<std::string>& arrArgs)
{
    return RunProgram(kPlayer, arrArgs, {{}, {"DISPLAY", "WAYLAND_DISPLAY"}}, 60s);
}

TEST(PlayerStart, HelpAndVersionPrintAndEnd)
{
    const ProgramRun help = RunHeadless({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: qvvplayer", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const ProgramRun version = RunHeadless({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "qvvplayer (Quorvin Video Player) 3.1.2.0\n");
    EXPECT_EQ(version.err, "");
}

TEST(PlayerStart, InstallRunsWithoutADisplayAndChangesNothingTheSecondTime)
{
    const char* strData = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(strData, nullptr);
    const std::string strEntry = std::string(strData) + "/applications/Quorvin.qvplayer.1.desktop";
    const std::string strMime = std::string(strData) + "/mime/packages/Quorvin-qvplayer.xml";
    std::filesystem::remove(strEntry);
    std::filesystem::remove(strMime);

    const ProgramRun first = RunHeadless({"-install"});
    ASSERT_FALSE(first.timedOut);
    EXPECT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(std::filesystem::exists(strEntry));
    ASSERT_TRUE(std::filesystem::exists(strMime));
    EXPECT_NE(ReadText(strEntry).find("Exec=" QVV_BIN_DIR "/qvvplayer %f"), std::string::npos)
        << ReadText(strEntry);
    const ProgramRun valid = RunProgram("desktop-file-validate", {strEntry});
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;

    struct stat before {};
    ASSERT_EQ(::stat(strEntry.c_str(), &before), 0);
    const ProgramRun second = RunHeadless({"-InStAlL"});
    EXPECT_EQ(second.status, 0);
    struct stat after {};
    ASSERT_EQ(::stat(strEntry.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST(PlayerStart, ADisplayThatCannotBeReachedEndsTheStartWithAMessageNotAnAbort)
{
    // No X server listens on this display number.
    const ProgramRun run = RunProgram(
        kPlayer, {}, {{{"DISPLAY", ":987"}, {"QT_QPA_PLATFORM", "xcb"}}, {"WAYLAND_DISPLAY"}}, 60s);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("qvvplayer: cannot open the display \":987\""), std::string::npos) << run.err;
}

// A program started in the background, ended by the test.
class BackgroundProgram {
  public:
    // With the test's own environment, changed by `environment`; standard
    // error goes to strErrPath when one is given.
    explicit BackgroundProgram(const std::vector<std::string>& arrArgs, const ProgramEnvironment& environment = {},
                               const std::string& strErrPath = {})
    {
        std::vector<char*> argv;
        for (const std::string& strArg : arrArgs)
            argv.push_back(const_cast<char*>(strArg.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> arrEntries = EnvironmentEntries(environment);
        std::vector<char*> envp;
        for (std::string& strEntry : arrEntries)
            envp.push_back(strEntry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (!strErrPath.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, strErrPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProgram()
    {
        if (m_pid > 0 && !m_bEnded) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    bool Running()
    {
        if (m_bEnded)
            return false;
        return ::waitpid(m_pid, &m_nStatus, WNOHANG) == 0 || !(m_bEnded = true);
    }
    // The exit status once it ended within the time, -1 otherwise.
    int WaitForEnd(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        if (!m_bEnded)
            return -1;
        return WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -1;
    }
    void Signal(int nSignal) { ::kill(m_pid, nSignal); }
    pid_t Pid() const { return m_pid; }
    // How it ended, for a failure's message.
    std::string Ending() const
    {
        if (!m_bEnded)
            return "still running";
        return WIFEXITED(m_nStatus) ? "exit status " + std::to_string(WEXITSTATUS(m_nStatus))
                                    : "signal " + std::to_string(WTERMSIG(m_nStatus));
    }

  private:
    pid_t m_pid = -1;
    int m_nStatus = 0;
    bool m_bEnded = false;
};

bool WindowIsShown(const std::string& strTitle)
{
    const ProgramRun tree = RunProgram("xwininfo", {"-root", "-tree"}, {}, 10s);
    return tree.out.find("\"" + strTitle + "\"") != std::string::npos;
}

TEST(PlayerStart, RunsOnTheDemoPackageRaisesForASecondStartAndEndsCleanly)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    const TempFolder folder("qvvdemo");
    const std::string strPackage = qvvtest::DemoPackage(folder.Path("demo"));
    ASSERT_FALSE(::testing::Test::HasFailure());

    // A layout saved by an earlier run is discarded at exit; the other
    // settings stay.
    const char* strConfig = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(strConfig, nullptr);
    const std::string strSettings = std::string(strConfig) + "/Quorvin Video Player/QVVPlayer.conf";
    std::filesystem::create_directories(std::filesystem::path(strSettings).parent_path());
    std::ofstream(strSettings) << "[General]\nApplicationLook=212\n\n[Workspace]\nKept=1\n\n"
                                  "[Workspace/MainFrame]\nState=1\n";

    BackgroundProgram first({kPlayer, strPackage + "/demo.qvplayer"});
    ASSERT_TRUE(first.Started());
    const std::string strTitle = "No Selection Made. - Quorvin Video Player";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!WindowIsShown(strTitle) && first.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(WindowIsShown(strTitle)) << "the main window did not appear";

    // A second start asks the first to come to the front and ends.
    BackgroundProgram second({kPlayer});
    EXPECT_EQ(second.WaitForEnd(30s), 0) << second.Ending();
    EXPECT_TRUE(first.Running()) << first.Ending();

    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForEnd(30s), 0);

    const std::string strAfter = ReadText(strSettings);
    EXPECT_NE(strAfter.find("ApplicationLook=212"), std::string::npos) << strAfter;
    EXPECT_NE(strAfter.find("Kept=1"), std::string::npos) << strAfter;
    EXPECT_EQ(strAfter.find("MainFrame"), std::string::npos) << strAfter;
}

// A Wayland compositor without a screen, with a socket of its own: the
// desktop session of a reviewer on Wayland, with the toolkit's Wayland
// platform installed, and XWayland where it is installed (otherwise the
// test's own X display stands in for it).
class HeadlessCompositor {
  public:
    explicit HeadlessCompositor(const TempFolder& folder)
        : m_strRuntime(folder.Folder("runtime")), m_strLog(folder.Path("weston.log")),
          m_compositor(Arguments(), {{{"XDG_RUNTIME_DIR", m_strRuntime}}, {"DISPLAY"}}, m_strLog)
    {
        ::chmod(m_strRuntime.c_str(), 0700);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!(std::filesystem::exists(m_strRuntime + "/qvv-test-wayland") && !XDisplay().empty()) &&
               m_compositor.Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
    }
    ~HeadlessCompositor() { m_compositor.Signal(SIGTERM); }

    static bool HasXWayland() { return FindProgram("Xwayland") != "Xwayland"; }
    bool Ready()
    {
        return m_compositor.Running() && std::filesystem::exists(m_strRuntime + "/qvv-test-wayland") &&
               !XDisplay().empty();
    }
    // The X display of the session: XWayland's, started by the compositor
    // when its first X client comes.
    std::string XDisplay() const
    {
        if (!HasXWayland()) {
            const char* strDisplay = std::getenv("DISPLAY");
            return strDisplay != nullptr ? strDisplay : "";
        }
        const std::string strLog = ReadText(m_strLog);
        const std::string strSaid = "xserver listening on display ";
        const std::size_t nAt = strLog.find(strSaid);
        if (nAt == std::string::npos)
            return {};
        const std::size_t nFrom = nAt + strSaid.size();
        return strLog.substr(nFrom, strLog.find_first_of(" \n", nFrom) - nFrom);
    }
    // What a program of the session finds in its environment.
    std::vector<std::pair<std::string, std::string>> Session() const
    {
        return {{"XDG_RUNTIME_DIR", m_strRuntime},
                {"WAYLAND_DISPLAY", "qvv-test-wayland"},
                {"XDG_SESSION_TYPE", "wayland"},
                {"DISPLAY", XDisplay()}};
    }
    std::string Log() const { return ReadText(m_strLog); }

  private:
    static std::vector<std::string> Arguments()
    {
        std::vector<std::string> arrArguments{FindProgram("weston"), "--backend=headless-backend.so",
                                              "--socket=qvv-test-wayland", "--idle-time=0"};
        if (HasXWayland())
            arrArguments.emplace_back("--xwayland");
        return arrArguments;
    }

    std::string m_strRuntime;
    std::string m_strLog;
    BackgroundProgram m_compositor;
};

bool WindowIsShownOn(const std::string& strDisplay, const std::string& strTitle)
{
    const ProgramRun tree = RunProgram("xwininfo", {"-display", strDisplay, "-root", "-tree"}, {}, 10s);
    return tree.out.find(strTitle) != std::string::npos;
}

TEST(PlayerStart, OnAWaylandSessionTheVideoPlaysThroughXWaylandAndWaylandAskedForIsAnsweredSo)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    if (FindProgram("weston") == "weston" ||
        !std::filesystem::exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"))
        GTEST_SKIP() << "weston or qt6-wayland is not installed (./setup.sh installs both)";
    const TempFolder folder("qvvwayland");
    HeadlessCompositor compositor(folder);
    ASSERT_TRUE(compositor.Ready()) << compositor.Log();
    const std::string strVideo = folder.Path("on wayland.mp4");
    const ProgramRun made =
        RunProgram("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=30",
                              "-c:v", "libx264", "-preset", "ultrafast", strVideo});
    ASSERT_EQ(made.status, 0) << made.err;

    const std::string strAsked = "qvvplayer: QT_QPA_PLATFORM asks for Wayland, but video needs XWayland: the "
                                 "playback engine draws only into X windows, so the player runs as an X11 "
                                 "client (XWayland)\n";
    const struct {
        const char* strPlatform; // null: not set
        bool bDebug;
        // What standard error holds: exactly, or at least (in debug mode,
        // beside the engine's log).
        std::string strErrors;
    } arrCases[] = {
        {nullptr, true, "qvvplayer: Wayland session: the player runs as an X11 client (XWayland)"},
        {"wayland", false, strAsked},
        {"wayland-egl;xcb", false, strAsked},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.strPlatform != nullptr ? c.strPlatform : "no platform chosen");
        ProgramEnvironment environment{compositor.Session(), {}};
        if (c.strPlatform != nullptr)
            environment.set.emplace_back("QT_QPA_PLATFORM", c.strPlatform);
        else
            environment.unset.emplace_back("QT_QPA_PLATFORM");
        std::vector<std::string> arrArguments{kPlayer, strVideo};
        if (c.bDebug)
            arrArguments.emplace_back("debug");
        const std::string strErr = folder.Path("player.err");
        BackgroundProgram player(arrArguments, environment, strErr);
        // The title names the video once it plays, on the session's X display.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!WindowIsShownOn(compositor.XDisplay(), "on wayland") && player.Running() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(WindowIsShownOn(compositor.XDisplay(), "on wayland"))
            << "the video does not play on the X display " << compositor.XDisplay() << "; " << player.Ending()
            << "\n"
            << ReadText(strErr);
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(player.Running()) << player.Ending() << "\n" << ReadText(strErr);
        player.Signal(SIGTERM);
        EXPECT_EQ(player.WaitForEnd(10s), 0) << player.Ending();

        const std::string strOutput = ReadText(strErr);
        if (c.bDebug)
            EXPECT_NE(strOutput.find(c.strErrors), std::string::npos) << strOutput.substr(0, 2000);
        else
            EXPECT_EQ(strOutput, c.strErrors);
        EXPECT_EQ(strOutput.find("does not support setting window opacity"), std::string::npos);
        EXPECT_EQ(strOutput.find("Protocol error"), std::string::npos);
    }

    // Wayland without any X display: said, and the start ends.
    ProgramEnvironment withoutX{{{"QT_QPA_PLATFORM", "wayland"}}, {"DISPLAY"}};
    for (const auto& [strName, strValue] : compositor.Session())
        if (strName != "DISPLAY")
            withoutX.set.emplace_back(strName, strValue);
    const ProgramRun alone = RunProgram(kPlayer, {strVideo}, withoutX, 30s);
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_NE(alone.err.find("only into X windows, and this Wayland session has no X display"),
              std::string::npos)
        << alone.err;
}

TEST(PlayerStart, ASecondStartWithAnotherPackageIsAskedAboutInTheRunningWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    const TempFolder folder("qvvhandover");
    BackgroundProgram first({kPlayer, folder.Folder("first package")});
    ASSERT_TRUE(first.Started());
    const std::string strTitle = "No Selection Made. - Quorvin Video Player";
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!WindowIsShown(strTitle) && first.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(WindowIsShown(strTitle)) << first.Ending();

    // The second start hands its package over, is answered and ends well;
    // the running window asks whether to open it.
    BackgroundProgram second({kPlayer, folder.Folder("second package")});
    EXPECT_EQ(second.WaitForEnd(30s), 0) << second.Ending();
    deadline = std::chrono::steady_clock::now() + 30s;
    // The toolkit adds the program's name to a dialog's title.
    const auto asked = [] {
        return RunProgram("xwininfo", {"-root", "-tree"}, {}, 10s).out.find("\"Open Package") != std::string::npos;
    };
    while (!asked() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(asked());
    EXPECT_TRUE(first.Running());
    // Ended with the question open, the run still ends at once and cleanly.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForEnd(5s), 0) << first.Ending();
}

TEST(PlayerStart, APlayedVideoWithoutASoundDeviceWritesNothingToStandardError)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    const TempFolder folder("qvvquiet");
    const std::string strVideo = folder.Path("with sound.mp4");
    const ProgramRun made = RunProgram(
        "ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-f", "lavfi", "-i",
                   "sine=frequency=440:duration=3", "-c:v", "libx264", "-c:a", "aac", "-shortest", strVideo});
    ASSERT_EQ(made.status, 0) << made.err;
    // The sound system's default device is a card that no machine has, so
    // every attempt to open it fails, with or without a real card here.
    const std::string strHome = folder.Folder("home");
    std::ofstream(strHome + "/.asoundrc") << "pcm.!default {\n    type hw\n    card 97\n}\n";

    const std::string strErr = folder.Path("player.err");
    BackgroundProgram player({kPlayer, strVideo}, {{{"HOME", strHome}}, {}}, strErr);
    // The title names the video (between isolation marks) once it plays.
    const auto playing = [] {
        const ProgramRun tree = RunProgram("xwininfo", {"-root", "-tree"}, {}, 10s);
        return tree.out.find("with sound") != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!playing() && player.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(playing()) << player.Ending() << "\n" << ReadText(strErr);
    // Long enough for the engine to open (and fail to open) its sound output.
    std::this_thread::sleep_for(3s);
    // A termination signal while it plays: the run ends in order, quietly.
    // The second is its own promise, measured here and printed; the bound
    // only tells an end from none.
    player.Signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(player.WaitForEnd(10s), 0) << player.Ending();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    EXPECT_EQ(ReadText(strErr), "");
    std::cout << "SIGTERM while playing to the end: " << took.count() << " ms\n";
}

// The window of the program under the test display whose title is given,
// as xwininfo names it ("0x400101"); empty while there is none.
std::string WindowId(const std::string& strTitle)
{
    const ProgramRun tree = RunProgram("xwininfo", {"-root", "-tree"}, {}, 10s);
    const std::size_t nTitle = tree.out.find(" \"" + strTitle + "\"");
    if (nTitle == std::string::npos)
        return {};
    const std::size_t nStart = tree.out.rfind("0x", nTitle);
    return nStart == std::string::npos ? std::string() : tree.out.substr(nStart, nTitle - nStart);
}

std::string WaitForWindow(const std::string& strTitle, BackgroundProgram& program)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::string strId;
    while ((strId = WindowId(strTitle)).empty() && program.Running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    return strId;
}

// Keys typed on the keyboard (the X server's test extension) into the
// window given the focus, as a user types them.
void TypeInto(const std::string& strWindow, const std::vector<std::string>& arrKeys)
{
    ASSERT_EQ(RunProgram("xdotool", {"windowfocus", "--sync", strWindow}, {}, 10s).status, 0);
    for (const std::string& strKey : arrKeys)
        ASSERT_EQ(RunProgram("xdotool", {"key", "--delay", "50", strKey}, {}, 10s).status, 0) << strKey;
}

TEST(PlayerStart, ATerminationSignalDuringAClipExportEndsItAndLeavesNothing)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    ASSERT_NE(FindProgram("xdotool"), "xdotool") << "xdotool is not installed (./setup.sh installs it)";
    const TempFolder folder("qvvclipterm");
    // A package of one recording, large enough (every frame coded whole)
    // that its clip takes a while to make.
    const std::string strPackage = folder.Folder("package");
    std::ofstream(strPackage + "/case.qvplayer") << "package\n";
    const std::string strVideo = folder.Folder("package/EVENT_1/1") + "/clip.mp4";
    const ProgramRun made =
        RunProgram("ffmpeg",
                   {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=12", "-c:v",
                    "libx264", "-preset", "ultrafast", "-qp", "0", strVideo},
                   {}, 120s);
    ASSERT_EQ(made.status, 0) << made.err;
    const auto packageBefore = FolderState(strPackage);
    // The dialog proposes the clip in the documents folder.
    const std::string strHome = folder.Folder("home");
    const std::string strDocuments = folder.Folder("home/Documents");

    const std::string strErr = folder.Path("player.err");
    BackgroundProgram player({kPlayer, strVideo}, {{{"HOME", strHome}}, {}}, strErr);
    const std::string strWindow = WaitForWindow("\u2068clip\u2069 - Quorvin Video Player", player);
    ASSERT_FALSE(strWindow.empty()) << player.Ending() << "\n" << ReadText(strErr);
    // In on the first frame, Out on the 300th, then Ctrl+E and Export.
    for (const auto& [strFrame, strKey] : {std::pair{"1", "i"}, std::pair{"300", "o"}}) {
        TypeInto(strWindow, {"ctrl+g"});
        const std::string strGoTo = WaitForWindow("Go To Frame \u2014 Quorvin Video Player", player);
        ASSERT_FALSE(strGoTo.empty());
        std::vector<std::string> arrKeys{"ctrl+a"};
        for (const char cDigit : std::string(strFrame))
            arrKeys.emplace_back(1, cDigit);
        arrKeys.emplace_back("Return");
        TypeInto(strGoTo, arrKeys);
        const auto closed = std::chrono::steady_clock::now() + 30s;
        while (!WindowId("Go To Frame \u2014 Quorvin Video Player").empty() &&
               std::chrono::steady_clock::now() < closed)
            std::this_thread::sleep_for(100ms);
        // Back to the main window: without a window manager nobody gives it
        // the keys again.
        TypeInto(strWindow, {strKey});
    }
    TypeInto(strWindow, {"ctrl+e"});
    const std::string strDialog = WaitForWindow("Export Clip \u2014 Quorvin Video Player", player);
    ASSERT_FALSE(strDialog.empty());
    TypeInto(strDialog, {"Return"});

    // The signal comes once the clip's work files are there.
    const std::string strWork = ".qvv-" + std::to_string(player.Pid()) + "-";
    const auto working = [&] {
        std::error_code error;
        for (fs::directory_iterator it(strDocuments, error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().starts_with(strWork))
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!working() && player.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(working()) << "no clip was being made; " << player.Ending() << "\n" << ReadText(strErr);
    player.Signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    // The bound only tells an end from none, as for the end while playing.
    EXPECT_EQ(player.WaitForEnd(10s), 0) << player.Ending();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);

    // Nothing of the clip: no work file, no clip, no provenance.
    std::vector<std::string> arrLeft;
    for (const fs::directory_entry& entry : fs::directory_iterator(strDocuments))
        arrLeft.push_back(entry.path().filename().string());
    EXPECT_EQ(arrLeft, std::vector<std::string>{});
    const std::string strErrors = ReadText(strErr);
    EXPECT_TRUE(strErrors.empty() ||
                strErrors == "qvvplayer: ended without waiting for its threads (termination signal)\n")
        << strErrors;
    EXPECT_EQ(FolderState(strPackage), packageBefore);
    std::cout << "SIGTERM during a clip export to the end: " << took.count() << " ms\n";
}

TEST(PlayerStart, OfTwoStartsAtTheSameMomentExactlyOneServes)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    const TempFolder folder("qvvtwice");
    const std::string strPackage = folder.Folder("empty package");
    for (int nRound = 0; nRound < 10; ++nRound) {
        SCOPED_TRACE(nRound);
        BackgroundProgram first({kPlayer, strPackage});
        BackgroundProgram second({kPlayer, strPackage});
        ASSERT_TRUE(first.Started() && second.Started());
        // The one that does not serve asks the other to come to the front
        // and ends; the one that serves keeps running.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (first.Running() && second.Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        BackgroundProgram& ended = first.Running() ? second : first;
        BackgroundProgram& serving = first.Running() ? first : second;
        EXPECT_EQ(ended.WaitForEnd(1s), 0);
        // Given time to come up fully: it must not end on its own.
        EXPECT_EQ(serving.WaitForEnd(1500ms), -1) << "neither start serves";
        // A third start is still answered by the one that serves.
        BackgroundProgram third({kPlayer, strPackage});
        EXPECT_EQ(third.WaitForEnd(30s), 0);
        EXPECT_TRUE(serving.Running());
        serving.Signal(SIGTERM);
        EXPECT_EQ(serving.WaitForEnd(30s), 0);
    }
}

} // namespace
