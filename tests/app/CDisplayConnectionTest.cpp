// The start's connection to the X display, on an X server of the test's own
// that resets whenever its last client leaves (as a virtual one does) and
// turns away the connections that arrive meanwhile; and the real program on
// a server at its client limit.

#include "app/CDisplayConnection.h"

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

extern char** environ;

using namespace qvvtest;

namespace {

const std::string kPlayer = QVV_BIN_DIR "/qvvplayer";

// An Xvfb of its own on a display number it picks itself, without other
// clients, stopped at the end.
class PrivateXServer {
  public:
    explicit PrivateXServer(const std::vector<std::string>& arrOptions = {})
    {
        int arrPipe[2];
        if (::pipe(arrPipe) != 0)
            return;
        std::vector<std::string> arrArgs = {
            FindProgram("Xvfb"), "-displayfd", std::to_string(arrPipe[1]), "-nolisten", "tcp", "-screen", "0",
            "320x240x24"};
        arrArgs.insert(arrArgs.end(), arrOptions.begin(), arrOptions.end());
        std::vector<char*> argv;
        for (std::string& strArg : arrArgs)
            argv.push_back(strArg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, arrPipe[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(arrPipe[1]);
        // The server writes its display number once it accepts clients.
        std::string strNumber;
        char c = 0;
        while (m_pid > 0 && ::read(arrPipe[0], &c, 1) == 1 && c != '\n')
            strNumber += c;
        ::close(arrPipe[0]);
        if (!strNumber.empty())
            m_strDisplay = ":" + strNumber;
    }
    ~PrivateXServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Display() const { return m_strDisplay; }

  private:
    pid_t m_pid = -1;
    std::string m_strDisplay;
};

bool Connects(const std::string& strDisplay)
{
    xcb_connection_t* pConnection = xcb_connect(strDisplay.c_str(), nullptr);
    const bool bConnected = xcb_connection_has_error(pConnection) == 0;
    xcb_disconnect(pConnection);
    return bConnected;
}

TEST(CDisplayConnection, WhileItIsHeldTheServerNeverResetsUnderANewClient)
{
    const PrivateXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    // Each round: the start's connection, then clients that come and go a
    // quarter of a millisecond apart, as the toolkit's would just after it.
    // Closed before they come, the connection would set off a reset that
    // drops some of them; the server resets after each round instead.
    int nTurnedAway = 0;
    for (int nRound = 0; nRound < 10; ++nRound) {
        const CDisplayConnection held(server.Display());
        ASSERT_TRUE(held.IsReachable()) << nRound;
        std::atomic<int> nRefused{0};
        std::vector<std::thread> arrClients;
        for (int i = 0; i < 12; ++i)
            arrClients.emplace_back([&, i] {
                std::this_thread::sleep_for(std::chrono::microseconds(250 * i));
                nRefused += Connects(server.Display()) ? 0 : 1;
            });
        for (std::thread& client : arrClients)
            client.join();
        nTurnedAway += nRefused;
    }
    EXPECT_EQ(nTurnedAway, 0);
}

TEST(CDisplayConnection, AServerAtItsClientLimitEndsTheStartWithTheMessageNotAnAbort)
{
    const PrivateXServer server({"-maxclients", "64"});
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    // Fill the server up; then leave no place, and one place: the start's
    // own connection takes that one and the toolkit finds none.
    std::vector<xcb_connection_t*> arrClients;
    for (;;) {
        xcb_connection_t* pConnection = xcb_connect(server.Display().c_str(), nullptr);
        if (xcb_connection_has_error(pConnection) != 0) {
            xcb_disconnect(pConnection);
            break;
        }
        arrClients.push_back(pConnection);
        ASSERT_LT(arrClients.size(), 1000u);
    }
    ASSERT_GT(arrClients.size(), 10u);
    const ProgramEnvironment environment{{{"DISPLAY", server.Display()}, {"QT_QPA_PLATFORM", "xcb"}},
                                         {"WAYLAND_DISPLAY"}};
    for (const int nFree : {0, 1}) {
        SCOPED_TRACE(nFree);
        if (nFree == 1) {
            xcb_disconnect(arrClients.back());
            arrClients.pop_back();
        }
        const ProgramRun run = RunProgram(kPlayer, {}, environment, 60s);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("qvvplayer: cannot open the display \"" + server.Display() + "\""),
                  std::string::npos)
            << run.err;
    }
    for (xcb_connection_t* pConnection : arrClients)
        xcb_disconnect(pConnection);
}

} // namespace
