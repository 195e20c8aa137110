#pragma once

#include "engine/EngineTypes.h"
#include "library/CConductedCamera.h"
#include "library/CRecordingChain.h"
#include "playback/CFrameReview.h"
#include "playback/CPlayback.h"

#include <QFrame>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CCameraIdlePanel;
class CFrameLabel;
class CPictureView;
class CVLCClient;
class CVideoLabel;
class QLabel;

// One camera of the grid, playing the files of its recording as one media
// timeline (a recording split into numbered files plays on from one into the
// next): its own video area with its own engine client
// (which owns its engine instance and player), the idle panel it shows when
// it is not recording at the shared time or cannot play, and its label. It
// plays what the grid tells it to, at a media time, by its own playback
// (CPlayback), as the single view does. Paused, it shows the exact
// frame of that media time from its own frame index and decoder, over the
// engine's picture, as the single view does; playing hands back to the
// engine.
//
// Its engine and the engine's player are made on a thread of its own when
// the grid asks for them (sixteen engines made on the UI thread held up the
// window for most of a second); till they are handed back to the UI thread
// the tile shows its idle panel ("opening"), keeps the newest place it was
// sent to, the rate, pace and sound it was given, and opens there once the
// engine is in.
class CCameraTile : public QFrame, public CConductedCamera {
    Q_OBJECT

  public:
    // strName: the camera's name as the label shows it; arrFiles: the files
    // of its recording (one at least), media times counted from the first.
    CCameraTile(QString strName, std::vector<CRecordingChain::File> arrFiles, bool bDebug,
                const std::atomic<bool>& bClosing, std::vector<std::string> arrEngineArguments,
                QWidget* pParent = nullptr);
    ~CCameraTile() override;

    // Starts making its engine, on a thread of its own (once; a tile whose
    // engine was never asked for stays "opening").
    void MakeEngine();
    bool IsEngineAsked() const { return m_bEngineAsked; }
    // The engine made waits for the tile to take it in (EngineWaiting).
    bool IsEngineWaiting() const { return m_pMadeClient != nullptr; }
    // Takes the engine in and opens where the tile was sent meanwhile.
    void TakeEngine();

    const QString& Name() const { return m_strName; }
    // The file of the recording shown now, and where it starts on the
    // recording's media time.
    const std::string& Path() const { return m_strPath; }
    std::int64_t FileStartMs() const { return m_arrFiles[m_nFile].nStartMs; }

    // Shows the media time, playing or paused; opens the video first when
    // it is not open (or ended). Paused, the exact frame on screen at that
    // time is shown once the frame index has it. A failed camera stays as
    // it is.
    // bExact false: a still only until the grid lets every camera go, with
    // no frame decoded for it (the exact frame already on screen stays).
    void Go(std::int64_t nMediaMs, bool bPlay, bool bExact = true) override;
    // Opens the camera (or moves it) paused at the media time behind its
    // idle panel with "not recording at this time", ready to play at once
    // when the shared clock reaches that time.
    void Prepare(std::int64_t nMediaMs) override;
    // The media time a camera made ready by Prepare stands at; none once
    // it was moved, shown or played since.
    std::optional<std::int64_t> PreparedAt() const override { return m_nPreparedMs; }
    // Whether a camera made ready by Prepare waits at its frame, paused,
    // able to play at once.
    bool IsWaitingToPlay() const override;
    // Shows and plays a camera made ready by Prepare from where it stands,
    // with no move (a move of an engine lands late); false when it is not
    // ready so.
    bool PlayPrepared() override;
    // Plays or pauses where it is.
    void SetPlaying(bool bPlay) override;
    // The next frame, paused.
    void Step();
    void SetRate(float fRate) override;
    // Plays at fFactor times the rate for a while, to catch up with the
    // shared clock or let it catch up (1: the rate itself).
    void SetPaceFactor(double fFactor) override;
    // Only the focused camera is heard.
    void SetSoundOn(bool bOn);
    void SetVolume(int nVolume);
    int Volume() const;
    // Whether its sound is heard now: a sound output that is not muted.
    bool IsHeard() const;
    void SetAudioSource(AudioSource source);
    // The idle picture with "not recording at this time"; the video stays
    // open, paused, for when the shared time comes back into its recording.
    void ShowNotRecording() override;
    // The idle picture with the reason; the camera plays no more.
    void Fail(const QString& strReason);
    void ShowFileGone() override;

    bool IsFailed() const override { return m_bFailed; }
    // Whether its engine was started and handed to the tile.
    bool HasEngineReady() const { return m_pPlayback != nullptr; }
    // Open at a time its recording holds; also while its engine is being
    // started for such a time (nothing is shown of it yet).
    bool IsRecording() const override
    {
        return !m_bFailed && !m_bNotRecording && (m_bOpen || (m_pending && !m_pending->bPrepare));
    }
    // Whether the engine showed media of this video (a length or a time).
    bool HasShownMedia() const override { return m_pPlayback && m_pPlayback->HasShownMedia(); }
    bool IsEnginePlaying() const override;
    std::int64_t EngineTime() const override;
    // While playing, the recording's media time now, from the engine's last
    // telling carried on at its rate; none until the engine told one since
    // it last paused or moved.
    std::optional<std::int64_t> PlayingTime() const override;
    std::int64_t Length() const override;
    // One frame in ms (from the engine's frame rate; 40 until it tells).
    double FrameMs() const override;
    QString IdleText() const;
    bool ShowsIdlePanel() const override { return !IdleText().isEmpty(); }
    bool IsFileGone() const override;

    // The frame index of the video, once read (null before, and when it
    // cannot be read).
    const CFrameIndex* FrameIndex() const { return m_pPlayback ? Frames().Index() : nullptr; }
    CFrameReview::IndexState FrameIndexState() const
    {
        return m_pPlayback ? Frames().GetIndexState() : CFrameReview::IndexState::None;
    }
    // The exact frame asked for while paused, and the one on screen now
    // (-1: none, the engine's picture is shown).
    int FrameWanted() const { return m_pPlayback ? Frames().FrameWanted() : -1; }
    int FrameShown() const { return m_pPlayback ? Frames().FrameShown() : -1; }
    // The media time of the exact frame asked for, when there is one.
    std::optional<std::int64_t> FrameMediaMs() const;
    bool IsReadingFrames() const override { return FrameIndexState() == CFrameReview::IndexState::Building; }
    bool HasFrameNumbers() const override { return FrameIndex() != nullptr; }

    // A frame by its number (CConductedCamera::Frame); kLastFrame: the last
    // frame of the file that holds its time, for a file whose frames are
    // not read yet.
    static constexpr int kLastFrame = std::numeric_limits<int>::max();
    // The next (1) or previous (-1) frame from the one shown at nMediaMs,
    // across its files; none without the frame index or beyond the
    // recording's frames.
    std::optional<Frame> NeighbourFrame(std::int64_t nMediaMs, int nDirection) const override;
    // Paused on exactly that frame (as Go paused at its media time, but the
    // frame is the one by its number, whichever others share its
    // millisecond).
    void GoToFrame(const Frame& frame) override;

    // Writes the picture on screen to strPath as PNG: the exact frame when
    // one is shown, else the engine's, or where the engine has none to give,
    // the pixels the screen shows; false when none could be had.
    // bAsShown: the exact frame as its view shows it (zoomed, adjusted).
    bool SnapshotTo(const std::string& strPath, bool bAsShown = false);
    // The engine's picture on screen for the grid's snapshot, by way of a
    // scratch file that is removed; null when there is none.
    QImage Picture(const std::string& strScratchPath);

    // How its picture is examined: a view of its own, zoomed by the wheel
    // over it and kept when it is enlarged (an unchanged one till the engine
    // is in). The control only once the engine is in (HasEngineReady).
    CPictureView& View() const;
    CPictureViewControl& ViewControl() const { return m_pPlayback->ViewControl(); }
    void SetCaption(const QString& strText);
    QString Caption() const;
    void SetFocused(bool bFocused);

  signals:
    void Clicked(CCameraTile* pTile);
    void DoubleClicked(CCameraTile* pTile);
    // The engine told the length and frame rate, or the camera failed.
    void Changed(CCameraTile* pTile);
    // Its engine was made and waits to be taken in (TakeEngine).
    void EngineWaiting(CCameraTile* pTile);

  protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    // Where the tile was sent before its engine was in: the newest wins.
    struct Request {
        bool bPrepare = false;
        std::int64_t nMediaMs = 0;
        bool bPlay = false;
        bool bExact = true;
        std::optional<int> nFrame;
    };
    // The engine started on its thread, on the UI thread now: the playback
    // is made with it and the tile goes where it was sent.
    void OnEngineMade(std::unique_ptr<CVLCClient> pClient);
    void GoAt(std::int64_t nMediaMs, bool bPlay, bool bExact, std::optional<int> nFrame);
    void ForgetStill();
    // nMediaMs: within the file shown now.
    void Open(std::int64_t nMediaMs, bool bPlay);
    // The file of the recording that holds the media time.
    std::size_t FileAt(std::int64_t nMediaMs) const;
    void OnPlaybackState(CPlayback::State state);
    void OnPlaybackFailed(CPlayback::Failure failure, const QString& strPath, const QString& strWhy);
    const CFrameReview& Frames() const { return m_pPlayback->Frames(); }
    void ShowPicture(bool bShow);
    void ShowStillFrame();
    void LayOut();

    QString m_strName;
    std::vector<CRecordingChain::File> m_arrFiles;
    std::size_t m_nFile = 0;
    std::string m_strPath;
    bool m_bOpen = false;
    bool m_bFailed = false;
    bool m_bNotRecording = false;
    std::optional<std::int64_t> m_nPreparedMs;
    // What the first "playing" of a load is to do: move to the time the
    // grid asked for, and pause when it asked for a still picture.
    std::optional<std::int64_t> m_nSeekOnPlay;
    bool m_bPauseOnPlay = false;
    // The media time (of the recording) to show as an exact frame while
    // paused; none while playing. With it, the frame by number when the
    // grid asked for one (else the frame on screen at that time).
    std::optional<std::int64_t> m_nStillMs;
    std::optional<int> m_nStillFrame;
    CVideoLabel* m_wndVideo = nullptr;
    CFrameLabel* m_wndFrame = nullptr;
    // Null till the engine is in.
    std::unique_ptr<CPlayback> m_pPlayback;
    // What the engine is made with, till it is asked for.
    CPlayback::Options m_engineOptions;
    bool m_bEngineAsked = false;
    // Makes the engine; joined in the destructor.
    std::thread m_engineStarter;
    // The engine made, till it is taken in.
    std::unique_ptr<CVLCClient> m_pMadeClient;
    std::optional<Request> m_pending;
    // What was set before the engine was in, and is given to it then.
    float m_fRate = 1.0f;
    double m_fPace = 1.0;
    bool m_bSoundOn = false;
    std::optional<int> m_nVolume;
    std::optional<AudioSource> m_source;
    // The view View() gives till the engine is in.
    std::unique_ptr<CPictureView> m_pWaitingView;
    CCameraIdlePanel* m_wndIdle = nullptr;
    QLabel* m_lblCaption = nullptr;
};
