#pragma once

#include "EngineTestSupport.h"

#include <mutex>
#include <string>
#include <vector>

// Xlib's own header is kept out of here: it defines macros (CurrentTime
// among them) that clash with the client's operation names.
struct _XDisplay;

namespace qvvtest {

// The test recordings of this test program, made once per process on first
// use in the program's own temporary folder.
struct TestClips {
    // 4 s, moving pattern, stereo sound, subtitle from 0.5 s to 3.5 s.
    static const std::string& WithSubtitles();
    // 2 s, moving pattern, stereo sound, no subtitle track.
    static const std::string& WithoutSubtitles();
    // 1 s, no subtitles: for runs to the end.
    static const std::string& Short();
    // The program's temporary folder.
    static const fs::path& Folder();
};

// Makes, once, the engine instance the test program keeps to its end.
bool KeepEngineLoaded();

// Opens the test display, trying again for a while when it is busy.
_XDisplay* OpenTestDisplay();

// A mapped X11 window for the engine's video output.
class TestVideoWindow {
  public:
    explicit TestVideoWindow(const std::string& strTitle = "engine test video");
    ~TestVideoWindow();
    TestVideoWindow(const TestVideoWindow&) = delete;
    TestVideoWindow& operator=(const TestVideoWindow&) = delete;

    bool IsOpen() const { return m_pDisplay != nullptr; }
    std::uint32_t Id() const { return static_cast<std::uint32_t>(m_window); }

  private:
    _XDisplay* m_pDisplay = nullptr;
    unsigned long m_window = 0;
};

// Records what the client passes to the view's two callbacks.
class NotificationRecorder {
  public:
    static void OnNotify(int nCode, void* pUser);
    static void OnEnd(void* pUser);

    std::vector<int> Codes() const;
    int Count(int nCode) const;
    int Ends() const { return m_nEnds; }
    void Clear();

  private:
    mutable std::mutex m_lock;
    std::vector<int> m_arrCodes;
    std::atomic<int> m_nEnds{0};
};

} // namespace qvvtest
