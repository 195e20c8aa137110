#pragma once

#include "engine/CEngineNotifyLink.h"

#include "library/CPlayItem.h"
#include "player/CGoToFrameDlg.h"
#include "player/CPlaylistRun.h"

#include <QBrush>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAddPanel;
class CFrameLabel;
class CFrameReview;
class CAuditLog;
class CAuditLogDlg;
class CPictureButton;
class CSeparatorEx;
class CElidedLabel;
class CVideoLabel;
class CVLCClient;
class QAbstractButton;
class QMenu;
class QPushButton;
class QSlider;

// The single view of the document: the video area the engine draws into,
// the idle panel, the transport controls on a white strip below them, and the
// engine client that plays what it is given (OnUpdate). It knows no other
// window: the status texts, full screen, the navigation bar and the
// snapshots it takes go out as signals.
//
// Engine notifications are folded: the engine's thread sets the code's bit
// in one mask and posts one WM_PLAYER_EVENT, tagged with the load it belongs
// to, only when the mask was empty; the UI thread takes the whole mask at
// once and reads what it needs from the client. An event of an earlier load,
// still queued when another video was loaded, is dropped.
class CQVVPlayerView : public QWidget {
    Q_OBJECT

  public:
    // The controls that a state of the view enables, in the order of
    // ControlsEnabledIn's sets.
    enum class Control { Play, Pause, Stop, Step, Reverse, Snapshot, Captions, Mute, Rate, Count };
    // The states whose enable rules the view applies.
    enum class ViewState { Idle, Playing, Paused, Stopping, Ended };
    // What a state does to a control: enables it, disables it, or leaves it.
    enum class Enable { On, Off, Keep };
    static Enable ControlsEnabledIn(ViewState state, Control control);
    // What the transport asks of the cameras shown side by side, with its
    // value: the rate, the position (0 .. 1), the volume, the audio channel,
    // the sound on (1) or off (0).
    enum class GridCommand {
        Play,
        Pause,
        Stop,
        StepForward,
        StepBack,
        Reverse,
        Rate,
        Position,
        Volume,
        AudioChannel,
        Sound,
        Snapshot
    };

    // bDebug: verbose engine output. pClosing: the application's closing
    // flag (null: never closing); once set the engine passes nothing on. It
    // must outlive the view. The extra engine arguments are a seam for tests
    // (e.g. a silent audio output).
    explicit CQVVPlayerView(QWidget* pParent = nullptr, std::vector<std::string> arrEngineArguments = {},
                            bool bDebug = false, const std::atomic<bool>* pClosing = nullptr);
    ~CQVVPlayerView() override;

    // Loads and plays the video, with its microphone names; a playlist's
    // entries one after another.
    void OnUpdate(const CPlayItem& item);
    // The open package's folder: what a video refers to is played only
    // inside it.
    void SetPackageFolder(std::function<std::string()> packageFolder)
    {
        m_packageFolder = std::move(packageFolder);
    }
    const CPlayItem& GetPlayItem() const { return m_item; }
    // How many codes the engine reported, and how many events were posted
    // to the view for them, since the view was made.
    std::uint64_t EngineNotifications() const { return m_link.Notifications(); }
    std::uint64_t PostedEngineEvents() const { return m_link.Posts(); }

    // The child control with this number (1001 Play ... 1036), or null.
    QWidget* GetDlgItem(int nId) const;
    CVLCClient& Client() const { return *m_pClient; }

    // Commands, as the controls, keys and the main window send them.
    void OnPlay();
    void OnStop();
    void OnPause();
    // One frame on ("." or Right) and one frame back ("," or Shift+Left),
    // exactly, by the frame index; back works only while paused.
    void OnStep();
    void OnStepBack();
    // Ctrl+G: asks for a frame number, a media time or a clock time and
    // shows that frame, paused.
    void OnGoToFrame();
    // Shows the frame (0 is the first) paused, exactly; pauses a playing
    // video first. False when the frame index cannot say which frame that is.
    bool GoToFrame(int nFrame);
    // The clock-time half of the player sets how a clock time typed into
    // the go-to dialog becomes a media time of the video loaded.
    void SetClockTimeReader(CGoToFrameDlg::ClockTimeReader reader) { m_readClockTime = std::move(reader); }
    CFrameReview& Frames() const { return *m_pFrames; }
    void OnReverse();
    void OnCaptions();
    void OnMute();
    void OnPlayRate();
    // A rate menu command (32773 to 32777), or 0 when the menu closed
    // without a choice.
    void OnRateCommand(int nCommand);
    void OnFullScreen();
    void OnToggleLeftPane();
    void OnSnapshot();
    // Pauses a playing video, shows the log in the "Audit Log" dialog and
    // resumes; a null log (none, or not read whole) is reported instead.
    // prepare gives the dialog what the run knows besides the log (where
    // outputs may not go, the event's files).
    void OnViewAuditLog(const CAuditLog* pLog, const std::function<void(CAuditLogDlg&)>& prepare = {});

    // Cameras side by side: pArea stands where the video is, the view's own
    // playback stops, and from now on the transport's commands go out as
    // GridCommandWanted instead of to the view's engine. Null: back to the
    // single video, idle.
    void SetGridArea(QWidget* pArea);
    bool IsGridShown() const { return m_pGridArea != nullptr; }
    // What the cameras side by side do, shown on the transport.
    void ShowGridPlaying(bool bPlaying);
    void ShowGridPosition(double fFraction);

    // The state pane's "Playing..." text for a frame rate (0 or less: not
    // known) and a length in ms (0 or less: not known).
    static QString FormatStatusLine(float fFps, std::int32_t nLength);
    // The time pane's "hh:mm:ss/hh:mm:ss"; empty unless both times are above 0.
    static QString FormatTimeText(std::int32_t nTime, std::int32_t nDuration);
    // The time pane of a paused frame: "hh:mm:ss.mmm  frame N of M" (N
    // counted from 1), or the time and "frame numbers not available" when
    // nFrame is below 0.
    static QString FormatFrameTimeText(std::int64_t nMediaMs, int nFrame, int nFrameCount);

    float m_fRate = 1.0f;
    int m_bCaptions = 0;
    int m_bSoundOn = 1;
    int m_bStarted = 0;
    int m_bFullScreen = 0;
    int m_bControlsShown = 0;
    QString m_strTimeText;
    QString m_strStatusText;
    int m_bTimeShown = 0;

  signals:
    // The frame on screen: on every change of the picture while paused or
    // stepping, and on each time update while playing. nMediaMs is the
    // frame's own presentation time; nFrame counts from 1 as the time pane
    // shows it. nFrame and nFrameCount are -1 while the video has no frame
    // index.
    void FrameShown(qint64 nMediaMs, int nFrame, int nFrameCount);
    // The timeline check of the loaded video: "N frames, no gaps" or the
    // count of findings, and each finding on a line; empty while none.
    void TimelineChecked(const QString& strSummary, const QStringList& arrFindings);
    void StateTextChanged(const QString& strText);
    void TimeTextChanged(const QString& strText);
    // The view wants the main window in full screen (true) or back.
    void FullScreenWanted(bool bFullScreen);
    void NavigationToggleWanted();
    // Play was pressed with nothing loaded: whatever is current is to be
    // opened.
    void PlayWanted();
    // Playback was stopped: nothing is selected for playing any more.
    void Stopped();
    // The engine was asked to write a snapshot to strPath, of the recording
    // strSourceName (full path strSourcePath) at media time nMediaTime ms;
    // bEngineWrote tells whether the engine's call succeeded.
    void SnapshotTaken(const QString& strPath, const QString& strSourceName, qint64 nMediaTime,
                       bool bEngineWrote, const QString& strSourcePath);
    // A transport command for the cameras side by side (see SetGridArea).
    void GridCommandWanted(CQVVPlayerView::GridCommand command, double fValue);

  protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    void OnInitialUpdate();
    void CreateControls();
    void CreateShortcuts();
    void PlayVideo(const CPlayItem& item);
    void LoadVideo(const CPlayItem& item);
    std::string PackageFolder() const { return m_packageFolder ? m_packageFolder() : std::string(); }
    // Ends a load that cannot or did not play: idle, and "Ready" with the
    // file's name (and why, when that is known) in the state pane.
    void EndUnplayableLoad(const std::string& strPath, const QString& strWhy = {});
    // Stops the current load, drops what the engine still reports of it and
    // clears the position and time.
    void DropCurrentLoad();
    static QString UnplayableText(const std::string& strPath, const QString& strWhy = {});
    // The state pane's text when a load ends or stops.
    QString ReadyText(bool bNeverPlayed) const;
    // Settles the load once the engine shows it has something to play.
    void NoteMediaShown();
    // Settles the load at its end; true when it never showed media.
    bool EndOfLoadIsFailure();
    void PlayOrResume();
    void ReadAudioChannelBack();
    void OnPlayerEvents(unsigned nCodes);
    void OnPlayerEvent(int nCode);
    void OnPlayerEnded();
    void OnToggleControls();
    void OnFrameDisplayed(int nFrame, qint64 nMediaMs);
    void OnFrameIndexState();
    // Marks the gaps on the position slider and passes the check on.
    void OnTimelineChecked();
    // Puts the frame on screen, or refuses in the state pane when the index
    // cannot say which frame that is.
    bool ShowExactFrame(int nFrame);
    // The frame of the index at the engine's time; -1 without an index.
    int FrameAtEngineTime();
    // The media time of the picture on screen, to the millisecond as far as
    // the engine or the index knows it.
    std::int64_t MediaTimeShown();
    // While paused without an index: the engine's time, and why no number.
    void ShowPausedTimeWithoutFrame();
    void OnHScroll(QSlider* pSlider);
    void EnableControls(ViewState state);
    void ReadCheckBoxes();
    void WriteCheckBoxes();
    void RefreshAudioLabels();
    void RefreshStatusLine();
    void RefreshTimeText();
    void LayOutControls();
    void ShowVideoArea(bool bShow);
    void SetRateText();
    void SetStateText(const QString& strText) { emit StateTextChanged(strText); }
    void SetTimeText(const QString& strText) { emit TimeTextChanged(strText); }

    std::unique_ptr<CVLCClient> m_pClient;
    // What the engine's callbacks reach; they are switched off before it goes.
    CEngineNotifyLink m_link;
    // The current load; events tagged otherwise are from an earlier one.
    std::uint64_t m_nLoad = 0;
    std::uint64_t m_nLoadsMade = 0;
    // The last load that showed media (a length or a time played), ended,
    // was stopped by the user or given up: the time-out leaves it alone, and
    // an end before it means the file could not be played.
    std::uint64_t m_nLoadSettled = 0;
    // The last load that ended without showing media.
    std::uint64_t m_nLoadFailed = 0;
    // Counts the status-line writes, so a late "Playing" does not cover one.
    int m_nStatusWrites = 0;
    // The count when the current playback was started, and whether its
    // sound output's channel and volume were read back.
    int m_nStatusWritesAtPlay = 0;
    bool m_bChannelRead = false;
    CPlayItem m_item;
    CPlaylistRun m_playlist;
    std::function<std::string()> m_packageFolder;

    QBrush m_brWhite{Qt::white};
    QFont m_labelFont;
    QMenu* m_menuRate = nullptr;

    std::map<int, QWidget*> m_arrControls;
    CPictureButton* m_btnPlay = nullptr;
    CPictureButton* m_btnStop = nullptr;
    CPictureButton* m_btnPause = nullptr;
    CPictureButton* m_btnStep = nullptr;
    CPictureButton* m_btnReverse = nullptr;
    CPictureButton* m_chkCaptions = nullptr;
    CPictureButton* m_chkMute = nullptr;
    CPictureButton* m_btnSnapshot = nullptr;
    CPictureButton* m_btnFullScreen = nullptr;
    CPictureButton* m_btnLeftPane = nullptr;
    CPictureButton* m_btnBalance = nullptr;
    QPushButton* m_btnRate = nullptr;
    QSlider* m_sliderPosition = nullptr;
    QSlider* m_sliderVolume = nullptr;
    QSlider* m_sliderBalance = nullptr;
    QSlider* m_sliderAudio = nullptr;
    CElidedLabel* m_lblLeft = nullptr;
    CElidedLabel* m_lblRight = nullptr;
    CSeparatorEx* m_wndSeparator = nullptr;
    CVideoLabel* m_wndVideo = nullptr;
    CAddPanel* m_wndIdle = nullptr;
    CFrameLabel* m_wndFrame = nullptr;
    std::unique_ptr<CFrameReview> m_pFrames;
    CGoToFrameDlg::ClockTimeReader m_readClockTime;
    // What the next pause of the engine is for: a step (the frame after the
    // one paused at), or a frame to go to (-1: none).
    bool m_bStepAfterPause = false;
    int m_nFrameAfterPause = -1;
    // The cameras side by side while they are shown; not owned here.
    QWidget* m_pGridArea = nullptr;
};
