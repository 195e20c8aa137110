/*
 * Shared fixtures for the player tests. The app and its main window are created on first use and
 * kept for the whole run, and accessors reach its frame, document, view and marker desk. Test
 * clips are generated once each, under std::call_once, into one temporary folder. Helpers also
 * poll for a condition with events processed, and watch whether anything has a named pipe open for
 * reading.
 */
#include "PlayerTestSupport.h"

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"
#include "frames/FrameClips.h"
#include "player/CMainFrame.h"
#include "player/CQVVPlayerView.h"
#include "support/DemoPackage.h"
#include "support/ProgramRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

namespace qvvtest {

namespace {

// The null sound device is written before the app creates its frame. The window is given a fixed
// 1024×768 geometry, shown, and waited on until it is exposed.
struct Window {
    CQVVApp app;
    std::unique_ptr<CMainFrame> pFrame;
    Window()
    {
        UseNullSoundDevice();
        pFrame.reset(app.CreateMainFrame());
        pFrame->setGeometry(0, 0, 1024, 768);
        pFrame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pFrame.get()));
        pFrame->activateWindow();
        // Keys reach the view only in the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(pFrame.get()));
    }
};

// Every accessor below goes through this function, so the first accessor call builds the app and
// the window.
Window& TheWindow()
{
    // Made once and kept: the engine's plugins stay loaded for the run.
    static Window* s_pWindow = new Window;
    return *s_pWindow;
}

// One temporary folder shared by every clip and the demo package. Whichever of MakeOnce or
// QuickDemoPackage runs first creates it.
std::unique_ptr<TempFolder> g_pClips;

// Runs make once per once_flag and stores the path in the caller's static string, so later calls
// return that path without making the file again. If make throws, std::call_once lets the next
// call try again.
const std::string& MakeOnce(std::once_flag& once, std::string& strPath, const std::string& strName,
                            const std::function<void(const std::string&)>& make)
{
    std::call_once(once, [&] {
        if (!g_pClips)
            g_pClips = std::make_unique<TempFolder>("qvv-player-clips");
        strPath = g_pClips->Path(strName);
        make(strPath);
    });
    return strPath;
}

} // namespace

void UseNullSoundDevice()
{
    // Overwrites $HOME/.asoundrc so that ALSA's default PCM is a null device. Nothing is written
    // when HOME is unset.
    if (const char* strHome = std::getenv("HOME"))
        std::ofstream(std::string(strHome) + "/.asoundrc") << "pcm.!default {\n    type null\n}\n";
}

CMainFrame& TestFrame()
{
    return *TheWindow().pFrame;
}

CQVVPlayerDoc& TestDocument()
{
    return *TheWindow().app.GetDocument();
}

CQVVPlayerView& TestView()
{
    // GetActiveView is dereferenced, so the frame must already have an active view.
    return *TestFrame().GetActiveView();
}

CMarkerDesk& TestMarkers()
{
    return *TheWindow().app.GetMarkers();
}

const std::string& ClipWithSubtitles()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    return MakeOnce(s_once, s_strPath, "with subtitles.mp4", [](const std::string& strPath) {
        // A six-second clip whose subtitle spans its whole length.
        ClipRecipe recipe;
        recipe.fSeconds = 6.0;
        recipe.fSubtitleFrom = 0.0;
        recipe.fSubtitleTo = 6.0;
        MakeClip(strPath, recipe);
    });
}

const std::string& ClipWithoutSubtitles()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    return MakeOnce(s_once, s_strPath, "without-subtitles.mp4", [](const std::string& strPath) {
        ClipRecipe recipe;
        recipe.fSeconds = 2.0;
        recipe.bSubtitles = false;
        MakeClip(strPath, recipe);
    });
}

const std::string& ShortClip()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    return MakeOnce(s_once, s_strPath, "short.mp4", [](const std::string& strPath) {
        ClipRecipe recipe;
        recipe.fSeconds = 1.0;
        recipe.bSubtitles = false;
        MakeClip(strPath, recipe);
    });
}

const std::string& BrokenClip()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    return MakeOnce(s_once, s_strPath, "broken.mp4", [](const std::string& strPath) {
        // A fixed 4096-byte pattern with no MakeClip recipe behind it, so the file holds the same
        // bytes on every run.
        std::ofstream file(strPath, std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            file.put(static_cast<char>((i * 7919) & 0xff));
    });
}

const std::string& CountedClip()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    return MakeOnce(s_once, s_strPath, "counted.mp4",
                    [](const std::string& strPath) { MakeCountedClip(strPath); });
}

std::vector<CCameraGridView::Camera> Car12Cameras()
{
    std::vector<CEventCameras::Folder> arrFolders;
    // Lists camera folders "1" and "2" of the demo package's kCar12Event, each with two file
    // names. The first call also builds the demo package.
    for (const char* strCamera : {"1", "2"}) {
        const std::string strFolder =
            QuickDemoPackage() + "/" + kCar12Event.toStdString() + "/" + strCamera + "/";
        arrFolders.push_back(
            {strCamera, {strFolder + "CAR12_20150612093000_0001.mp4", strFolder + "CAR12_20150612093000_0002.mp4"}});
    }
    return CGridCamera::Of(CEventCameras::Read(arrFolders));
}

// The frame must have a CCameraGridView child named "CameraGrid", because the result of findChild
// is dereferenced. The constructor makes it the view's grid area, and the destructor closes its
// cameras before taking it out again.
GridInView::GridInView() : m_grid(*TestFrame().findChild<CCameraGridView*>(QStringLiteral("CameraGrid")))
{
    TestView().SetGridArea(&m_grid, &m_grid);
}

GridInView::~GridInView()
{
    m_grid.CloseCameras();
    TestView().SetGridArea(nullptr);
}

const std::string& QuickDemoPackage()
{
    static std::once_flag s_once;
    static std::string s_strPath;
    // Shares g_pClips with the clips and builds the demo package inside it, once.
    std::call_once(s_once, [] {
        if (!g_pClips)
            g_pClips = std::make_unique<TempFolder>("qvv-player-clips");
        s_strPath = qvvtest::DemoPackage(g_pClips->Path("demo"));
    });
    return s_strPath;
}

bool WaitUntil(const std::function<bool()>& condition, int nMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms, processing events between polls. At the deadline, one last check decides
    // the result, so a condition that turns true right at the limit still passes.
    while (!condition()) {
        if (timer.elapsed() > nMilliseconds)
            return condition();
        QTest::qWait(20);
    }
    return true;
}

QString StatePane()
{
    return TestFrame().StateText();
}

QString TimePane()
{
    return TestFrame().TimeText();
}

FifoWatch::FifoWatch(std::string strPath) : m_strPath(std::move(strPath))
{
    // A non-blocking write-only open of a FIFO succeeds only while some process has it open for
    // reading. A successful open therefore marks m_bRead, and the descriptor is closed at once.
    // Attempts repeat every 20 ms until stopped.
    m_thread = std::thread([this] {
        while (!m_bStop) {
            const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_bRead = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

FifoWatch::~FifoWatch()
{
    // The thread sees the flag after at most one 20 ms sleep, and join waits for that.
    m_bStop = true;
    m_thread.join();
}

} // namespace qvvtest
