#pragma once

#include "engine/CEngineNotifyLink.h"
#include "engine/EngineTypes.h"
#include "library/CPackage.h"
#include "library/CPlayItem.h"
#include "playback/CFrameReview.h"
#include "playback/CPlaybackMachine.h"
#include "playback/CPlaylistRun.h"
#include "playback/CTransport.h"
#include "snapshots/CSnapshotRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CClockPane;
class CFrameLabel;
class CPictureView;
class CPictureViewControl;
class CVLCClient;
class QWidget;

// One video's playing: the engine client that plays it into a video area,
// the link its notifications come back by, the exact frames of the video
// (CFrameReview) and the load they all belong to. A video goes to the engine
// only when it is a regular file, and is given up when it neither plays nor
// fails in time. What happens comes out as typed signals; the transport's
// commands come in as slots. The single view and each camera tile own one.
//
// Engine notifications are folded: the engine's thread sets the code's bit
// in one mask and makes one queued call, tagged with the load it belongs to,
// only when the mask was empty; the UI thread takes the whole mask at once
// and reads what it needs from the client. A call of an earlier load, still
// queued when another video was loaded, is dropped; none reaches a playback
// that is gone. What the load has done and what the transport shows are kept
// by one CPlaybackMachine, which every change goes through. No window is
// opened from here: a question goes out as a signal and the owner answers.
class CPlayback : public QObject, public CTransport {
    Q_OBJECT

  public:
    // What the transport shows: nothing loaded (or stopped by the engine),
    // playing, paused, stopped by the user, at the end.
    using State = CPlaybackMachine::State;
    // Why a load was given up.
    // Refused: a regular file never handed to the engine (LoadRefusal.h).
    enum class Failure { NotAFile, TimedOut, IndexRefused, Playlist, Refused };
    // bReview: a video reviewed on its own (the single view): paused, it
    // shows the exact frame the engine stands at; at its end or stop the
    // media is released and a playlist goes on; a header that claims more
    // frames than the file holds is refused. A camera tile steers its exact
    // frames itself.
    struct Options {
        bool bReview = true;
        bool bDebug = false;
        // The application's closing flag (null: never closing); it must
        // outlive the playback.
        const std::atomic<bool>* pClosing = nullptr;
        // Extra engine arguments (a seam for tests, e.g. a silent output).
        std::vector<std::string> arrEngineArguments;
        // How the engine's start-up failure reaches the user (none: the
        // debug output).
        std::function<void(const QString& strText, const QString& strCaption)> showMessage;
    };

    // pVideo: where the engine draws; label: where an exact frame is shown
    // over it. Both outlive the playback. Starts the engine here.
    CPlayback(QWidget& video, CFrameLabel& label, Options options, QObject* pParent = nullptr);
    // The same with an engine client made by MakeClient.
    CPlayback(QWidget& video, CFrameLabel& label, bool bReview, std::unique_ptr<CVLCClient> pClient,
              QObject* pParent = nullptr);
    // Starts an engine for a playback with the options (their engine
    // arguments and message callback are taken): what takes a while of a
    // playback's making. May run on any thread; the client is then handed
    // to the UI thread, which alone uses it.
    static std::unique_ptr<CVLCClient> MakeClient(Options& options);
    ~CPlayback() override;

    bool HasEngine() const;
    // The engine's output window takes no mouse clicks or keys of its own.
    void LeaveInputToWindow();

    // Loads the item and plays it (a playlist's entries one after another);
    // the frame index is read afresh.
    void Open(const CPlayItem& item);
    const CPlayItem& Item() const { return m_item; }
    // Another package was opened: stops and lets go of the video, its names
    // and its marks going with it (ItemLoaded with no item).
    void Forget();
    // Why a playlist's entries were not played, as plain text; empty when all were.
    const QString& PlaylistWhy() const { return m_playlist.Why(); }
    // The open package: what a video refers to is played only inside it.
    void SetPackage(const CPackage* pPackage) { m_pPackage = pPackage; }
    // The load path, once for every video: refuses what is not a regular
    // file (Failed), hands the file to the engine within strBound, reads its
    // frame index when none is read, and gives the load up when it neither
    // plays nor fails in time. Plays nothing yet.
    bool Load(const std::string& strPath, const std::string& strBound = {});
    // Starts the engine on what Load gave it.
    void StartEngine();
    // Stops, and drops whatever the engine still reports of this load.
    void Close();
    // Whether the engine showed media of the current load (a length, a time
    // played or an exact frame).
    bool HasShownMedia() const { return m_machine.HasShownMedia(); }
    // Whether the current load ended without ever showing media.
    bool NeverPlayed() const { return m_machine.NeverPlayed(); }
    // Played and not stopped since.
    bool IsStarted() const { return m_machine.IsStarted(); }

    // CTransport.
    void Play() override;
    void Pause() override;
    void Stop() override;
    // One frame on and one back, exactly, by the frame index; back works
    // only while paused.
    void StepForward() override;
    void StepBack() override;
    void Reverse() override;
    void SetRate(float fRate) override;
    void SeekToFraction(double fFraction) override;
    void SetVolume(int nVolume) override;
    void SetAudioSource(AudioSource source) override;
    void SetSoundOn(bool bOn) override;
    void Snapshot() override;
    // The user's answer to SnapshotKeepAsked: the picture as shown (the zoom
    // rectangle's pixels with the levels) or the original frame. The
    // snapshot that waited is taken now; without one, nothing happens.
    void AnswerSnapshotKeep(bool bAsShown);

    // Shows the frame (0 is the first) paused, exactly; pauses a playing
    // video first. False when the frame index cannot say which frame that is.
    bool GoToFrame(int nFrame) override;
    // The transport's time line is the video's media time.
    bool GoToTime(std::int64_t nMediaMs) override;
    CShownFrame Shown() const override;
    std::string CopyText() const override;
    // The pane whose reading of the recording's start gives the frames their
    // clock time (null: none); it must outlive the playback.
    void SetClockPane(const CClockPane* pPane) { m_pClockPane = pPane; }
    // Whether the frame index can number the frames; when not, says why.
    bool FramesNumbered();
    // The frame asked for or on screen, else the one at the engine's time;
    // -1 without an index.
    int CurrentFrame() const;
    // Paused (true) or going on (false), whatever the state was; the engine
    // only, nothing else is told.
    void SetPaused(bool bPause);
    // Whether the player draws the playing pictures itself even unzoomed
    // (so that what lies over the exact frame lies over them too), from the
    // next resume.
    void SetOwnDrawingWanted(bool bWanted) { m_bOwnDrawingWanted = bWanted; }
    // Moves the engine to a media time (ms) of the file loaded.
    void MoveTo(std::int64_t nMediaMs);
    // The engine's next picture, with no frame number to it.
    void EngineStep();
    // Captions on or off while playing; the captions now on.
    bool SetCaptions(bool bOn);
    // The rate times a pace, to catch up with a shared clock (1: the rate).
    void SetPaceFactor(double fFactor);
    float Rate() const { return m_fRate; }
    // Writes the picture on screen to strPath as PNG: the exact frame when
    // one is shown (bAsShown: the part of it the view shows, with its
    // levels), else the engine's; false when it could not.
    bool WritePicture(const std::string& strPath, bool bAsShown = false);
    // The media time of the picture on screen, to the millisecond as far as
    // the engine or the index knows it.
    std::int64_t MediaTimeShown() const;
    // The number (from 1) of the frame on screen, -1 without frame numbers.
    int FrameNumberShown() const;

    // What the engine says now.
    PlayerState EngineState() const;
    std::int32_t EngineTime() const;
    std::optional<std::int64_t> TimeNow() const;
    std::int32_t Length() const;
    float FramesPerSecond() const;
    float EngineRate() const;
    float Position() const;
    int Volume() const;
    bool IsMuted() const;
    AudioSource AudioSourceNow() const;
    // What the engine plays, as it names it (empty: nothing).
    std::string EngineMediaName() const;

    const CFrameReview& Frames() const { return *m_pFrames; }
    CFrameReview& Frames() { return *m_pFrames; }
    // How the picture is examined (zoom, pan, levels), paused and playing
    // alike, and the wheel, drag and badge that go with it.
    CPictureView& View() const { return *m_pView; }
    CPictureViewControl& ViewControl() const { return *m_pViewControl; }
    // How many codes the engine reported, and how many calls were queued to
    // the UI thread for them, since the playback was made.
    std::uint64_t EngineNotifications() const { return m_link.Notifications(); }
    std::uint64_t PostedEngineEvents() const { return m_link.Posts(); }

  signals:
    void StateChanged(CPlayback::State state);
    // The engine's time and duration (ms) while no exact frame is shown.
    void TimeChanged(qint32 nTime, qint32 nDuration);
    // The engine's frame rate (0: not known) and length (ms, 0: not known).
    void LengthKnown(float fFps, qint32 nLength);
    // The engine's position (0 .. 1) while no exact frame is shown.
    void PositionChanged(double fFraction);
    // A still picture: an exact frame (nFrame from 0, of nFrameCount) or,
    // without frame numbers, the engine's paused time (nFrame -1).
    void StillShown(qint64 nMediaMs, int nFrame, int nFrameCount);
    // The frame on screen, on every change of the picture while paused and
    // on each time while playing; nFrame counts from 1, -1 without an index.
    void FrameShown(qint64 nMediaMs, int nFrame, int nFrameCount);
    // The load showed media for the first time.
    void MediaShown();
    void Failed(CPlayback::Failure failure, const QString& strPath, const QString& strWhy);
    // A short text of the playback's own: a refusal or a state it was asked for.
    void Notice(const QString& strText);
    // Play was asked with nothing loaded.
    void NothingToPlay();
    // Playing started afresh or resumed; the sound output's volume (0 while
    // there is none).
    void PlayStarted(int nVolume);
    // The sound output runs: its source and volume (-1: not known).
    void SoundRead(AudioSource source, int nVolume);
    void RateChanged(float fRate);
    void CaptionsChanged(bool bOn);
    // A new item (a playlist's entry or a video) was loaded, or none
    // (Forget).
    void ItemLoaded(const CPlayItem& item);
    void TimelineChecked(const QString& strSummary, const QStringList& arrFindings);
    // The picture on screen was written to the request's path, with what
    // the playback knows of it: the recording, the frame and its media time.
    void SnapshotTaken(const CSnapshotRequest& request);
    // A snapshot of a zoomed or adjusted view waits for what it is to keep;
    // the owner answers with AnswerSnapshotKeep (at once or later).
    void SnapshotKeepAsked();

  private:
    void PlayVideo(const CPlayItem& item);
    // Within a playlist: the entry that failed is skipped with its reason
    // and the next one is loaded after the UI thread's other work (true);
    // false outside a playlist.
    bool SkipPlaylistEntry(const QString& strWhy);
    // The next entry of the playlist, or the end of the run.
    void PlayNextEntry();
    void PlayOrResume();
    void Fail(Failure failure, const std::string& strPath, const QString& strWhy = {});
    // Hands the machine an event; announces the state it says.
    CPlaybackMachine::Result Handle(CPlaybackMachine::Event event, int nFrame = -1, bool bGoesOn = false);
    void Announce(const CPlaybackMachine::Result& result);
    void OnEngineEvents(std::uint64_t nLoad);
    void OnEnginePlaying();
    void OnEnginePosition();
    void OnEngineTime();
    void OnEngineDuration();
    void OnEngineStopped();
    void OnEnginePaused();
    void OnPlayerEnded();
    void OnPaused(const CPlaybackMachine::Result& paused);
    // Emits LengthKnown with the engine's rate and length, noting them.
    void SayLength();
    // Writes the picture on screen and emits SnapshotTaken; a changed view
    // asks first what to keep.
    void TakeSnapshot();
    void WriteSnapshot(std::optional<bool> asShown);
    // The snapshot that waited for a pause, if one did.
    void TakeSnapshotAfterPause();
    void OnFrameFailed(int nFrame, const QString& strWhy);
    void NoteMediaShown();
    bool ShowExactFrame(int nFrame);
    int FrameAtEngineTime() const;
    // Without an index, paused: the picture at the engine's time, under its
    // own time (false: the engine's picture and time stay).
    bool ShowPictureWithoutNumber();
    void ShowPausedTimeWithoutFrame();
    void OnFrameDisplayed(int nFrame, qint64 nMediaMs);
    void OnFrameIndexState();
    void OnTimelineChecked();
    std::string PackageFolder() const { return m_pPackage != nullptr ? m_pPackage->Folder() : std::string(); }
    // The view's zoom rectangle, levels and deinterlacing to the engine.
    void ApplyViewToEngine();
    // Zoomed where the engine cannot crop, the levels changed, or another
    // asked for it (what lies over the picture): the player draws the
    // playing pictures itself.
    bool WantsOwnDrawing() const;
    // Hands the drawing to the player when zoomed while playing where the
    // engine cannot crop; says where the zoom is on screen.
    void DrawPicturesHereIfZoomed();
    // The engine's newest picture over its video area, drawn as the view
    // shows it, while the player draws them itself and no exact frame is shown.
    void ShowPlayingPicture();
    // Hides the engine's playing picture drawn by the player, if shown.
    void LeavePlayingPicture();
    // The view learns the picture's size from the engine while no exact
    // frame has told it.
    void FollowEngineShape();

    QWidget& m_video;
    CFrameLabel& m_label;
    const bool m_bReview;
    std::unique_ptr<CVLCClient> m_pClient;
    // What the engine's callbacks reach; they are switched off before it goes.
    CEngineNotifyLink m_link;
    // The current load (calls tagged otherwise are from an earlier one),
    // what it has done and what the transport shows.
    CPlaybackMachine m_machine;
    bool m_bChannelRead = false;
    // The frame rate and length last given by LengthKnown.
    float m_fFpsSaid = -1.0f;
    qint32 m_nLengthSaid = -1;
    bool m_bCaptions = false;
    bool m_bSoundOn = true;
    float m_fRate = 1.0f;
    double m_fPace = 1.0;
    CPlayItem m_item;
    CPlaylistRun m_playlist;
    const CPackage* m_pPackage = nullptr;
    const CClockPane* m_pClockPane = nullptr;
    bool m_bOwnDrawingWanted = false;
    std::unique_ptr<CFrameReview> m_pFrames;
    // The load whose picture size the view took from the engine.
    std::uint64_t m_nShapeLoad = 0;
    std::unique_ptr<CPictureView> m_pView;
    std::unique_ptr<CPictureViewControl> m_pViewControl;
};
