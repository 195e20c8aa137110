// Entry point of the test programs that make widgets: one QApplication for
// the whole run (on the display the test command provides), then every test.

#if QVV_TEST_PLAYS_MEDIA
#include "engine/EngineEnvironment.h"
#endif

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

// Xvfb now and then turns a connection away while other clients come and
// go, and the toolkit ends the program at once when its first connection
// fails: wait (a few seconds at most) until the display takes one.
void WaitForTheDisplay()
{
    const char* strPlatform = std::getenv("QT_QPA_PLATFORM");
    if (std::getenv("DISPLAY") == nullptr || (strPlatform != nullptr && std::strcmp(strPlatform, "xcb") != 0))
        return;
    for (int nTry = 0; nTry < 200; ++nTry) {
        if (Display* pDisplay = XOpenDisplay(nullptr)) {
            XCloseDisplay(pDisplay);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

} // namespace

int main(int argc, char** argv)
{
#if QVV_TEST_PLAYS_MEDIA
    // Before any thread starts: the engine reads its plugin folder from the environment.
    PointEngineAtPluginsFolder();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    WaitForTheDisplay();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
