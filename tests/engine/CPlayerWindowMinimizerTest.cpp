// Minimising the player's windows on a real X display (Xvfb). Without a
// window manager an iconify request is a WM_CHANGE_STATE message to the
// root window; the test listens for those messages the way a window manager
// would.

#include "EngineTestEnvironment.h"

#include "engine/CPlayerWindowMinimizer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace qvvtest;

namespace {

class MinimizerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char* strDisplay = std::getenv("DISPLAY");
        ASSERT_TRUE(strDisplay != nullptr && *strDisplay != '\0')
            << "the engine tests need an X display: run them under Xvfb with DISPLAY set";
        m_pDisplay = OpenTestDisplay();
        ASSERT_NE(m_pDisplay, nullptr);
        m_root = DefaultRootWindow(m_pDisplay);
        XSelectInput(m_pDisplay, m_root, SubstructureNotifyMask);
        m_wmChangeState = XInternAtom(m_pDisplay, "WM_CHANGE_STATE", False);
    }

    void TearDown() override
    {
        if (m_pDisplay == nullptr)
            return;
        for (const Window window : m_arrWindows)
            XDestroyWindow(m_pDisplay, window);
        XCloseDisplay(m_pDisplay);
    }

    // A mapped top-level window with the title, as WM_NAME or as the UTF-8
    // _NET_WM_NAME.
    Window MakeWindow(const std::string& strTitle, bool bNetWmName)
    {
        const Window window = XCreateSimpleWindow(m_pDisplay, m_root, 0, 0, 64, 48, 0, 0, 0);
        if (bNetWmName) {
            XChangeProperty(m_pDisplay, window, XInternAtom(m_pDisplay, "_NET_WM_NAME", False),
                            XInternAtom(m_pDisplay, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(strTitle.data()),
                            static_cast<int>(strTitle.size()));
        } else {
            XStoreName(m_pDisplay, window, strTitle.c_str());
        }
        XMapWindow(m_pDisplay, window);
        m_arrWindows.push_back(window);
        XSync(m_pDisplay, False);
        return window;
    }

    // Windows that were asked to iconify, as the root window hears it.
    std::set<Window> IconifyRequests()
    {
        std::set<Window> requests;
        XSync(m_pDisplay, False);
        while (XPending(m_pDisplay) > 0) {
            XEvent event;
            XNextEvent(m_pDisplay, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_wmChangeState &&
                event.xclient.data.l[0] == IconicState)
                requests.insert(event.xclient.window);
        }
        return requests;
    }

    Display* m_pDisplay = nullptr;
    Window m_root = 0;
    Atom m_wmChangeState = None;
    std::vector<Window> m_arrWindows;
};

TEST_F(MinimizerTest, IconifiesWindowsWhoseTitleHoldsTheProgramNameInAnyCase)
{
    const Window player = MakeWindow("Evidence - QVVPlayer", false);
    const Window netPlayer = MakeWindow("qvvPLAYER \xc3\xa9vidence", true);
    const Window other = MakeWindow("Some other program", false);
    const Window untitled = MakeWindow("", false);

    std::set<Window> requests;
    // The display may turn the minimiser's connection away now and then;
    // it then skips the step, so ask again until the requests arrive.
    ASSERT_TRUE(WaitFor(
        [&] {
            CPlayerWindowMinimizer().MinimizeAll();
            const std::set<Window> arrived = IconifyRequests();
            requests.insert(arrived.begin(), arrived.end());
            return requests.count(player) > 0 && requests.count(netPlayer) > 0;
        },
        5s));
    EXPECT_EQ(requests.count(other), 0u);
    EXPECT_EQ(requests.count(untitled), 0u);
}

TEST_F(MinimizerTest, WithoutADisplayTheStepIsSkipped)
{
    const Window player = MakeWindow("qvvplayer", false);
    const std::string strDisplay = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    const int nMinimized = CPlayerWindowMinimizer().MinimizeAll();
    ::setenv("DISPLAY", strDisplay.c_str(), 1);

    EXPECT_EQ(nMinimized, 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(IconifyRequests().count(player), 0u);
}

} // namespace
