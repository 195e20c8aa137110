// The playback engine client against the real engine: a real X11 window
// (Xvfb), a null sound device, recordings made with ffmpeg.

#include "EngineTestEnvironment.h"

#include "engine/VLCClient.h"
#include "engine/vlc_transcode.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

using namespace qvvtest;

namespace {

// The MRL of the media the player holds; empty without one.
std::string PlayerMrl(libvlc_media_player_t* pPlayer)
{
    libvlc_media_t* pMedia = libvlc_media_player_get_media(pPlayer);
    if (pMedia == nullptr)
        return {};
    char* strMrl = libvlc_media_get_mrl(pMedia);
    std::string strResult = strMrl != nullptr ? strMrl : "";
    libvlc_free(strMrl);
    libvlc_media_release(pMedia);
    return strResult;
}

// A view's callback target that keeps the engine's thread inside its first
// call for a while.
struct SlowTarget {
    std::atomic<bool> bInside{false};
    std::atomic<bool> bReturned{false};
    std::atomic<int> nCalls{0};
    std::atomic<int> nEnds{0};

    static void OnNotify(int /*nCode*/, void* pUser)
    {
        auto* pSelf = static_cast<SlowTarget*>(pUser);
        ++pSelf->nCalls;
        if (pSelf->bInside.exchange(true))
            return;
        std::this_thread::sleep_for(300ms);
        pSelf->bReturned = true;
    }
    static void OnEnd(void* pUser) { ++static_cast<SlowTarget*>(pUser)->nEnds; }
};

std::string Describe(const std::vector<int>& arrCodes)
{
    static const char* const s_arrNames[] = {"PLAYING", "POSITION", "TIME", "DURATION", "STOPPED", "PAUSED"};
    std::string strText;
    int nPrevious = -1;
    for (const int nCode : arrCodes) {
        // Runs of position and time moves are shown once.
        if (nCode == nPrevious && (nCode == PLAYER_POSITION || nCode == PLAYER_TIME))
            continue;
        nPrevious = nCode;
        strText += nCode >= 0 && nCode <= 5 ? s_arrNames[nCode] : "?";
        strText += ' ';
    }
    return strText;
}

// True when the text holds a line "VLC EX [VLCClient]::<operation>:<line> <text>".
bool HasErrorLine(const std::string& strOutput, const std::string& strOperation)
{
    const std::string strHead = "VLC EX [VLCClient]::" + strOperation + ":";
    std::istringstream lines(strOutput);
    std::string strLine;
    while (std::getline(lines, strLine)) {
        if (!strLine.starts_with(strHead))
            continue;
        const std::string strRest = strLine.substr(strHead.size());
        const std::size_t nDigits = strRest.find_first_not_of("0123456789");
        if (nDigits > 0 && nDigits != std::string::npos && strRest[0] != '0' && strRest[nDigits] == ' ' &&
            strRest.size() > nDigits + 1)
            return true;
    }
    return false;
}

// True when the text holds an engine log line "VLC <module> debug: <text>".
bool HasEngineDebugLine(const std::string& strOutput)
{
    std::istringstream lines(strOutput);
    std::string strLine;
    while (std::getline(lines, strLine)) {
        const std::size_t nDebug = strLine.find(" debug: ");
        if (strLine.starts_with("VLC ") && nDebug != std::string::npos && strLine.find(' ', 4) == nDebug)
            return true;
    }
    return false;
}

class ClientTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char* strDisplay = std::getenv("DISPLAY");
        ASSERT_TRUE(strDisplay != nullptr && *strDisplay != '\0')
            << "the engine tests need an X display: run them under Xvfb with DISPLAY set";
        m_pWindow = std::make_unique<TestVideoWindow>();
        ASSERT_TRUE(m_pWindow->IsOpen()) << "cannot open the display " << strDisplay;
        m_pClient = MakeClient(false);
        ASSERT_TRUE(m_pClient->HasEngine());
    }

    void TearDown() override
    {
        m_pClient.reset();
        m_pWindow.reset();
    }

    // A client wired the way the view wires it.
    std::unique_ptr<CVLCClient> MakeClient(bool bDebug, std::vector<std::string> arrExtra = {})
    {
        auto pClient = std::make_unique<CVLCClient>(
            bDebug, m_bClosing,
            [this](const std::string& strText, const std::string& strCaption) {
                m_arrBoxes.push_back(strCaption + " " + strText);
            },
            std::move(arrExtra));
        pClient->SetVideoWindow(m_pWindow->Id());
        pClient->SetCallbacks(&NotificationRecorder::OnNotify, &NotificationRecorder::OnEnd, &m_recorder);
        return pClient;
    }

    void LoadAndPlay(const std::string& strPath)
    {
        m_pClient->LoadMedia(strPath);
        ASSERT_NE(CVLCClientTestAccess::Player(*m_pClient), nullptr);
        m_pClient->Play();
        ASSERT_TRUE(WaitFor([&] { return m_recorder.Count(PLAYER_PLAYING) > 0; }))
            << "no PLAYER_PLAYING for " << strPath;
    }

    // A player let go of by a stop is gone: stopped.
    libvlc_state_t State() const
    {
        libvlc_media_player_t* pPlayer = CVLCClientTestAccess::Player(*m_pClient);
        return pPlayer != nullptr ? libvlc_media_player_get_state(pPlayer) : libvlc_Stopped;
    }

    // A play list of two entries: the client reads it, plays the first and
    // queues the second, which starts from the queue when the first ends.
    std::string MakePlayList()
    {
        const std::string strList = (TestClips::Folder() / "list.asx").string();
        std::ofstream list(strList);
        list << "<asx><entry><ref href=\"" << TestClips::Short() << "\"/></entry><entry><ref href=\""
             << TestClips::Short() << "\"/></entry></asx>";
        return strList;
    }

    std::atomic<bool> m_bClosing{false};
    NotificationRecorder m_recorder;
    std::vector<std::string> m_arrBoxes;
    std::unique_ptr<TestVideoWindow> m_pWindow;
    std::unique_ptr<CVLCClient> m_pClient;
};

TEST_F(ClientTest, PlayReachesPlayingAndReportsTheMedia)
{
    LoadAndPlay(TestClips::WithSubtitles());
    EXPECT_EQ(State(), libvlc_Playing);
    EXPECT_TRUE(WaitFor([&] {
        return m_recorder.Count(PLAYER_TIME) > 0 && m_recorder.Count(PLAYER_POSITION) > 0 &&
               m_recorder.Count(PLAYER_DURATION) > 0;
    })) << "time, position and duration notifications expected while playing";

    EXPECT_NEAR(m_pClient->Duration(), 4000, 100);
    EXPECT_TRUE(WaitFor([&] { return std::abs(m_pClient->Length() - 4000) <= 100; }));
    EXPECT_TRUE(WaitFor([&] { return std::abs(m_pClient->FramesPerSecond() - 25.0f) < 0.1f; }));
    EXPECT_EQ(m_pClient->IsSeekable(), 1);
    EXPECT_TRUE(WaitFor([&] { return m_pClient->CurrentTime() > 0; }));
    EXPECT_TRUE(m_arrBoxes.empty());
}

TEST_F(ClientTest, PauseStepAndSeekMoveThePlayer)
{
    LoadAndPlay(TestClips::WithSubtitles());
    ASSERT_TRUE(
        WaitFor([&] { return libvlc_media_player_has_vout(CVLCClientTestAccess::Player(*m_pClient)) > 0; }));

    // While playing, the time now is the engine's last telling carried on:
    // never behind the engine's own reading.
    ASSERT_TRUE(WaitFor([&] { return m_pClient->TimeNow().has_value(); }));
    const std::int32_t nRead = m_pClient->CurrentTime();
    const std::optional<std::int64_t> nNow = m_pClient->TimeNow();
    ASSERT_TRUE(nNow.has_value());
    EXPECT_GE(*nNow + 20, nRead);

    m_pClient->Pause();
    ASSERT_TRUE(WaitFor([&] { return m_recorder.Count(PLAYER_PAUSED) > 0 && State() == libvlc_Paused; }));
    // Paused, nothing is carried on.
    EXPECT_FALSE(m_pClient->TimeNow().has_value());

    // A step shows the next frame and stays paused.
    const std::int32_t nBefore = m_pClient->CurrentTime();
    EXPECT_TRUE(WaitFor([&] {
        m_pClient->Step();
        return m_pClient->CurrentTime() > nBefore;
    })) << "the time did not move on after steps from "
        << nBefore;
    EXPECT_EQ(State(), libvlc_Paused);

    m_pClient->Position(0.75f);
    EXPECT_TRUE(WaitFor([&] { return m_pClient->Position() >= 0.7f; })) << m_pClient->Position();
    EXPECT_GE(m_pClient->CurrentTime(), 2800);

    EXPECT_FALSE(m_pClient->TimeNow().has_value());

    // Pause again continues playing, from where it was moved to.
    m_pClient->Pause();
    EXPECT_TRUE(WaitFor([&] { return State() == libvlc_Playing; }));
    EXPECT_TRUE(WaitFor([&] { return m_pClient->TimeNow().value_or(0) >= 2800; }));
}

TEST_F(ClientTest, RateIsSetAndReadBack)
{
    LoadAndPlay(TestClips::WithSubtitles());
    for (const float fRate : {2.0f, 0.25f, 4.0f, 1.0f}) {
        m_pClient->Rate(fRate);
        EXPECT_FLOAT_EQ(m_pClient->Rate(), fRate);
    }
}

TEST_F(ClientTest, DurationKeepsThePreviousValueUntilTheNewMediaReportsIts)
{
    LoadAndPlay(TestClips::WithSubtitles());
    ASSERT_TRUE(WaitFor([&] { return m_recorder.Count(PLAYER_DURATION) > 0; }));
    const std::int32_t nFirst = m_pClient->Duration();
    ASSERT_NEAR(nFirst, 4000, 100);

    m_recorder.Clear();
    m_pClient->LoadMedia(TestClips::WithoutSubtitles());
    EXPECT_EQ(m_pClient->Duration(), nFirst);

    m_pClient->Play();
    ASSERT_TRUE(WaitFor([&] { return m_recorder.Count(PLAYER_DURATION) > 0; }));
    EXPECT_NEAR(m_pClient->Duration(), 2000, 100);
}

TEST_F(ClientTest, SubtitlesAreSwitchedByTrackOnlyWhenTheMediaHasOne)
{
    struct Case {
        const char* strName;
        const std::string& (*pfnClip)();
        int nExpected;
    };
    const Case arrCases[] = {
        {"with a subtitle track", &TestClips::WithSubtitles, 1},
        {"without a subtitle track", &TestClips::WithoutSubtitles, 0},
    };
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.strName);
        m_recorder.Clear();
        LoadAndPlay(test.pfnClip());
        libvlc_media_player_t* pPlayer = CVLCClientTestAccess::Player(*m_pClient);
        // Wait until the engine knows the media's tracks.
        ASSERT_TRUE(WaitFor([&] {
            return libvlc_video_get_track_count(pPlayer) > 0 && libvlc_audio_get_track_count(pPlayer) > 0 &&
                   (test.nExpected == 0 || libvlc_video_get_spu_count(pPlayer) > 1);
        }));
        const int nBefore = libvlc_video_get_spu(pPlayer);

        EXPECT_EQ(m_pClient->EnableSubTitles(1), test.nExpected);
        if (test.nExpected == 1) {
            // The engine lists {-1, "Disable"} first, then the real tracks by id.
            libvlc_track_description_t* pTracks = libvlc_video_get_spu_description(pPlayer);
            ASSERT_NE(pTracks, nullptr);
            ASSERT_NE(pTracks->p_next, nullptr);
            const int nTrack = pTracks->p_next->i_id;
            libvlc_track_description_list_release(pTracks);
            EXPECT_NE(nTrack, -1);
            EXPECT_TRUE(WaitFor([&] { return libvlc_video_get_spu(pPlayer) == nTrack; }));
        } else {
            EXPECT_EQ(libvlc_video_get_spu(pPlayer), nBefore);
        }

        EXPECT_EQ(m_pClient->EnableSubTitles(0), test.nExpected);
        if (test.nExpected == 1)
            EXPECT_TRUE(WaitFor([&] { return libvlc_video_get_spu(pPlayer) == -1; }));
        else
            EXPECT_EQ(libvlc_video_get_spu(pPlayer), nBefore);
    }
}

TEST_F(ClientTest, AudioChannelVolumeAndMuteReachTheSoundOutput)
{
    LoadAndPlay(TestClips::WithSubtitles());
    libvlc_media_player_t* pPlayer = CVLCClientTestAccess::Player(*m_pClient);
    // Stereo once the (null) sound output runs: both microphones heard.
    ASSERT_TRUE(WaitFor([&] { return libvlc_audio_get_channel(pPlayer) == libvlc_AudioChannel_Stereo; }))
        << "the sound output did not start; channel " << libvlc_audio_get_channel(pPlayer);
    EXPECT_EQ(m_pClient->GetAudioSource(), AudioSource::Both);
    EXPECT_GE(m_pClient->GetVolume(), 0);

    // Each source as the engine's channel; both is the reversed stereo one.
    const struct {
        AudioSource source;
        int nChannel;
    } arrSources[] = {{AudioSource::Left, libvlc_AudioChannel_Left},
                      {AudioSource::Right, libvlc_AudioChannel_Right},
                      {AudioSource::Both, libvlc_AudioChannel_RStereo}};
    for (const auto& test : arrSources) {
        m_pClient->SetAudioSource(test.source);
        EXPECT_TRUE(WaitFor([&] { return libvlc_audio_get_channel(pPlayer) == test.nChannel; }))
            << "channel " << test.nChannel << " not applied, reads " << libvlc_audio_get_channel(pPlayer);
        EXPECT_EQ(m_pClient->GetAudioSource(), test.source);
    }

    m_pClient->Volume(40);
    EXPECT_TRUE(WaitFor([&] { return libvlc_audio_get_volume(pPlayer) == 40; }));
    m_pClient->Mute(true);
    EXPECT_TRUE(WaitFor([&] { return libvlc_audio_get_mute(pPlayer) == 1; }));
    EXPECT_TRUE(m_pClient->IsMuted());
}

TEST_F(ClientTest, SnapshotWritesAPictureAndKeepsTheRate)
{
    LoadAndPlay(TestClips::WithSubtitles());
    ASSERT_TRUE(
        WaitFor([&] { return libvlc_media_player_has_vout(CVLCClientTestAccess::Player(*m_pClient)) > 0; }));
    m_pClient->Rate(2.0f);

    // The engine takes the next picture it shows within half a second; on a
    // loaded machine it now and then shows none in time and writes nothing
    // (as it says on its log). The snapshot is then asked for again, from a
    // position the video has not played yet.
    const std::string strPath = (TestClips::Folder() / "snapshot.png").string();
    bool bWritten = false;
    for (int nTry = 0; nTry < 3 && !bWritten; ++nTry) {
        m_pClient->SnapShot(strPath);
        EXPECT_FLOAT_EQ(m_pClient->Rate(), 2.0f);
        bWritten = WaitFor([&] { return fs::exists(strPath) && fs::file_size(strPath) > 8; }, 1s);
        if (!bWritten)
            m_pClient->Position(0.1f);
    }
    ASSERT_TRUE(bWritten) << "no snapshot file at " << strPath;
    const std::string strHead = ReadFile(strPath).substr(0, 8);
    EXPECT_EQ(strHead, std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ClientTest, SnapshotWithoutVideoOutputWritesNothingAndKeepsTheRate)
{
    m_pClient->LoadMedia(TestClips::WithSubtitles());
    ASSERT_NE(CVLCClientTestAccess::Player(*m_pClient), nullptr);
    m_pClient->Rate(2.0f);

    const std::string strPath = (TestClips::Folder() / "never.png").string();
    m_pClient->SnapShot(strPath);
    EXPECT_FLOAT_EQ(m_pClient->Rate(), 2.0f);
    EXPECT_FALSE(WaitFor([&] { return fs::exists(strPath); }, 500ms));
}

TEST_F(ClientTest, AfterClosingOnlyTheEndCallbackArrives)
{
    LoadAndPlay(TestClips::WithSubtitles());
    ASSERT_TRUE(WaitFor([&] { return m_pClient->Duration() > 3000; }));

    m_bClosing = true;
    m_recorder.Clear();
    m_pClient->LoadMedia(TestClips::Short());
    m_pClient->Play();
    ASSERT_TRUE(WaitFor([&] { return m_recorder.Ends() == 1; }, 15s)) << "the end callback did not arrive";

    EXPECT_TRUE(m_recorder.Codes().empty())
        << m_recorder.Codes().size() << " notification codes after closing";
    // The duration field still follows the engine's events.
    EXPECT_NEAR(m_pClient->Duration(), 1000, 100);
}

TEST_F(ClientTest, DisabledCallbacksReceiveNothing)
{
    m_pClient->DisableCallbacks();
    EXPECT_FALSE(m_pClient->CallbacksEnabled());
    m_pClient->LoadMedia(TestClips::Short());
    m_pClient->Play();
    ASSERT_TRUE(WaitFor([&] { return State() == libvlc_Ended; }, 15s));
    EXPECT_FALSE(WaitFor([&] { return m_recorder.Ends() != 0 || !m_recorder.Codes().empty(); }, 200ms));
}

TEST_F(ClientTest, EndWithoutQueuedItemsReportsStoppedThenEnded)
{
    LoadAndPlay(TestClips::Short());
    ASSERT_TRUE(WaitFor([&] { return m_recorder.Ends() == 1; }, 15s));
    const std::vector<int> arrCodes = m_recorder.Codes();
    ASSERT_FALSE(arrCodes.empty());
    EXPECT_EQ(arrCodes.back(), PLAYER_STOPPED) << Describe(arrCodes);
}

TEST_F(ClientTest, QueuedSubItemsPlayOneAfterAnotherWithOneEnd)
{
    LoadAndPlay(MakePlayList());
    ASSERT_TRUE(WaitFor([&] { return m_recorder.Ends() == 1; }, 20s)) << Describe(m_recorder.Codes());
    const int nPlaying = m_recorder.Count(PLAYER_PLAYING);
    EXPECT_FALSE(WaitFor([&] { return m_recorder.Count(PLAYER_PLAYING) != nPlaying; }, 300ms));

    // The list's two entries each started before the one end came, and
    // nothing started after it.
    EXPECT_EQ(nPlaying, 2) << Describe(m_recorder.Codes());
    EXPECT_EQ(m_recorder.Count(PLAYER_PLAYING), nPlaying);
    EXPECT_EQ(m_recorder.Ends(), 1);
    EXPECT_EQ(m_recorder.Codes().back(), PLAYER_STOPPED);
}

// A request of the view made while the start thread is starting a queued
// item wins, whatever the timing. The hook holds the start thread at the last
// moment before it hands its item to the player and lets the request run
// meanwhile; a request that waits for the hand-over instead is let through
// after a second.
TEST_F(ClientTest, ARequestOfTheViewWinsOverAQueuedItemStartingMeanwhile)
{
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool bReached = false;
        bool bRequestDone = false;
        std::atomic<bool> bHookReturned{false};
    };
    struct Case {
        const char* strName;
        bool bLoad; // LoadMedia and Play another video, else Stop
    };
    const Case arrCases[] = {{"another video loaded", true}, {"stopped", false}};
    for (const Case& test : arrCases) {
        SCOPED_TRACE(test.strName);
        m_pClient.reset();
        m_recorder.Clear();
        m_pClient = MakeClient(false);
        auto pGate = std::make_shared<Gate>();
        m_pClient->SetQueuedStartHook([pGate] {
            std::unique_lock<std::mutex> guard(pGate->lock);
            if (!pGate->bReached) {
                pGate->bReached = true;
                pGate->changed.notify_all();
                pGate->changed.wait_for(guard, 1s, [&] { return pGate->bRequestDone; });
            }
            pGate->bHookReturned = true;
        });

        LoadAndPlay(MakePlayList());
        {
            std::unique_lock<std::mutex> guard(pGate->lock);
            ASSERT_TRUE(pGate->changed.wait_for(guard, 20s, [&] { return pGate->bReached; }))
                << "no queued item started: " << Describe(m_recorder.Codes());
        }
        if (test.bLoad) {
            m_pClient->LoadMedia(TestClips::WithoutSubtitles());
            m_pClient->Play();
        } else {
            m_pClient->Stop();
        }
        {
            std::lock_guard<std::mutex> guard(pGate->lock);
            pGate->bRequestDone = true;
            pGate->changed.notify_all();
        }
        ASSERT_TRUE(WaitFor([&] { return pGate->bHookReturned.load(); }));
        // Time for the start thread to hand over its item if it still would.
        std::this_thread::sleep_for(500ms);

        if (test.bLoad) {
            EXPECT_TRUE(WaitFor([&] { return State() == libvlc_Playing; }));
            EXPECT_TRUE(
                PlayerMrl(CVLCClientTestAccess::Player(*m_pClient)).ends_with("/without-subtitles.mp4"))
                << PlayerMrl(CVLCClientTestAccess::Player(*m_pClient));
            EXPECT_TRUE(WaitFor([&] { return std::abs(m_pClient->Length() - 2000) <= 100; }))
                << m_pClient->Length();
        } else {
            EXPECT_FALSE(WaitFor([&] { return State() == libvlc_Playing; }, 300ms));
        }
        m_pClient.reset();
    }
}

// Closing a file joins the engine's input thread, which a hostile file keeps
// busy for seconds: the client never does that on the caller's thread. The
// hook holds the retirement thread before it stops the first player let go
// of; meanwhile two more videos are loaded and the last one plays. A stop
// is reported once the player is stopped.
TEST_F(ClientTest, LoadsAndStopsNeverWaitForTheEngineToCloseAFileAndTheNewestPlays)
{
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        int nReached = 0;
        bool bRelease = false;
    };
    auto pGate = std::make_shared<Gate>();
    m_pClient->SetRetirementHook([pGate] {
        std::unique_lock<std::mutex> guard(pGate->lock);
        ++pGate->nReached;
        pGate->changed.notify_all();
        pGate->changed.wait_for(guard, 20s, [&] { return pGate->bRelease; });
    });
    const auto release = [pGate] {
        std::lock_guard<std::mutex> guard(pGate->lock);
        pGate->bRelease = true;
        pGate->changed.notify_all();
    };

    LoadAndPlay(TestClips::Short());
    m_pClient->LoadMedia(TestClips::WithoutSubtitles());
    m_pClient->Play();
    {
        std::unique_lock<std::mutex> guard(pGate->lock);
        ASSERT_TRUE(pGate->changed.wait_for(guard, 10s, [&] { return pGate->nReached > 0; }))
            << "the first player was never let go of";
    }
    // The retirement thread is held: the first player is not stopped yet.
    m_pClient->LoadMedia(TestClips::WithSubtitles());
    m_pClient->Play();
    EXPECT_FALSE(m_pClient->RetirementIdle());
    EXPECT_TRUE(WaitFor([&] { return State() == libvlc_Playing; }));
    EXPECT_TRUE(PlayerMrl(CVLCClientTestAccess::Player(*m_pClient)).ends_with("/with-subtitles.mp4"))
        << PlayerMrl(CVLCClientTestAccess::Player(*m_pClient));
    release();
    EXPECT_TRUE(WaitFor([&] { return m_pClient->RetirementIdle(); }));
    EXPECT_TRUE(WaitFor([&] { return std::abs(m_pClient->Length() - 4000) <= 100; })) << m_pClient->Length();

    // A stop of a paused player: it goes to the retirement thread, the stop
    // is told once it is done, and the client reads stopped.
    m_pClient->SetPause(true);
    ASSERT_TRUE(WaitFor([&] { return State() == libvlc_Paused; }));
    m_recorder.Clear();
    m_pClient->Stop();
    EXPECT_TRUE(WaitFor([&] { return m_recorder.Count(PLAYER_STOPPED) > 0; }))
        << Describe(m_recorder.Codes());
    EXPECT_EQ(m_pClient->State(), PlayerState::Stopped);
    EXPECT_TRUE(WaitFor([&] { return m_pClient->RetirementIdle(); }));
    // And the next load plays.
    LoadAndPlay(TestClips::Short());
}

// Switching the callbacks off, or to another target, returns only once a
// callback that was running has returned; the old target hears nothing after
// that and the new one everything.
TEST_F(ClientTest, ChangingTheCallbacksWaitsForARunningCallback)
{
    for (const bool bSwitch : {false, true}) {
        SCOPED_TRACE(bSwitch ? "switched to another target" : "switched off");
        SlowTarget slow;
        NotificationRecorder other;
        std::unique_ptr<CVLCClient> pClient = MakeClient(false);
        pClient->SetCallbacks(&SlowTarget::OnNotify, &SlowTarget::OnEnd, &slow);
        pClient->LoadMedia(TestClips::Short());
        pClient->Play();
        ASSERT_TRUE(WaitFor([&] { return slow.bInside.load(); }));

        if (bSwitch)
            pClient->SetCallbacks(&NotificationRecorder::OnNotify, &NotificationRecorder::OnEnd, &other);
        else
            pClient->DisableCallbacks();
        EXPECT_TRUE(slow.bReturned) << "the change returned while a callback was still running";
        EXPECT_EQ(pClient->CallbacksEnabled(), bSwitch);
        const int nCalls = slow.nCalls;

        ASSERT_TRUE(WaitFor(
            [&] {
                return libvlc_media_player_get_state(CVLCClientTestAccess::Player(*pClient)) == libvlc_Ended;
            },
            15s));
        EXPECT_FALSE(WaitFor([&] { return slow.nCalls != nCalls || slow.nEnds != 0; }, 200ms));
        EXPECT_EQ(other.Ends(), bSwitch ? 1 : 0);
        if (bSwitch) {
            ASSERT_FALSE(other.Codes().empty());
            EXPECT_EQ(other.Codes().back(), PLAYER_STOPPED);
        }
        pClient.reset();
    }
}

TEST_F(ClientTest, EngineFailuresAreWrittenAsErrorLinesInDebugModeOnly)
{
    m_pClient.reset();
    for (const bool bDebug : {true, false}) {
        SCOPED_TRACE(bDebug ? "debug mode" : "outside debug mode");
        ::testing::internal::CaptureStderr();
        std::unique_ptr<CVLCClient> pClient = MakeClient(bDebug);
        ASSERT_TRUE(pClient->HasEngine());
        pClient->LoadMedia(TestClips::WithSubtitles());
        // Loaded, not playing: neither a seek nor a step can be made.
        pClient->Position(0.5f);
        pClient->Step();
        pClient.reset();
        const std::string strErrors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(HasErrorLine(strErrors, "CVLCClient::Position"), bDebug) << strErrors.substr(0, 2000);
        EXPECT_EQ(HasErrorLine(strErrors, "CVLCClient::Step"), bDebug) << strErrors.substr(0, 2000);
    }
    EXPECT_TRUE(m_arrBoxes.empty());
}

TEST_F(ClientTest, OutsideDebugModeADayOfPlayingWritesNothingToStandardError)
{
    // Where a desktop's VDPAU drivers are installed (and under Xvfb none of
    // them can work) a hardware decoder's probe would write its failure
    // here at every video start, played or transcoded; the engine's failures (no sound output
    // yet), the engine's log and FFmpeg's complaints while a decoder is
    // stopped in the middle of a picture have no place here either.
    m_pClient.reset();
    ::testing::internal::CaptureStderr();
    {
        std::unique_ptr<CVLCClient> pClient = MakeClient(false);
        ASSERT_TRUE(pClient->HasEngine());
        for (const std::string& strClip : {TestClips::WithSubtitles(), TestClips::Short()}) {
            // Asked at once, before the sound output is there.
            pClient->GetAudioSource();
            pClient->GetVolume();
            pClient->LoadMedia(strClip);
            pClient->GetAudioSource();
            pClient->Play();
            ASSERT_TRUE(WaitFor([&] { return pClient->CurrentTime() > 200; })) << strClip;
            pClient->Position(0.5f);
            pClient->GetAudioSource();
            pClient->Step();
            pClient->Stop();
        }
        pClient->LoadMedia(TestClips::WithSubtitles());
        pClient->Play();
        ASSERT_TRUE(WaitFor([&] { return pClient->CurrentTime() > 200; }));
        // Gone while it plays, as at the program's end.
    }
    {
        // A transcoding run's decoder belongs to its stream output, which
        // takes its settings from the engine's player rather than the media.
        TempFolder dir;
        VlcTranscode transcode;
        RunWithDeadline([&] { transcode.OverlayDVBS(TestClips::WithSubtitles(), dir / "copy.ts"); }, 90s,
                        "the transcoding run");
        transcode.ReleaseInstance();
        EXPECT_EQ(transcode.GetOutcome(), VlcTranscode::Outcome::EndReached) << transcode.ErrorText();
    }
    // The engine has set FFmpeg's message level for its decoders by now;
    // what FFmpeg says at that level is dropped all the same.
    av_log(nullptr, AV_LOG_ERROR, "no frame!\n");
    const std::string strErrors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(strErrors, "");
}

TEST_F(ClientTest, DebugModeSendsTheEngineLogToTheDebugOutput)
{
    m_pClient.reset();
    ::testing::internal::CaptureStderr();
    {
        std::unique_ptr<CVLCClient> pClient = MakeClient(true);
        ASSERT_TRUE(pClient->HasEngine());
        pClient->LoadMedia(TestClips::Short());
        pClient->Play();
        WaitFor([&] { return m_recorder.Count(PLAYER_PLAYING) > 0; });
    }
    const std::string strErrors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(HasEngineDebugLine(strErrors)) << strErrors.substr(0, 2000);
}

TEST_F(ClientTest, AClientWithoutEngineAnswersItsNoPlayerValues)
{
    // An argument the engine rejects keeps it from starting.
    std::unique_ptr<CVLCClient> pClient = MakeClient(false, {"--no-such-option-for-tests"});
    ASSERT_FALSE(pClient->HasEngine());

    pClient->LoadMedia(TestClips::WithSubtitles());
    EXPECT_EQ(CVLCClientTestAccess::Player(*pClient), nullptr);
    pClient->Play();
    pClient->Pause();
    pClient->Step();
    pClient->Position(0.5f);
    pClient->Rate(2.0f);
    pClient->Volume(50);
    pClient->SetAudioSource(AudioSource::Left);
    pClient->SnapShot((TestClips::Folder() / "no-engine.png").string());

    EXPECT_EQ(pClient->Position(), 0.0f);
    EXPECT_EQ(pClient->IsSeekable(), 0);
    EXPECT_EQ(pClient->CurrentTime(), 0);
    EXPECT_EQ(pClient->Duration(), 0);
    EXPECT_EQ(pClient->Length(), 0);
    EXPECT_EQ(pClient->FramesPerSecond(), 0.0f);
    EXPECT_EQ(pClient->Rate(), 1.0f);
    EXPECT_EQ(pClient->EnableSubTitles(1), 0);
    EXPECT_EQ(pClient->GetAudioSource(), AudioSource::None);
    EXPECT_FALSE(fs::exists(TestClips::Folder() / "no-engine.png"));
    EXPECT_TRUE(m_arrBoxes.empty()) << "nothing is shown to the user";
    EXPECT_TRUE(m_recorder.Codes().empty());
}

} // namespace

// Where the player draws the pictures itself, the output is switched while
// playing without a stop reaching the view and plays on from the same time;
// each picture handed over is the video's own size, and one the
// player holds is never written again while newer ones come.
TEST_F(ClientTest, OwnDrawingIsSwitchedToWhilePlayingAndAPictureHeldIsNeverWrittenAgain)
{
    LoadAndPlay(TestClips::WithSubtitles());
    ASSERT_TRUE(WaitFor([&] { return m_pClient->CurrentTime() > 1000; }));
    const int nStops = m_recorder.Count(PLAYER_STOPPED);
    const std::int32_t nBefore = m_pClient->CurrentTime();
    m_pClient->SetOwnDrawing(true);
    EXPECT_FALSE(m_pClient->OutputAsWanted());
    m_pClient->SwitchOutputAt(nBefore);
    EXPECT_TRUE(m_pClient->DrawsOwnPictures());
    // Till the engine plays on from there, the time is the switch's, not
    // the fresh start's.
    EXPECT_GE(m_pClient->CurrentTime() + 500, nBefore);

    std::shared_ptr<const CPlanarPicture> pHeld;
    ASSERT_TRUE(WaitFor([&] { return (pHeld = m_pClient->TakePicture()) != nullptr; }));
    const VideoShape shape = m_pClient->Shape();
    EXPECT_EQ(shape.nWidth, 320u);
    EXPECT_EQ(shape.nHeight, 240u);
    // The picture's own size, not the decoder's larger one stretched to.
    EXPECT_EQ(pHeld->nWidth, 320);
    EXPECT_EQ(pHeld->nHeight, 240);
    ASSERT_TRUE(
        WaitFor([&] { return libvlc_media_player_get_time(CVLCClientTestAccess::Player(*m_pClient)) > 0; }));
    EXPECT_GE(m_pClient->CurrentTime() + 100, nBefore);
    EXPECT_EQ(State(), libvlc_Playing);
    EXPECT_EQ(m_recorder.Count(PLAYER_STOPPED), nStops);

    // Twenty newer pictures taken and let go while the first is held: the
    // first is as it was, and the pictures moved on (the video moves).
    const std::vector<std::uint8_t> arrHeld = pHeld->arrBytes;
    std::shared_ptr<const CPlanarPicture> pLast;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(WaitFor([&] { return (pLast = m_pClient->TakePicture()) != nullptr; }));
        pLast.reset();
    }
    EXPECT_TRUE(pHeld->arrBytes == arrHeld);
    ASSERT_TRUE(WaitFor([&] { return (pLast = m_pClient->TakePicture()) != nullptr; }));
    EXPECT_FALSE(pLast->arrBytes == arrHeld);
}
