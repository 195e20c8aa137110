#include "EngineTestEnvironment.h"

#include "engine/EngineEnvironment.h"

#include <X11/Xlib.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace qvvtest {

// Makes the engine instance that the test program keeps. It is never
// released: the plugins then stay loaded until the program ends, so that a
// leak report can still name the plugin a leak comes from. Its own memory is
// named in tests/engine/lsan.supp by this function's name. Plugins are
// loaded as the tests need them, as in the program (from the plugin cache):
// loading all of them first cost every test program a second, and many
// more under the sanitizers.
bool KeepEngineLoaded()
{
    const char* const arrArguments[] = {"-I", "dummy", "--ignore-config", "--quiet"};
    static libvlc_instance_t* const s_pKept =
        libvlc_new(static_cast<int>(std::size(arrArguments)), arrArguments);
    return s_pKept != nullptr;
}

namespace {

// The folder of this test program: recordings and the private HOME.
std::unique_ptr<TempFolder> g_pFolder;

const fs::path& ProgramTempFolder()
{
    if (!g_pFolder)
        g_pFolder = std::make_unique<TempFolder>();
    return g_pFolder->Path();
}

// Prepares the process for real engine instances; called from main before
// any thread starts, since it changes the environment.
//
// A private HOME whose ALSA configuration makes the default sound device a
// null device, so that the engine's audio output starts without a sound card
// and volume, mute and channel queries are real. No PulseAudio server runs
// here; the engine falls back to ALSA by itself.
void PrepareEngineProcess()
{
    PointEngineAtPluginsFolder();
    const fs::path home = ProgramTempFolder() / "home";
    fs::create_directories(home);
    std::ofstream(home / ".asoundrc") << "pcm.!default {\n    type null\n}\n";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    // A runtime folder of the user's own, as every desktop session has:
    // without one, the engine's look for a Wayland compositor (it asks while
    // a video starts, even on X11) writes its complaint to standard error.
    const fs::path runtime = ProgramTempFolder() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// One engine instance is kept for the whole test program, as the player keeps
// one for its whole run: the engine loads its plugins when the first instance
// appears and unloads them with the last one, and a plugin library with
// thread-local storage (libgomp) takes static TLS space at every load that is
// not given back, so after a dozen reloads the H.264 decoder no longer loads.
class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(KeepEngineLoaded()) << "the engine does not start"; }
    void TearDown() override { g_pFolder.reset(); }
};

[[maybe_unused]] ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

const std::string& MakeOnce(std::once_flag& once, std::string& strPath, const std::string& strName,
                            const ClipRecipe& recipe)
{
    std::call_once(once, [&] {
        strPath = (ProgramTempFolder() / strName).string();
        MakeClip(strPath, recipe);
    });
    return strPath;
}

} // namespace

const fs::path& TestClips::Folder()
{
    return ProgramTempFolder();
}

const std::string& TestClips::WithSubtitles()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    return MakeOnce(s_once, s_strPath, "with-subtitles.mp4", ClipRecipe{});
}

const std::string& TestClips::WithoutSubtitles()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    ClipRecipe recipe;
    recipe.fSeconds = 2.0;
    recipe.bSubtitles = false;
    return MakeOnce(s_once, s_strPath, "without-subtitles.mp4", recipe);
}

const std::string& TestClips::Short()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    ClipRecipe recipe;
    recipe.fSeconds = 1.0;
    recipe.bSubtitles = false;
    return MakeOnce(s_once, s_strPath, "short.mp4", recipe);
}

Display* OpenTestDisplay()
{
    // Xvfb now and then turns a connection away (EAGAIN) while another
    // client is coming or going; a few more tries get through.
    for (int nTry = 0; nTry < 50; ++nTry) {
        if (Display* pDisplay = XOpenDisplay(nullptr))
            return pDisplay;
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

TestVideoWindow::TestVideoWindow(const std::string& strTitle)
{
    m_pDisplay = OpenTestDisplay();
    if (m_pDisplay == nullptr)
        return;
    const int nScreen = DefaultScreen(m_pDisplay);
    m_window = XCreateSimpleWindow(m_pDisplay, RootWindow(m_pDisplay, nScreen), 0, 0, 320, 240, 0,
                                   BlackPixel(m_pDisplay, nScreen), BlackPixel(m_pDisplay, nScreen));
    XStoreName(m_pDisplay, m_window, strTitle.c_str());
    XMapWindow(m_pDisplay, m_window);
    XSync(m_pDisplay, False);
}

TestVideoWindow::~TestVideoWindow()
{
    if (m_pDisplay == nullptr)
        return;
    XDestroyWindow(m_pDisplay, m_window);
    XCloseDisplay(m_pDisplay);
}

void NotificationRecorder::OnNotify(int nCode, void* pUser)
{
    auto* pSelf = static_cast<NotificationRecorder*>(pUser);
    std::lock_guard<std::mutex> guard(pSelf->m_lock);
    pSelf->m_arrCodes.push_back(nCode);
}

void NotificationRecorder::OnEnd(void* pUser)
{
    ++static_cast<NotificationRecorder*>(pUser)->m_nEnds;
}

std::vector<int> NotificationRecorder::Codes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_arrCodes;
}

int NotificationRecorder::Count(int nCode) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count(m_arrCodes.begin(), m_arrCodes.end(), nCode));
}

void NotificationRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_arrCodes.clear();
    m_nEnds = 0;
}

} // namespace qvvtest

// The process is prepared before gtest or the engine can start a thread.
int main(int argc, char** argv)
{
    qvvtest::PrepareEngineProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// In this test program no shared library is ever unloaded. The engine loads
// and unloads libraries of its own (video output drivers, for one) with every
// video it shows; a leak inside such a library could not be named once it is
// gone, so tests/engine/lsan.supp could not tell the engine's own leaks from
// this program's. Keeping them loaded changes nothing else: a library opened
// again is the one already there.
extern "C" int dlclose(void* /*pHandle*/)
{
    return 0;
}
