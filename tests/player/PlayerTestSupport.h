#pragma once

// What the player view tests share: one application object, document and
// main window for the program (the view's engine keeps its plugins loaded
// for the whole run), test recordings made with ffmpeg, and waiting.

#include "cameras/CCameraGridView.h"
#include "engine/EngineTestSupport.h"

#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class CMainFrame;
class CMarkerDesk;
class CQVVPlayerDoc;
class CQVVPlayerView;

namespace qvvtest {

// The window the tests drive; made on first use, shown at 1024 x 768.
CMainFrame& TestFrame();
CQVVPlayerDoc& TestDocument();
CQVVPlayerView& TestView();
// The window's markers.
CMarkerDesk& TestMarkers();

// Recordings made once per program: 6 s with a subtitle track; 2 s without;
// 1 s without; a file that is no recording at all.
const std::string& ClipWithSubtitles();
const std::string& ClipWithoutSubtitles();
const std::string& ShortClip();
const std::string& BrokenClip();
// 75 frames at 25 per second carrying their numbers in their pixels
// (frames/FrameClips.h), with B-frames and a key frame every 25.
const std::string& CountedClip();

// Gives the program's private HOME (PlayerTestEnvironment.cpp) an ALSA
// configuration whose default sound device is a null device, so the engine's
// sound output starts without a sound card and volume, mute and channel calls
// are real. Read when the first sound output opens.
void UseNullSoundDevice();

// The demo package that `./run.sh` opens, made once per program with its
// 2-second videos: its folder.
const std::string& QuickDemoPackage();

// The demo package's event CAR12_20150612_093000: its two cameras, each
// with its two numbered files.
inline const QString kCar12Event = QStringLiteral("CAR12_20150612_093000");
std::vector<CCameraGridView::Camera> Car12Cameras();

// The window's cameras side by side, standing in the test view for a scope:
// however the scope ends, the cameras close and the view has its own video
// back, for the tests after it.
class GridInView {
  public:
    GridInView();
    ~GridInView();
    GridInView(const GridInView&) = delete;
    GridInView& operator=(const GridInView&) = delete;
    CCameraGridView& Grid() const { return m_grid; }

  private:
    CCameraGridView& m_grid;
};

// Processes events until the condition holds or the deadline passes.
bool WaitUntil(const std::function<bool()>& condition, int nMilliseconds = 15000);

// The state (120) and time (121) panes of the test window.
QString StatePane();
QString TimePane();

// Watches whether anybody opens a FIFO for reading while the watch lives: a
// writer's open without waiting succeeds only then (and lets that reader go
// on, so a program that opened it is not left hanging).
class FifoWatch {
  public:
    explicit FifoWatch(std::string strPath);
    ~FifoWatch();
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    bool Read() const { return m_bRead; }

  private:
    std::string m_strPath;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRead{false};
    std::thread m_thread;
};

} // namespace qvvtest
