#pragma once

#include "engine/CEngineEventLink.h"
#include "engine/EngineError.h"
#include "engine/VlcHandles.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

// Notification codes passed to the view's notify callback.
enum PlayerNotification : int {
    PLAYER_PLAYING = 0,
    PLAYER_POSITION = 1,
    PLAYER_TIME = 2,
    PLAYER_DURATION = 3,
    PLAYER_STOPPED = 4,
    PLAYER_PAUSED = 5,
};

// The player's one connection to the playback engine.
//
// Owns one engine instance, at most one media player and at most one current
// media; draws into the native X11 window the view hands it and turns engine
// events into the six notification codes above. Every operation is called on
// the UI thread. The engine calls the event handler on its own threads; the
// handler only stores the duration, queues sub-items, starts the next queued
// item on a short-lived thread of its own and calls the view's callbacks,
// which must do no more than post a message. A failed engine call is written
// to the debug output and never raised to the caller.
class CVLCClient {
  public:
    using NotifyCallback = void (*)(int nCode, void* pUser);
    using EndCallback = void (*)(void* pUser);
    // Shows a modal message box with a text and a caption (error icon, OK).
    using MessageBoxCallback = std::function<void(const std::string& strText, const std::string& strCaption)>;

    // bDebug: the application's debug flag (verbose engine output).
    // bClosing: the application's closing flag; once it is set no more
    // notification codes are passed on. It must outlive the client.
    // showMessage: how the two construction-failure boxes reach the user; by
    // default they go to the debug output.
    // arrExtraArguments: appended to the engine arguments (a seam for tests).
    CVLCClient(bool bDebug, const std::atomic<bool>& bClosing, MessageBoxCallback showMessage = {},
               std::vector<std::string> arrExtraArguments = {});
    virtual ~CVLCClient();

    CVLCClient(const CVLCClient&) = delete;
    CVLCClient& operator=(const CVLCClient&) = delete;

    // Wiring, done by the view before each LoadMedia.
    void SetVideoWindow(std::uint32_t nWindow) { m_nVideoWindow = nWindow; }
    void SetCallbacks(NotifyCallback pfnNotify, EndCallback pfnEnd, void* pUser);
    void EnableCallbacks(bool bEnabled) { m_bCallbacksEnabled = bEnabled; }
    bool CallbacksEnabled() const { return m_bCallbacksEnabled; }

    // The engine objects the view reads itself (state, stop, volume, mute).
    bool HasEngine() const { return m_pInstance != nullptr; }
    libvlc_media_player_t* Player() const { return m_pPlayer.get(); }

    void LoadMedia(const std::string& strPath);
    void ReleaseMedia();
    void Play();
    void Pause();
    void Step();
    void Position(float fPosition);
    float Position();
    int IsSeekable();
    std::int32_t CurrentTime();
    std::int32_t Duration();
    std::int32_t Length();
    float FramesPerSecond();
    void Rate(float fRate);
    float Rate();
    void SnapShot(const std::string& strPath);
    int EnableSubTitles(int bOn);
    void Volume(int nVolume);
    int GetAudioChannel();
    void SetAudioChannel(int nChannel);

  private:
    static void HandleEvent(const libvlc_event_t* pEvent, void* pClient);
    void OnEvent(const libvlc_event_t& event);
    void Notify(int nCode);
    void NotifyEnded();
    void BeginAsyncPlayback();
    void StartNextPending();
    void CollectStartThread();
    bool HasMedia();
    VlcMediaPtr RetainedMedia();
    int FirstSubtitleTrack();
    void ShowMessage(const std::string& strText) const;

    template <typename Call>
    auto Engine(const char* strOperation, Call&& call,
                std::source_location where = std::source_location::current())
    {
        return CheckedEngineCall("VLCClient", strOperation, std::forward<Call>(call), where);
    }

    // Sub-item MRLs the engine reported for the current media, oldest first.
    std::deque<std::string> m_arrPending;
    // The last start thread; threads still busy when a newer one starts wait
    // in m_arrBusyStartThreads until the destructor joins them.
    std::thread m_startThread;
    std::atomic<bool> m_bStartThreadDone{true};
    std::vector<std::thread> m_arrBusyStartThreads;
    VlcInstancePtr m_pInstance;
    VlcMediaPtr m_pMedia;
    CEngineEventLink m_mediaEvents;
    VlcPlayerPtr m_pPlayer;
    CEngineEventLink m_playerEvents;
    std::uint32_t m_nVideoWindow = 0;
    // Last duration an engine event carried; never reset.
    std::atomic<std::int32_t> m_nDuration{0};
    // Guards the media slot (with its event link) and the pending list.
    std::mutex m_lock;
    std::atomic<NotifyCallback> m_pfnNotify{nullptr};
    std::atomic<EndCallback> m_pfnEnd{nullptr};
    std::atomic<void*> m_pUser{nullptr};
    std::atomic<bool> m_bCallbacksEnabled{false};
    const std::atomic<bool>& m_bClosing;
    std::atomic<bool> m_bTearingDown{false};
    MessageBoxCallback m_showMessage;
};
