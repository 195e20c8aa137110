#include "engine/VLCClient.h"

#include "engine/DebugOutput.h"
#include "engine/EngineEnvironment.h"
#include "engine/EngineSource.h"
#include "engine/StartupTimeline.h"
#include "engine/VideoOutputChoice.h"
#include "frames/CodecMessages.h"
#include "library/AddressList.h"
#include "library/CAsxPlaylist.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace {

const char* const kCaption = "Error!";
const char* const kMemoryText =
    "A memory exception has occurred.  Please close the application and try again.";
const char* const kUnknownText =
    "A unknown exception has occurred.  Please close the application and try again.";
// A time the engine tells within this much before the time a switch of
// output plays on from is taken as there: the engine lands on a frame.
constexpr std::int64_t kSwitchSlackMs = 500;
// Sub-items taken for one load: a file that reports itself again and again
// is not played for ever.
constexpr std::size_t kMaxSubItems = CAsxPlaylist::kMaxEntries;

std::string ListRefusal(const std::string& strPath)
{
    return std::filesystem::path(strPath).filename().string() +
           " holds a list of addresses, not a recording; not opened";
}

} // namespace

CVLCClient::CVLCClient(bool bDebug, const std::atomic<bool>& bClosing, MessageBoxCallback showMessage,
                       std::vector<std::string> arrExtraArguments)
    : m_pRetirement(std::make_unique<CPlayerRetirement>()), m_bClosing(bClosing),
      m_showMessage(std::move(showMessage)), m_bDebug(bDebug)
{
    try {
        const std::vector<const char*> arrBase = BaseEngineArguments();
        std::vector<std::string> arrArguments(arrBase.begin(), arrBase.end());
        // Verbose engine output in debug mode; it reaches the debug output
        // through the log handler set below.
        if (bDebug)
            arrArguments.emplace_back("-vvv");
        // The engine draws nothing of its own over the evidence: no title,
        // no on-screen messages (a snapshot's path among them) and no
        // snapshot preview, so neither the screen nor a snapshot of it
        // carries anything the file does not hold.
        arrArguments.emplace_back("--no-video-title-show");
        arrArguments.emplace_back("--no-osd");
        // The engine's own preview of each snapshot over the video also keeps
        // a full-size copy of the picture for seconds: with S held down dozens
        // of them at once. The Snapshots page shows every snapshot already.
        arrArguments.emplace_back("--no-snapshot-preview");
        std::vector<std::string> arrOutputs = VideoOutputArguments();
        // The plain X11 output scales nothing itself: a crop would have the
        // engine scale the whole picture up to the zoom times the window
        // (at 4x, sixteen windows' worth of pixels for every frame) and it
        // draws that wrongly. Only the OpenGL outputs crop by drawing; on
        // the X11 output the player draws a zoomed picture itself.
        m_bCropsWhilePlaying = arrOutputs.empty();
        for (std::string& strOutput : arrOutputs)
            arrArguments.push_back(std::move(strOutput));
        for (std::string& strExtra : arrExtraArguments)
            arrArguments.push_back(std::move(strExtra));

        std::vector<const char*> arrArgv;
        arrArgv.reserve(arrArguments.size());
        for (const std::string& strArgument : arrArguments)
            arrArgv.push_back(strArgument.c_str());

        // The engine's decoders write through FFmpeg's message handler.
        RouteCodecMessages(bDebug);
        NoteStartupStep("engine instance wanted");
        m_pInstance.reset(NewEngineInstance("VLCClient", "CVLCClient::CVLCClient", arrArgv, bDebug));
        NoteStartupStep("engine instance made");
        if (m_pInstance && bDebug)
            RouteEngineLogToDebugOutput(m_pInstance.get());
        else
            SilenceEngineLog(m_pInstance.get());
    } catch (const std::bad_alloc&) {
        ShowMessage(kMemoryText);
    } catch (...) {
        ShowMessage(kUnknownText);
    }
}

CVLCClient::~CVLCClient()
{
    // Order matters: no callback may run once the view is gone, the engine
    // must not be called from inside its own handlers, and a handler that was
    // never attached must not be detached.
    DisableCallbacks();
    std::list<StartThread> arrStartThreads;
    {
        // No start thread is made from here on ...
        std::lock_guard<std::mutex> guard(m_startLock);
        m_bTearingDown = true;
        arrStartThreads = std::move(m_arrStartThreads);
    }
    {
        // ... and one that has not started its item yet gives up.
        std::lock_guard<std::mutex> switchGuard(m_switchLock);
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_nRequest;
    }
    m_playerEvents.Detach();
    CEngineEventLink mediaEvents;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        mediaEvents = std::move(m_mediaEvents);
    }
    mediaEvents.Detach();

    for (StartThread& start : arrStartThreads)
        start.thread.join();
    // The players let go of before are stopped and released first; what
    // runs after each finds the callbacks off.
    m_pRetirement.reset();

    if (m_pPlayer)
        libvlc_media_player_stop(m_pPlayer.get());
    m_pPlayer.reset();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pMedia.reset();
    }
    m_pInstance.reset();
}

void CVLCClient::SetCallbacks(NotifyCallback pfnNotify, EndCallback pfnEnd, void* pUser)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_callbacks = CallbackTarget{pfnNotify, pfnEnd, pUser, true};
}

void CVLCClient::DisableCallbacks()
{
    // Taking the lock waits for a callback that is running.
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_callbacks = CallbackTarget{};
}

bool CVLCClient::CallbacksEnabled()
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    return m_callbacks.bEnabled;
}

void CVLCClient::ShowMessage(const std::string& strText) const
{
    if (m_showMessage) {
        m_showMessage(strText, kCaption);
        return;
    }
    WriteDebugOutput(std::string(kCaption) + " " + strText + "\n");
}

VlcMediaPtr CVLCClient::NewMedia(const char* strOperation, const std::string& strSource, bool bLocation)
{
    VlcMediaPtr pMedia(Engine(strOperation, [&] {
        return bLocation ? libvlc_media_new_location(m_pInstance.get(), strSource.c_str())
                         : libvlc_media_new_path(m_pInstance.get(), strSource.c_str());
    }));
    if (pMedia)
        libvlc_media_add_option(pMedia.get(), SoftwareDecodingOption());
    // Automatic deinterlacing is the engine's choice per stream, made as the
    // stream opens; off and on are set on the player.
    if (pMedia && m_deinterlacing == Deinterlacing::Automatic) {
        libvlc_media_add_option(pMedia.get(), ":deinterlace=-1");
        libvlc_media_add_option(pMedia.get(), ":deinterlace-mode=blend");
    }
    return pMedia;
}

void CVLCClient::LoadMedia(const std::string& strPath, const std::string& strPackageDir)
{
    std::lock_guard<std::mutex> switchGuard(m_switchLock);
    m_timeTold.Forget();
    m_nSwitchTime = -1;
    NewRequest();
    // A playlist is read here: the engine gets only the files of the
    // package its entries name.
    std::string strFirst = strPath;
    std::deque<std::string> arrEntries;
    std::string strRefusal;
    if (CAsxPlaylist::IsPlaylist(strPath)) {
        CAsxPlaylist playlist;
        if (playlist.Read(strPath, strPackageDir)) {
            for (std::string& strEntry : playlist.PlayablePaths())
                arrEntries.push_back(std::move(strEntry));
            const std::vector<std::string> arrRefusals = playlist.RefusalTexts();
            if (!arrRefusals.empty())
                strRefusal = arrRefusals.front();
        } else {
            strRefusal = playlist.Error();
        }
        strFirst.clear();
        if (!arrEntries.empty()) {
            strFirst = std::move(arrEntries.front());
            arrEntries.pop_front();
        }
    }
    // A list of addresses named like a video (a playlist or a streaming
    // protocol's segment list in disguise) would have the engine follow them.
    if (!strFirst.empty() && HoldsAddressList(strFirst)) {
        strRefusal = ListRefusal(strFirst);
        strFirst.clear();
    }
    {
        // Sub-items queued for the media that is replaced are not played
        // after the new one. Cleared after its events were detached, so
        // that none of them comes in late.
        std::lock_guard<std::mutex> guard(m_lock);
        m_arrPending = std::move(arrEntries);
        m_strPackageDir = strPackageDir;
        std::error_code ignored;
        m_strMediaFolder = std::filesystem::absolute(strPath, ignored).parent_path().string();
        m_nSubItems = 0;
        m_strLastRefusal = std::move(strRefusal);
    }
    if (!m_pInstance)
        return;
    // A player that may be inside a file is let go of, never made to close
    // it here: the next media gets a player of its own.
    if (PlayerHoldsInput())
        RetirePlayer({});
    if (strFirst.empty()) {
        // Nothing may be played: the player is left without a media, as
        // for a media the engine could not make.
        if (m_pPlayer)
            libvlc_media_player_set_media(m_pPlayer.get(), nullptr);
        return;
    }

    VlcMediaPtr pMedia = NewMedia("CVLCClient::LoadMedia", strFirst, false);

    if (m_pPlayer) {
        if (!OutputAsWanted()) {
            StopForOutput();
            ApplyOutput();
        }
        libvlc_media_player_set_media(m_pPlayer.get(), nullptr);
        libvlc_media_player_set_media(m_pPlayer.get(), pMedia.get());
    } else if (pMedia) {
        MakePlayer(pMedia.get());
    }
    if (!pMedia)
        return;

    CEngineEventLink mediaEvents(libvlc_media_event_manager(pMedia.get()), HandleEvent, this);
    mediaEvents.Attach({libvlc_MediaMetaChanged, libvlc_MediaSubItemAdded, libvlc_MediaDurationChanged,
                        libvlc_MediaFreed, libvlc_MediaStateChanged});
    std::lock_guard<std::mutex> guard(m_lock);
    m_pMedia = std::move(pMedia);
    m_mediaEvents = std::move(mediaEvents);
}

void CVLCClient::MakePlayerAhead()
{
    if (m_pInstance && !m_pPlayer)
        MakePlayer(nullptr);
}

void CVLCClient::MakePlayer(libvlc_media_t* pMedia)
{
    VlcPlayerPtr pPlayer(Engine("CVLCClient::MakePlayer", [&] {
        return pMedia != nullptr ? libvlc_media_player_new_from_media(pMedia)
                                 : libvlc_media_player_new(m_pInstance.get());
    }));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pPlayer = std::move(pPlayer);
    }
    m_bPlayerStopped = false;
    if (!m_pPlayer)
        return;
    ApplyOutput();
    if (!m_bEngineTakesInput) {
        libvlc_video_set_mouse_input(m_pPlayer.get(), 0);
        libvlc_video_set_key_input(m_pPlayer.get(), 0);
    }
    ApplyPictureSettings();
    m_playerEvents = CEngineEventLink(libvlc_media_player_event_manager(m_pPlayer.get()), HandleEvent, this);
    m_playerEvents.Attach({libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused, libvlc_MediaPlayerEndReached,
                           libvlc_MediaPlayerStopped, libvlc_MediaPlayerEncounteredError,
                           libvlc_MediaPlayerTimeChanged, libvlc_MediaPlayerPositionChanged,
                           libvlc_MediaPlayerSeekableChanged, libvlc_MediaPlayerPausableChanged});
}

void CVLCClient::ReleaseMedia()
{
    std::lock_guard<std::mutex> switchGuard(m_switchLock);
    NewRequest();
}

void CVLCClient::Stop()
{
    std::lock_guard<std::mutex> switchGuard(m_switchLock);
    m_nSwitchTime = -1;
    m_timeTold.Forget();
    NewRequest();
    if (!PlayerHoldsInput()) {
        // Nothing to close: the engine reports the stop before it returns.
        if (m_pPlayer)
            libvlc_media_player_stop(m_pPlayer.get());
        return;
    }
    // The player is stopped on the retirement thread, and the stop is
    // reported once it is done, unless the view asked for something else
    // since (its request count moved on).
    std::uint64_t nRequest = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        nRequest = m_nRequest;
    }
    RetirePlayer([this, nRequest] {
        std::lock_guard<std::mutex> guard(m_lock);
        if (nRequest == m_nRequest)
            Notify(PLAYER_STOPPED);
    });
    m_bPlayerStopped = true;
}

bool CVLCClient::PlayerHoldsInput()
{
    if (!m_pPlayer)
        return false;
    switch (libvlc_media_player_get_state(m_pPlayer.get())) {
    case libvlc_Opening:
    case libvlc_Buffering:
    case libvlc_Playing:
    case libvlc_Paused:
        return true;
    default:
        return false;
    }
}

void CVLCClient::RetirePlayer(std::function<void()> after)
{
    // Its handlers are detached here, so nothing it reports on its way out
    // is taken for the next player's; a handler running now is waited for
    // (they only post and keep short books).
    m_playerEvents.Detach();
    VlcPlayerPtr pPlayer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        pPlayer = std::move(m_pPlayer);
    }
    m_pRetirement->Retire(std::move(pPlayer), std::move(after));
}

void CVLCClient::SetRetirementHook(std::function<void()> hook)
{
    m_pRetirement->SetBeforeStopHook(std::move(hook));
}

bool CVLCClient::RetirementIdle()
{
    return m_pRetirement->Idle();
}

void CVLCClient::ApplyOutput()
{
    if (m_bOwnWanted) {
        MakeFeed();
        m_pFeed->AttachTo(m_pPlayer.get());
    } else {
        libvlc_media_player_set_xwindow(m_pPlayer.get(), m_nVideoWindow);
    }
    const bool bChanged = m_bOwnInUse != m_bOwnWanted;
    m_bOwnInUse = m_bOwnWanted;
    if (bChanged)
        ApplyPictureSettings(Setting::Levels);
}

void CVLCClient::MakeFeed()
{
    if (!m_pFeed)
        m_pFeed = std::make_unique<CEnginePictureFeed>([this] { Notify(PLAYER_PICTURE); });
}

void CVLCClient::StopForOutput()
{
    // Stopping ends the engine's output: the next start makes a new one
    // for the window or the feed. The engine reports the stop before it
    // returns, on this thread.
    m_bSwitchingOutput = true;
    libvlc_media_player_stop(m_pPlayer.get());
    m_bSwitchingOutput = false;
    m_timeTold.Forget();
}

void CVLCClient::SwitchOutputAt(std::int64_t nMilliseconds)
{
    if (!m_pPlayer || OutputAsWanted() || !HasMedia())
        return;
    // The picture's size is read while the engine's output still shows it.
    const VideoShape shape = Shape();
    std::lock_guard<std::mutex> switchGuard(m_switchLock);
    StopForOutput();
    if (m_bOwnWanted) {
        MakeFeed();
        m_pFeed->ExpectPictureSize(shape.nWidth, shape.nHeight);
    }
    ApplyOutput();
    m_nSwitchTime = std::max<std::int64_t>(nMilliseconds, 0);
    Engine("CVLCClient::SwitchOutputAt", [&] { libvlc_media_player_play(m_pPlayer.get()); });
    Engine("CVLCClient::SwitchOutputAt",
           [&] { libvlc_media_player_set_time(m_pPlayer.get(), nMilliseconds); });
}

std::shared_ptr<const CPlanarPicture> CVLCClient::TakePicture()
{
    return m_pFeed ? m_pFeed->Take() : nullptr;
}

void CVLCClient::NewRequest()
{
    VlcMediaPtr pMedia;
    CEngineEventLink mediaEvents;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_nRequest;
        pMedia = std::move(m_pMedia);
        mediaEvents = std::move(m_mediaEvents);
    }
    // Outside the lock: detaching waits for a running media handler, which
    // may itself be waiting for the lock.
    mediaEvents.Detach();
}

bool CVLCClient::HasMedia()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pMedia != nullptr;
}

VlcMediaPtr CVLCClient::RetainedMedia()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pMedia)
        return nullptr;
    libvlc_media_retain(m_pMedia.get());
    return VlcMediaPtr(m_pMedia.get());
}

void CVLCClient::Play()
{
    if (!m_pPlayer)
        return;
    m_timeTold.Forget();
    Engine("CVLCClient::Play", [&] { libvlc_media_player_play(m_pPlayer.get()); });
}

void CVLCClient::Pause()
{
    if (!m_pPlayer)
        return;
    m_timeTold.Forget();
    Engine("CVLCClient::Pause", [&] { libvlc_media_player_pause(m_pPlayer.get()); });
}

void CVLCClient::SetPause(bool bPause)
{
    if (!m_pPlayer)
        return;
    m_timeTold.Forget();
    Engine("CVLCClient::SetPause", [&] { libvlc_media_player_set_pause(m_pPlayer.get(), bPause ? 1 : 0); });
}

void CVLCClient::Step()
{
    if (!m_pPlayer)
        return;
    m_timeTold.Forget();
    m_nSwitchTime = -1;
    Engine("CVLCClient::Step", [&] { libvlc_media_player_next_frame(m_pPlayer.get()); });
}

void CVLCClient::Position(float fPosition)
{
    if (!m_pPlayer)
        return;
    m_timeTold.Forget();
    m_nSwitchTime = -1;
    Engine("CVLCClient::Position", [&] { libvlc_media_player_set_position(m_pPlayer.get(), fPosition); });
}

void CVLCClient::CurrentTime(std::int64_t nMilliseconds)
{
    if (!m_pPlayer)
        return;
    m_timeTold.Forget();
    m_nSwitchTime = -1;
    Engine("CVLCClient::CurrentTime", [&] { libvlc_media_player_set_time(m_pPlayer.get(), nMilliseconds); });
}

float CVLCClient::Position()
{
    if (!m_pPlayer)
        return 0.0f;
    if (const std::int64_t nSwitch = m_nSwitchTime; nSwitch >= 0) {
        const std::int32_t nLength = Length();
        if (nLength > 0)
            return std::min(1.0f, static_cast<float>(double(nSwitch) / nLength));
    }
    return Engine("CVLCClient::Position", [&] { return libvlc_media_player_get_position(m_pPlayer.get()); });
}

int CVLCClient::IsSeekable()
{
    if (!m_pPlayer)
        return 0;
    const int bSeekable =
        Engine("CVLCClient::IsSeekable", [&] { return libvlc_media_player_is_seekable(m_pPlayer.get()); });
    return bSeekable != 0 ? 1 : 0;
}

std::int32_t CVLCClient::CurrentTime()
{
    if (!m_pPlayer)
        return 0;
    if (const std::int64_t nSwitch = m_nSwitchTime; nSwitch >= 0)
        return static_cast<std::int32_t>(nSwitch);
    return static_cast<std::int32_t>(
        Engine("CVLCClient::CurrentTime", [&] { return libvlc_media_player_get_time(m_pPlayer.get()); }));
}

std::optional<std::int64_t> CVLCClient::TimeNow() const
{
    return m_timeTold.At(CEngineTimeSample::Clock::now());
}

std::int32_t CVLCClient::Duration()
{
    if (!m_pPlayer)
        return 0;
    const std::int32_t nDuration = m_nDuration;
    if (nDuration != 0)
        return nDuration;
    const VlcMediaPtr pMedia = RetainedMedia();
    if (!pMedia)
        return 0;
    return static_cast<std::int32_t>(
        Engine("CVLCClient::Duration", [&] { return libvlc_media_get_duration(pMedia.get()); }));
}

std::int32_t CVLCClient::Length()
{
    if (!m_pPlayer)
        return 0;
    return static_cast<std::int32_t>(
        Engine("CVLCClient::Length", [&] { return libvlc_media_player_get_length(m_pPlayer.get()); }));
}

float CVLCClient::FramesPerSecond()
{
    if (!m_pPlayer)
        return 0.0f;
        // The engine marks this query as superseded by the track list, but it
        // still answers with the playing video's frame rate, which is all the
        // status line needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return Engine("CVLCClient::FramesPerSecond",
                  [&] { return libvlc_media_player_get_fps(m_pPlayer.get()); });
#pragma GCC diagnostic pop
}

void CVLCClient::Rate(float fRate)
{
    if (!m_pPlayer)
        return;
    m_timeTold.SetRate(fRate, CEngineTimeSample::Clock::now());
    Engine("CVLCClient::Rate", [&] { libvlc_media_player_set_rate(m_pPlayer.get(), fRate); });
}

float CVLCClient::Rate()
{
    if (!m_pPlayer)
        return 1.0f;
    return Engine("CVLCClient::Rate", [&] { return libvlc_media_player_get_rate(m_pPlayer.get()); });
}

bool CVLCClient::SnapShot(const std::string& strPath)
{
    if (!m_pPlayer)
        return false;
    // The engine captures at normal speed only; the rate goes back to what
    // it was on every way out.
    const float fRate = Rate();
    const bool bRestore = fRate != 1.0f;
    if (bRestore)
        Rate(1.0f);

    const int bHasVideo =
        Engine("CVLCClient::SnapShot", [&] { return libvlc_media_player_has_vout(m_pPlayer.get()); });
    // An empty path would make the engine pick a folder of its own.
    bool bTaken = false;
    if (bHasVideo > 0 && !strPath.empty()) {
        bTaken = Engine("CVLCClient::SnapShot", [&] {
                     return libvlc_video_take_snapshot(m_pPlayer.get(), 0, strPath.c_str(), 0, 0);
                 }) == 0;
    }

    if (bRestore)
        Rate(fRate);
    return bTaken;
}

int CVLCClient::FirstSubtitleTrack()
{
    libvlc_track_description_t* pTracks = Engine(
        "CVLCClient::EnableSubTitles", [&] { return libvlc_video_get_spu_description(m_pPlayer.get()); });
    int nTrack = -1;
    for (const libvlc_track_description_t* pTrack = pTracks; pTrack != nullptr; pTrack = pTrack->p_next) {
        if (pTrack->i_id != -1) {
            nTrack = pTrack->i_id;
            break;
        }
    }
    if (pTracks != nullptr)
        libvlc_track_description_list_release(pTracks);
    return nTrack;
}

int CVLCClient::EnableSubTitles(int bOn)
{
    if (!m_pPlayer)
        return 0;
    // The engine counts its "Disable" entry as a track: one or none means
    // the media has no subtitles.
    const int nCount =
        Engine("CVLCClient::EnableSubTitles", [&] { return libvlc_video_get_spu_count(m_pPlayer.get()); });
    if (nCount <= 1)
        return 0;
    // Tracks are chosen by their id; -1 switches subtitles off.
    const int nTrack = bOn != 0 ? FirstSubtitleTrack() : -1;
    Engine("CVLCClient::EnableSubTitles", [&] { return libvlc_video_set_spu(m_pPlayer.get(), nTrack); });
    return 1;
}

void CVLCClient::Volume(int nVolume)
{
    if (!m_pPlayer || !HasMedia())
        return;
    Engine("CVLCClient::Volume", [&] { return libvlc_audio_set_volume(m_pPlayer.get(), nVolume); });
}

PlayerState CVLCClient::State()
{
    if (!m_pPlayer)
        return m_bPlayerStopped ? PlayerState::Stopped : PlayerState::None;
    switch (Engine("CVLCClient::State", [&] { return libvlc_media_player_get_state(m_pPlayer.get()); })) {
    case libvlc_Opening:
        return PlayerState::Opening;
    case libvlc_Buffering:
        return PlayerState::Buffering;
    case libvlc_Playing:
        return PlayerState::Playing;
    case libvlc_Paused:
        return PlayerState::Paused;
    case libvlc_Stopped:
        return PlayerState::Stopped;
    case libvlc_Ended:
        return PlayerState::Ended;
    case libvlc_Error:
        return PlayerState::Error;
    case libvlc_NothingSpecial:
    default:
        return PlayerState::Idle;
    }
}

int CVLCClient::GetVolume()
{
    if (!m_pPlayer)
        return -1;
    return Engine("CVLCClient::GetVolume", [&] { return libvlc_audio_get_volume(m_pPlayer.get()); });
}

void CVLCClient::SetCrop(const VideoCrop& crop)
{
    // A pan while playing sets the crop many times a second: each setting
    // goes to the engine only when it changed.
    const bool bSame = crop.nX == m_crop.nX && crop.nY == m_crop.nY && crop.nWidth == m_crop.nWidth &&
                       crop.nHeight == m_crop.nHeight;
    m_crop = crop;
    if (!bSame)
        ApplyPictureSettings(Setting::Crop);
}

void CVLCClient::SetLevels(const PictureLevels& levels)
{
    const bool bSame = levels.fBrightness == m_levels.fBrightness && levels.fContrast == m_levels.fContrast &&
                       levels.fGamma == m_levels.fGamma && levels.fSaturation == m_levels.fSaturation;
    m_levels = levels;
    if (!bSame)
        ApplyPictureSettings(Setting::Levels);
}

void CVLCClient::SetDeinterlacing(Deinterlacing mode)
{
    const bool bSame = mode == m_deinterlacing;
    m_deinterlacing = mode;
    if (!bSame)
        ApplyPictureSettings(Setting::Deinterlacing);
}

void CVLCClient::ApplyPictureSettings(Setting which)
{
    if (!m_pPlayer)
        return;
    libvlc_media_player_t* pPlayer = m_pPlayer.get();
    // The player keeps each setting and a video output takes it when it
    // starts; with none running yet the engine says there is no input to
    // tell, which is no failure.
    const bool bHasOutput = libvlc_media_player_has_vout(pPlayer) > 0;
    const auto apply = [&](Setting setting, const char* strOperation, const auto& call) {
        if (which != Setting::All && which != setting)
            return;
        if (bHasOutput) {
            Engine(strOperation, call);
            return;
        }
        call();
        libvlc_clearerr();
    };
    apply(Setting::Crop, "CVLCClient::SetCrop", [&] {
        if (m_crop.IsWhole() || !m_bCropsWhilePlaying) {
            libvlc_video_set_crop_geometry(pPlayer, nullptr);
            return;
        }
        const std::string strGeometry = std::to_string(m_crop.nWidth) + "x" + std::to_string(m_crop.nHeight) +
                                        "+" + std::to_string(m_crop.nX) + "+" + std::to_string(m_crop.nY);
        libvlc_video_set_crop_geometry(pPlayer, strGeometry.c_str());
    });
    apply(Setting::Levels, "CVLCClient::SetLevels", [&] {
        // The filter stays out of the chain while the levels are as recorded
        // (plain playing costs nothing more), and while the player draws
        // the pictures and applies them itself.
        if (m_levels.IsNeutral() || m_bOwnInUse) {
            libvlc_video_set_adjust_int(pPlayer, libvlc_adjust_Enable, 0);
            return;
        }
        libvlc_video_set_adjust_float(pPlayer, libvlc_adjust_Brightness, m_levels.fBrightness);
        libvlc_video_set_adjust_float(pPlayer, libvlc_adjust_Contrast, m_levels.fContrast);
        libvlc_video_set_adjust_float(pPlayer, libvlc_adjust_Gamma, m_levels.fGamma);
        libvlc_video_set_adjust_float(pPlayer, libvlc_adjust_Saturation, m_levels.fSaturation);
        libvlc_video_set_adjust_int(pPlayer, libvlc_adjust_Enable, 1);
    });
    apply(Setting::Deinterlacing, "CVLCClient::SetDeinterlacing", [&] {
        if (m_deinterlacing == Deinterlacing::On)
            libvlc_video_set_deinterlace(pPlayer, "blend");
        else if (m_deinterlacing == Deinterlacing::Off)
            libvlc_video_set_deinterlace(pPlayer, nullptr);
    });
}

VideoShape CVLCClient::Shape()
{
    VideoShape shape;
    if (!m_pPlayer)
        return shape;
    Engine("CVLCClient::Shape", [&] {
        unsigned nWidth = 0;
        unsigned nHeight = 0;
        if (libvlc_video_get_size(m_pPlayer.get(), 0, &nWidth, &nHeight) != 0)
            return;
        shape.nWidth = nWidth;
        shape.nHeight = nHeight;
        libvlc_media_t* pMedia = libvlc_media_player_get_media(m_pPlayer.get());
        if (pMedia == nullptr)
            return;
        libvlc_media_track_t** arrTracks = nullptr;
        const unsigned nTracks = libvlc_media_tracks_get(pMedia, &arrTracks);
        for (unsigned i = 0; i < nTracks; ++i) {
            const libvlc_media_track_t* pTrack = arrTracks[i];
            if (pTrack->i_type == libvlc_track_video && pTrack->video != nullptr &&
                pTrack->video->i_width == nWidth && pTrack->video->i_sar_num > 0 &&
                pTrack->video->i_sar_den > 0) {
                shape.nSarNum = pTrack->video->i_sar_num;
                shape.nSarDen = pTrack->video->i_sar_den;
                break;
            }
        }
        libvlc_media_tracks_release(arrTracks, nTracks);
        libvlc_media_release(pMedia);
    });
    return shape;
}

void CVLCClient::Mute(bool bMute)
{
    if (!m_pPlayer)
        return;
    Engine("CVLCClient::Mute", [&] { libvlc_audio_set_mute(m_pPlayer.get(), bMute ? 1 : 0); });
}

bool CVLCClient::IsMuted()
{
    if (!m_pPlayer)
        return false;
    return Engine("CVLCClient::IsMuted", [&] { return libvlc_audio_get_mute(m_pPlayer.get()); }) == 1;
}

std::string CVLCClient::MediaLocation()
{
    if (!m_pPlayer)
        return {};
    libvlc_media_t* pMedia = libvlc_media_player_get_media(m_pPlayer.get());
    if (pMedia == nullptr)
        return {};
    char* strMrl = libvlc_media_get_mrl(pMedia);
    std::string strLocation = strMrl != nullptr ? strMrl : "";
    libvlc_free(strMrl);
    libvlc_media_release(pMedia);
    return strLocation;
}

AudioSource CVLCClient::GetAudioSource()
{
    if (!m_pPlayer)
        return AudioSource::None;
    const int nChannel =
        Engine("CVLCClient::GetAudioSource", [&] { return libvlc_audio_get_channel(m_pPlayer.get()); });
    if (nChannel <= 0)
        return AudioSource::None;
    return nChannel == libvlc_AudioChannel_Left    ? AudioSource::Left
           : nChannel == libvlc_AudioChannel_Right ? AudioSource::Right
                                                   : AudioSource::Both;
}

void CVLCClient::SetAudioSource(AudioSource source)
{
    if (!m_pPlayer || !HasMedia() || source == AudioSource::None)
        return;
    // Both microphones are given as the reversed stereo channel, as the
    // player always has.
    const int nChannel = source == AudioSource::Left    ? libvlc_AudioChannel_Left
                         : source == AudioSource::Right ? libvlc_AudioChannel_Right
                                                        : libvlc_AudioChannel_RStereo;
    Engine("CVLCClient::SetAudioSource", [&] { return libvlc_audio_set_channel(m_pPlayer.get(), nChannel); });
}

void CVLCClient::HandleEvent(const libvlc_event_t* pEvent, void* pClient)
{
    const std::shared_ptr<std::promise<void>> pHandlerLeft =
        static_cast<CVLCClient*>(pClient)->OnEvent(*pEvent);
    // A start thread made by this handler may go on now.
    if (pHandlerLeft)
        pHandlerLeft->set_value();
}

std::shared_ptr<std::promise<void>> CVLCClient::OnEvent(const libvlc_event_t& event)
{
    switch (event.type) {
    case libvlc_MediaPlayerTimeChanged:
        // Till the engine plays on from the switch, it tells its start.
        if (const std::int64_t nSwitch = m_nSwitchTime; nSwitch >= 0) {
            if (event.u.media_player_time_changed.new_time + kSwitchSlackMs < nSwitch)
                break;
            m_nSwitchTime = -1;
        }
        m_timeTold.Told(event.u.media_player_time_changed.new_time, CEngineTimeSample::Clock::now());
        Notify(PLAYER_TIME);
        break;
    case libvlc_MediaDurationChanged:
        m_nDuration = static_cast<std::int32_t>(event.u.media_duration_changed.new_duration);
        Notify(PLAYER_DURATION);
        break;
    case libvlc_MediaPlayerPositionChanged:
        if (m_nSwitchTime >= 0)
            break;
        Notify(PLAYER_POSITION);
        break;
    case libvlc_MediaPlayerPlaying:
        Notify(PLAYER_PLAYING);
        break;
    case libvlc_MediaPlayerPaused:
        // A telling that was on its way when the pause came no longer holds.
        m_timeTold.Forget();
        Notify(PLAYER_PAUSED);
        break;
    case libvlc_MediaPlayerStopped:
        // A stop that changes the output is the client's own.
        if (m_bSwitchingOutput)
            break;
        Notify(PLAYER_STOPPED);
        break;
    // A media the engine cannot play, or that fails while it plays, ends
    // the playback as a stop does: the view goes back to idle.
    case libvlc_MediaPlayerEncounteredError:
        Notify(PLAYER_STOPPED);
        break;
    case libvlc_MediaPlayerEndReached:
        return BeginAsyncPlayback();
    case libvlc_MediaSubItemAdded: {
        char* strMrl = libvlc_media_get_mrl(event.u.media_subitem_added.new_child);
        if (strMrl == nullptr)
            break;
        try {
            QueueSubItem(strMrl);
        } catch (const std::exception&) {
            if (m_bDebug)
                WriteDebugOutput("CVLCClient: a sub-item could not be queued\n");
        }
        libvlc_free(strMrl);
        break;
    }
    default:
        break;
    }
    return nullptr;
}

void CVLCClient::QueueSubItem(const std::string& strMrl)
{
    std::string strPackageDir, strFolder;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        strPackageDir = m_strPackageDir;
        strFolder = m_strMediaFolder;
    }
    // Placed outside the lock: it looks at the file system.
    const CAsxPlaylist::Entry entry = CAsxPlaylist::PlaceReference(strMrl, strFolder, strPackageDir);
    std::lock_guard<std::mutex> guard(m_lock);
    if (entry.path.empty() || CAsxPlaylist::IsPlaylist(entry.path) || m_nSubItems >= kMaxSubItems) {
        m_strLastRefusal =
            "sub-item (" + strMrl + ") " + (entry.path.empty() ? entry.refusal : std::string("not followed"));
        // Kept for LastRefusal(); written, as the engine's other messages, in
        // debug mode only.
        if (m_bDebug)
            WriteDebugOutput("CVLCClient: " + m_strLastRefusal + "\n");
        return;
    }
    ++m_nSubItems;
    m_arrPending.push_back(entry.path);
}

std::string CVLCClient::LastRefusal()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strLastRefusal;
}

void CVLCClient::Notify(int nCode)
{
    // The lock is held while the callback runs: a change of the target waits
    // for it.
    std::lock_guard<std::mutex> guard(m_callbackLock);
    if (!m_callbacks.bEnabled || m_bClosing || m_callbacks.pfnNotify == nullptr)
        return;
    m_callbacks.pfnNotify(nCode, m_callbacks.pUser);
}

void CVLCClient::NotifyEnded()
{
    // The stop and the end go to the same target.
    std::lock_guard<std::mutex> guard(m_callbackLock);
    if (!m_callbacks.bEnabled)
        return;
    if (!m_bClosing && m_callbacks.pfnNotify != nullptr)
        m_callbacks.pfnNotify(PLAYER_STOPPED, m_callbacks.pUser);
    if (m_callbacks.pfnEnd != nullptr)
        m_callbacks.pfnEnd(m_callbacks.pUser);
}

std::shared_ptr<std::promise<void>> CVLCClient::BeginAsyncPlayback()
{
    // Whether an item is queued, the request it is queued under and the
    // release of the media that ended are decided in one step, so a request
    // of the view either comes before it (and finds nothing to start) or
    // after it (and the start gives up).
    bool bStart = false;
    std::uint64_t nRequest = 0;
    VlcMediaPtr pEnded;
    CEngineEventLink endedEvents;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_arrPending.empty() && m_pPlayer) {
            bStart = true;
            nRequest = m_nRequest;
            // The player keeps its own reference to the media that ended;
            // the start thread fills the slot again.
            pEnded = std::move(m_pMedia);
            endedEvents = std::move(m_mediaEvents);
        }
    }
    if (!bStart) {
        NotifyEnded();
        return nullptr;
    }
    endedEvents.Detach();

    std::lock_guard<std::mutex> guard(m_startLock);
    if (m_bTearingDown)
        return nullptr;
    // A finished thread is joined at once. One that is still inside the
    // engine must not be waited for here: this runs in an engine handler,
    // and the thread may be waiting for that handler to return.
    m_arrStartThreads.remove_if([](StartThread& start) {
        if (!start.bDone)
            return false;
        start.thread.join();
        return true;
    });
    // The thread starts the item once this handler has returned: the
    // engine replaces the media only after it has left its handlers.
    auto pHandlerLeft = std::make_shared<std::promise<void>>();
    std::shared_future<void> handlerLeft = pHandlerLeft->get_future().share();
    try {
        StartThread& start = m_arrStartThreads.emplace_back();
        try {
            start.thread = std::thread([this, &start, nRequest, handlerLeft] {
                StartNextPending(nRequest, handlerLeft);
                start.bDone = true;
            });
        } catch (...) {
            m_arrStartThreads.pop_back();
            throw;
        }
    } catch (const std::exception&) {
        if (m_bDebug)
            WriteDebugOutput("CVLCClient: the next queued item could not be started\n");
    }
    return pHandlerLeft;
}

void CVLCClient::StartNextPending(std::uint64_t nRequest, const std::shared_future<void>& handlerLeft)
{
    handlerLeft.wait();

    // Held until the item plays: a request of the view waits for it and then
    // wins.
    std::lock_guard<std::mutex> switchGuard(m_switchLock);
    std::string strEntry;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A request of the view since this start was planned (another
        // media, a stop, a release, the client going away) wins.
        if (nRequest != m_nRequest || m_arrPending.empty())
            return;
        strEntry = std::move(m_arrPending.front());
        m_arrPending.pop_front();
    }

    if (HoldsAddressList(strEntry)) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_strLastRefusal = ListRefusal(strEntry);
        }
        NotifyEnded();
        return;
    }
    // Only placed paths of the package's files are queued: opened as paths.
    VlcMediaPtr pMedia = NewMedia("CVLCClient::BeginAsyncPlayback", strEntry, false);
    if (!pMedia)
        return;
    if (m_queuedStartHook)
        m_queuedStartHook();
    libvlc_media_player_set_media(m_pPlayer.get(), pMedia.get());
    Engine("CVLCClient::BeginAsyncPlayback", [&] { return libvlc_media_player_play(m_pPlayer.get()); });

    // The slot was emptied when the item was planned and no request of the
    // view came since; should it hold a media all the same, that media goes
    // with its event link, never without it.
    VlcMediaPtr pFormer;
    CEngineEventLink formerEvents;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        pFormer = std::move(m_pMedia);
        formerEvents = std::move(m_mediaEvents);
        m_pMedia = std::move(pMedia);
    }
    formerEvents.Detach();
}
