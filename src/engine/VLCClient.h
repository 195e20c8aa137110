#pragma once

#include "engine/CEngineEventLink.h"
#include "engine/CEnginePictureFeed.h"
#include "engine/CPlayerRetirement.h"
#include "engine/CEngineTimeSample.h"
#include "engine/EngineError.h"
#include "engine/EngineTypes.h"
#include "engine/VlcHandles.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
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
    // A picture the engine made for the player to draw itself (see
    // SetOwnDrawing) is ready to be taken.
    PLAYER_PICTURE = 6,
};

// The player's one connection to the playback engine.
//
// Owns one engine instance, at most one media player and at most one current
// media; draws into the native X11 window the view hands it and turns engine
// events into the six notification codes above. Every operation is called on
// the UI thread. The engine calls the event handler on its own threads; the
// handler only stores the duration, queues sub-items, starts the next queued
// item on a short-lived thread of its own and calls the view's callbacks,
// which must do no more than post a message (they must not call back into
// the client). A failed engine call is written to the debug output and never
// raised to the caller.
//
// Who may touch what:
// - m_lock guards the media slot with its event link, the pending list and
//   the request count. It is held only for short bookkeeping, never across
//   an engine call, because engine handlers take it.
// - m_switchLock makes every change of the player's media one step: the
//   view's LoadMedia, Stop and ReleaseMedia and the start thread's start of
//   a queued item. Engine handlers never take it, so engine calls may be made
//   while it is held. Each request of the view counts up m_nRequest; a
//   queued start made for an older count gives up, so the newest request
//   wins whatever the timing.
// - m_startLock guards the start threads and the teardown flag.
// - m_callbackLock guards the callback target and is held while a callback
//   runs, so the target changes as a whole and a change waits for a running
//   callback.
// - m_pInstance is set in the constructor and stays until the destructor,
//   after every engine handler and start thread has ended. m_pPlayer is
//   changed only by the UI thread, holding m_switchLock and m_lock: made by
//   a LoadMedia that finds none, and let go of (handed to m_pRetirement)
//   while the engine may be inside a file, by the next LoadMedia or a Stop.
//   The UI thread never waits for the engine to close a file: a player that
//   holds one is stopped and released on the retirement thread, and the
//   next media gets a new player at once, so the newest request is what
//   plays whatever the old file does.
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
    // The engine's plugin folder must have been set up in main
    // (PointEngineAtPluginsFolder) before any thread started.
    CVLCClient(bool bDebug, const std::atomic<bool>& bClosing, MessageBoxCallback showMessage = {},
               std::vector<std::string> arrExtraArguments = {});
    virtual ~CVLCClient();

    CVLCClient(const CVLCClient&) = delete;
    CVLCClient& operator=(const CVLCClient&) = delete;

    // Wiring, done by the view before each LoadMedia.
    void SetVideoWindow(std::uint32_t nWindow) { m_nVideoWindow = nWindow; }
    // The engine's output window takes no mouse clicks or keys of its own:
    // they reach the window it draws into. Set before the first LoadMedia.
    void LeaveInputToWindow() { m_bEngineTakesInput = false; }
    // Sets the notify callback, the end callback and the pointer passed back
    // to both, and switches them on, as one change: a handler calls either
    // the old target or the new one, never a mix. Returns once a callback of
    // the old target that was running has returned.
    void SetCallbacks(NotifyCallback pfnNotify, EndCallback pfnEnd, void* pUser);
    // Switches the callbacks off. Returns only after a callback that was
    // running has returned, so the target may be destroyed right after.
    void DisableCallbacks();
    bool CallbacksEnabled();

    bool HasEngine() const { return m_pInstance != nullptr; }
    bool HasPlayer() const { return m_pPlayer != nullptr; }
    PlayerState State();

    // Loads a local file. `strPackageDir` is the package it belongs to:
    // whatever the engine reports the file refers to (sub-items, reference
    // movies) is played only where it names a regular file inside that
    // package, links followed; empty: inside the file's own folder. A
    // playlist (.asx) is read here, never by the engine: its first entry
    // that may be played is loaded and the others are queued as sub-items.
    void LoadMedia(const std::string& strPath, const std::string& strPackageDir = {});
    // Makes the media player the first LoadMedia would make, with the
    // window, input and picture settings given so far, so that the load
    // itself is quick. Unlike every other operation it may be called on the
    // thread that made the client, before the client is handed to the UI
    // thread (a camera of the grid makes its engine and player off the UI
    // thread); nothing else may use the client meanwhile.
    void MakePlayerAhead();
    // Why the last entry or sub-item that was not opened was refused, e.g.
    // "entry 1 (http://host/x.mp4) names a network address, not opened";
    // empty when none was since the last LoadMedia.
    std::string LastRefusal();
    // Releases the current media; a queued item that has not started yet
    // is not started any more.
    void ReleaseMedia();
    // Stops the player and releases the current media, as one request that
    // a queued item starting at the same time cannot overtake. A player
    // inside a file is stopped on the retirement thread; PLAYER_STOPPED
    // follows once it is, unless another request came since.
    void Stop();
    void Play();
    void Pause();
    // Pauses (true) or resumes (false), whatever the state was: no toggle.
    void SetPause(bool bPause);
    void Step();
    void Position(float fPosition);
    float Position();
    int IsSeekable();
    std::int32_t CurrentTime();
    // While playing: the media time (ms) now, from the engine's last telling
    // carried on at the rate (CurrentTime() is that telling itself, up to
    // half a second old); none until the engine told a time since the
    // player last paused, moved, stepped or took a media.
    std::optional<std::int64_t> TimeNow() const;
    // Moves the play position to a media time (ms), landing on that frame,
    // not on the key frame before it; a paused player stays paused.
    void CurrentTime(std::int64_t nMilliseconds);
    std::int32_t Duration();
    std::int32_t Length();
    float FramesPerSecond();
    void Rate(float fRate);
    float Rate();
    // Writes the current picture to strPath as PNG. The engine does so before
    // it returns: false when it could not (no player, no video output, the
    // engine's refusal); true promises no file, which is checked apart.
    bool SnapShot(const std::string& strPath);
    int EnableSubTitles(int bOn);
    void Volume(int nVolume);
    // The sound output's volume, -1 while there is none.
    int GetVolume();
    void Mute(bool bMute);
    bool IsMuted();
    // Where the media the player holds now comes from, as the engine names
    // it (a file:// location); empty when it holds none.
    std::string MediaLocation();
    AudioSource GetAudioSource();
    void SetAudioSource(AudioSource source);

    // What is shown of the picture while playing: a part of it scaled to
    // fill the window (its shape kept), the levels, and deinterlacing. Each
    // holds for the media loaded later too. Automatic deinterlacing is
    // set on a media as it is loaded: chosen while playing, it holds from the
    // next load, and the engine blends no fields until then.
    void SetCrop(const VideoCrop& crop);
    // Whether the engine shows a crop while playing: its OpenGL outputs
    // scale the part to the window as they draw; the plain X11 output (no
    // render node) would scale the whole picture up first, so there a crop
    // is not applied (the player draws the part itself, see SetOwnDrawing).
    bool CropsWhilePlaying() const { return m_bCropsWhilePlaying; }
    // Where the engine cannot crop, the player draws the engine's pictures
    // itself (TakePicture, announced by PLAYER_PICTURE) rather than the
    // engine drawing them into the window. The wish is taken up by the
    // next load, or at once by SwitchOutputAt; the engine's output is
    // made anew for it, so a switch costs a moment of playing. A load
    // knows no picture size yet: the pictures come at the last one's.
    void SetOwnDrawing(bool bOwn) { m_bOwnWanted = bOwn; }
    bool OwnDrawingWanted() const { return m_bOwnWanted; }
    // Whether the player's pictures come here now rather than to the window.
    bool DrawsOwnPictures() const { return m_bOwnInUse; }
    // Whether the output in use is the one wished for.
    bool OutputAsWanted() const { return m_bOwnInUse == m_bOwnWanted; }
    // Makes the engine's output the one wished for and plays on from the
    // media time (ms); nothing when it is already, or nothing is loaded.
    // The stop this takes is not reported. The player's pictures come at
    // the size the engine shows the video at now (Shape): switch once it
    // shows one.
    void SwitchOutputAt(std::int64_t nMilliseconds);
    // The newest picture drawn here not taken yet; null when none.
    std::shared_ptr<const CPlanarPicture> TakePicture();
    // The levels while playing. The pictures the player draws itself come
    // without them: it applies them to the part it shows, as to an exact
    // frame, and the engine's filter over the whole picture stays off.
    void SetLevels(const PictureLevels& levels);
    void SetDeinterlacing(Deinterlacing mode);
    // The picture's size and pixel shape as the engine decodes it.
    VideoShape Shape();

    // A seam for tests: called on the start thread after it has made the
    // media of a queued item and before it hands it to the player. Set it
    // before the first LoadMedia.
    void SetQueuedStartHook(std::function<void()> hook) { m_queuedStartHook = std::move(hook); }
    // A seam for tests: called on the retirement thread before each player
    // let go of is stopped.
    void SetRetirementHook(std::function<void()> hook);
    // Whether every player let go of has been stopped and released.
    bool RetirementIdle();

  private:
    // Tests look at the engine's own objects to check what the client did.
    friend class CVLCClientTestAccess;

    struct CallbackTarget {
        NotifyCallback pfnNotify = nullptr;
        EndCallback pfnEnd = nullptr;
        void* pUser = nullptr;
        bool bEnabled = false;
    };
    struct StartThread {
        std::thread thread;
        std::atomic<bool> bDone{false};
    };

    static void HandleEvent(const libvlc_event_t* pEvent, void* pClient);
    // Returns, for the end of a media whose queued item is to start, what
    // the start thread waits for: the handler having returned.
    std::shared_ptr<std::promise<void>> OnEvent(const libvlc_event_t& event);
    void Notify(int nCode);
    void NotifyEnded();
    std::shared_ptr<std::promise<void>> BeginAsyncPlayback();
    void StartNextPending(std::uint64_t nRequest, const std::shared_future<void>& handlerLeft);
    void NewRequest();
    // Whether the player may be inside a file (opening, playing, paused):
    // closing it would wait for the engine's input thread.
    bool PlayerHoldsInput();
    // A new player, for the media or none yet, wired to the window and the
    // engine's events.
    void MakePlayer(libvlc_media_t* pMedia);
    // Hands the player to the retirement thread with its events detached;
    // `after` runs there once it is stopped and released (UI thread, under
    // m_switchLock).
    void RetirePlayer(std::function<void()> after);
    bool HasMedia();
    VlcMediaPtr RetainedMedia();
    int FirstSubtitleTrack();
    void ShowMessage(const std::string& strText) const;
    // A media of the client's engine for a path or a location, with the
    // options every media of the view gets; null when the engine failed.
    VlcMediaPtr NewMedia(const char* strOperation, const std::string& strSource, bool bLocation);

    template <typename Call>
    auto Engine(const char* strOperation, Call&& call,
                std::source_location where = std::source_location::current())
    {
        return CheckedEngineCall("VLCClient", strOperation, m_bDebug, std::forward<Call>(call), where);
    }

    // Takes a sub-item the engine reported when it names a file of the
    // package (m_lock is taken here).
    void QueueSubItem(const std::string& strMrl);

    // Paths of the package's files queued after the current media (entries
    // of its playlist, the sub-items the engine reported), oldest first
    // (m_lock).
    std::deque<std::string> m_arrPending;
    // What sub-items are placed against: the package and the current
    // media's folder; the sub-items queued for the current load and the last
    // refusal (m_lock).
    std::string m_strPackageDir;
    std::string m_strMediaFolder;
    std::size_t m_nSubItems = 0;
    std::string m_strLastRefusal;
    // Start threads not yet joined, and whether the client is going away
    // (m_startLock). A finished thread is joined when the next one starts,
    // the rest in the destructor.
    std::list<StartThread> m_arrStartThreads;
    bool m_bTearingDown = false;
    std::mutex m_startLock;
    VlcInstancePtr m_pInstance;
    // The current media and its event link (m_lock).
    VlcMediaPtr m_pMedia;
    CEngineEventLink m_mediaEvents;
    VlcPlayerPtr m_pPlayer;
    // The player was let go of by a Stop: the state reads Stopped, as a
    // stopped player's would (UI thread).
    bool m_bPlayerStopped = false;
    // Stops and releases the players let go of; made first, ended in the
    // destructor before anything its jobs refer to.
    std::unique_ptr<CPlayerRetirement> m_pRetirement;
    // UI thread only.
    CEngineEventLink m_playerEvents;
    std::uint32_t m_nVideoWindow = 0;
    bool m_bEngineTakesInput = true;
    // The engine's last telling of its time.
    CEngineTimeSample m_timeTold;
    // Last duration an engine event carried; never reset.
    std::atomic<std::int32_t> m_nDuration{0};
    // Counts the view's media requests (m_lock).
    std::uint64_t m_nRequest = 0;
    std::mutex m_lock;
    std::mutex m_switchLock;
    CallbackTarget m_callbacks;
    std::mutex m_callbackLock;
    const std::atomic<bool>& m_bClosing;
    MessageBoxCallback m_showMessage;
    std::function<void()> m_queuedStartHook;
    // Debug mode: the engine's failures and log reach the debug output; set
    // in the constructor, read-only after.
    bool m_bDebug = false;
    // What is shown of the picture, applied to every media (UI thread).
    VideoCrop m_crop;
    bool m_bCropsWhilePlaying = true;
    PictureLevels m_levels;
    Deinterlacing m_deinterlacing = Deinterlacing::Off;
    // The pictures the player draws itself; made when first wished for and
    // kept until the player is gone (UI thread).
    std::unique_ptr<CEnginePictureFeed> m_pFeed;
    bool m_bOwnWanted = false;
    bool m_bOwnInUse = false;
    // Set while the output is switched: the stop that takes is not the
    // view's (UI thread writes, the engine's threads read).
    std::atomic<bool> m_bSwitchingOutput{false};
    // The media time (ms) a switch of output plays on from, until the
    // engine tells a time there (-1: none pending). Till then the engine's
    // time and position are its start's, not the media's, and are not
    // passed on: the view shows the time it was at.
    std::atomic<std::int64_t> m_nSwitchTime{-1};
    // Points the player at the window or the feed, as wished.
    void ApplyOutput();
    void MakeFeed();
    // Stops the player for a change of output, unreported.
    void StopForOutput();
    // Puts one of the three above, or all, on the player.
    enum class Setting { All, Crop, Levels, Deinterlacing };
    void ApplyPictureSettings(Setting which = Setting::All);
};
