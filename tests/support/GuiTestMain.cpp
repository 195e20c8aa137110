// Entry point of the test programs that make widgets: one QApplication for
// the whole run (on the display the test command provides), then every test.

#if QVV_TEST_PLAYS_MEDIA
#include "engine/EngineEnvironment.h"
#endif

#include "gui/DialogFace.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

volatile pid_t g_nChild = 0;

// A signal meant for the tests (a test may end its own program with one) is
// passed on to the child that runs them.
void ForwardSignal(int nSignal)
{
    if (g_nChild > 0)
        ::kill(g_nChild, nSignal);
}

// Runs the tests in a child process and tells whether the toolkit came up
// there. Xvfb now and then turns a client away while many come and go, and
// the toolkit then ends the program before any test ran; only that case is
// tried again, a failing or crashing test never is.
int RunInChild(bool& bToolkitStarted)
{
    int arrReady[2];
    if (::pipe(arrReady) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        for (const int nSignal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(nSignal, SIG_DFL);
        ::close(arrReady[0]);
        int argc = 1;
        char strName[] = "qvv-widget-tests";
        char* argv[] = {strName, nullptr};
        int nResult = 0;
        {
            QApplication application(argc, argv);
            // The windows under test in the face the program chooses at start.
            UseDialogFaceForEveryWindow();
            const char c = 1;
            (void)!::write(arrReady[1], &c, 1);
            ::close(arrReady[1]);
            nResult = RUN_ALL_TESTS();
        }
        // A normal end: the application's clean-ups ran above, the rest
        // (output buffers, exit handlers) runs here.
        std::exit(nResult);
    }
    g_nChild = pid;
    ::close(arrReady[1]);
    char c = 0;
    ssize_t nRead;
    do {
        nRead = ::read(arrReady[0], &c, 1);
    } while (nRead < 0 && errno == EINTR);
    ::close(arrReady[0]);
    bToolkitStarted = nRead == 1;
    int nStatus = 0;
    while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(nStatus))
        return WEXITSTATUS(nStatus);
    return 128 + (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
}

} // namespace

int main(int argc, char** argv)
{
#if QVV_TEST_PLAYS_MEDIA
    // Before any thread starts: the engine reads its plugin folder from the environment.
    PointEngineAtPluginsFolder();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    struct sigaction forward {};
    forward.sa_handler = ForwardSignal;
    sigemptyset(&forward.sa_mask);
    for (const int nSignal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(nSignal, &forward, nullptr);
    int nStatus = 1;
    for (int nTry = 0; nTry < 5; ++nTry) {
        bool bToolkitStarted = false;
        nStatus = RunInChild(bToolkitStarted);
        if (bToolkitStarted || nStatus < 0)
            break;
        ::usleep(200000);
    }
    return nStatus;
}
