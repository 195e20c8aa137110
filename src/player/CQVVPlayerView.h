#pragma once

#include "playback/CPlayback.h"
#include "player/CGoToFrameDlg.h"
#include "player/CPositionSlider.h"

#include <QBrush>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAddPanel;
class CAdjustPanel;
class CFrameLabel;
class CAuditLog;
class CAuditLogDlg;
class CSeparatorEx;
class CTransport;
class CTransportStrip;
class CPlayerCommands;
class CPlaybackTexts;
class CVideoLabel;

// The single view of the document, as a control panel: the video area, the
// idle panel, the transport controls on a white strip below them, and their
// texts. Its buttons, trackbars and keys drive a transport: its own video's
// playing (CPlayback, which it owns) or, while they are shown, the cameras
// side by side. It knows no other window: the status texts, full screen,
// the navigation bar and the snapshots go out as signals.
class CQVVPlayerView : public QWidget {
    Q_OBJECT

  public:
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
    // The open package (it outlives the view): what a video refers to is
    // played only inside it.
    void SetPackage(const CPackage* pPackage) { m_pPlayback->SetPackage(pPackage); }
    const CPlayItem& GetPlayItem() const { return m_pPlayback->Item(); }
    // The view's own video.
    CPlayback& Playback() const { return *m_pPlayback; }

    // The controls, each by its name: the transport's strip, the area the
    // engine draws into, the panel shown while nothing plays and the bar
    // between the picture and the strip.
    CTransportStrip& Strip() const { return *m_pStrip; }
    // The keyed commands: each works wherever the focus is in the window.
    CPlayerCommands& Commands() const { return *m_pCommands; }
    QWidget& VideoArea() const;
    // Where the exact frame is shown over the video area.
    CFrameLabel& FrameLabel() const { return *m_wndFrame; }
    QWidget& IdlePanel() const;
    QWidget& Separator() const;

    // Commands, as the controls, keys and the main window send them; the
    // transport's go to the active transport.
    void OnStop();
    void OnPause();
    // Ctrl+G: asks for a frame number, a media time or a clock time and
    // shows that frame, paused.
    void OnGoToFrame();
    // The clock-time half of the player sets how a clock time typed into
    // the go-to dialog becomes a media time of the video loaded.
    void SetClockTimeReader(CGoToFrameDlg::ClockTimeReader reader) { m_readClockTime = std::move(reader); }
    void OnCaptions();
    void OnMute();
    void OnPlayRate();
    // Plays at fRate (0.25 to 4), from the rate menu and the keys.
    void OnRate(float fRate);
    void OnFullScreen();
    void OnToggleLeftPane();
    void OnSnapshot();
    // Ctrl+J and the Adjust button: the panel that adjusts the picture.
    void OnAdjust();
    CAdjustPanel& AdjustPanel() const { return *m_pAdjustPanel; }
    // M and the mark button (bRange false), Shift+M (true): stands still on
    // the frame on screen, exactly where there are frame numbers, and asks
    // for a marker there.
    void OnMark(bool bRange);
    // The markers of what the slider shows, as ticks and bands.
    void ShowMarkers(std::vector<CPositionSlider::Mark> arrMarkers);
    // Pauses a playing video, shows the log (CAuditLogDlg::ShowModal) and
    // resumes.
    void OnViewAuditLog(const CAuditLog* pLog, const std::function<void(CAuditLogDlg&)>& prepare = {});

    // Cameras side by side: pArea stands where the video is, the view's own
    // playback stops, and from now on the controls drive pTransport. Null:
    // back to the single video, idle.
    void SetGridArea(QWidget* pArea, CTransport* pTransport = nullptr);
    // Back to the single video, idle, from the cameras side by side: true
    // when they were shown.
    bool EndGrid();
    // What the controls drive now: the cameras side by side while they are
    // shown, else the view's own video. Whoever needs the frame on screen
    // asks it (CTransport::Shown).
    CTransport& Transport() const;
    // What the cameras side by side do, shown on the transport.
    void ShowGridPlaying(bool bPlaying);
    void ShowGridPosition(double fFraction);

    bool IsFullScreen() const { return m_bFullScreen; }
    // In full screen: whether the controls were brought back over the video.
    bool AreControlsShown() const { return m_bControlsShown; }
    float Rate() const { return m_fRate; }
    bool CaptionsOn() const { return m_bCaptions; }
    bool SoundOn() const { return m_bSoundOn; }
    const QString& TimeText() const;

  signals:
    // A marker is to be made on the frame on screen, now standing still (a
    // range's start or end for bRange).
    void MarkWanted(bool bRange);
    // Ctrl+. (1) and Ctrl+, (-1): the next or previous marker.
    void MarkerStepWanted(int nDirection);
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
    // The picture on screen was written to the request's path, with what
    // the playback knows of it (the recording, the frame, its media time).
    void SnapshotTaken(const CSnapshotRequest& request);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    void CreateControls();
    void CreateShortcuts();
    // The view's keyed commands bound to what they do on the view and its
    // strip: a button's command works while its button does, as a click;
    // one frame back and Go To Frame while the step does; the rates while
    // the rate button does; Escape in full screen; the picture's zoom on
    // the view's own video only (the cameras side by side are zoomed by
    // the wheel over each).
    void BindCommands();
    void ConnectPlayback();
    // The playback's signals.
    void OnPlaybackState(CPlayback::State state);
    void OnPlaybackFailed(CPlayback::Failure failure, const QString& strPath, const QString& strWhy);
    void OnPlayStarted(int nVolume);
    void OnSoundRead(AudioSource source, int nVolume);
    void OnStillShown(qint64 nMediaMs, int nFrame, int nFrameCount);
    void OnPositionChanged(double fFraction);
    void OnTimelineChecked(const QString& strSummary, const QStringList& arrFindings);
    // Clears the position, the timeline's marks and the time.
    void ClearPosition();
    void ShowStopped();
    void OnToggleControls();
    void RefreshAudioLabels();
    void LayOutControls();
    void ShowVideoArea(bool bShow);

    float m_fRate = 1.0f;
    bool m_bCaptions = false;
    bool m_bSoundOn = true;
    bool m_bFullScreen = false;
    bool m_bControlsShown = false;

    QBrush m_brWhite{Qt::white};

    // The transport strip; the video area, the idle panel and the separator.
    std::unique_ptr<CTransportStrip> m_pStrip;
    std::unique_ptr<CPlayerCommands> m_pCommands;
    CSeparatorEx* m_wndSeparator = nullptr;
    CVideoLabel* m_wndVideo = nullptr;
    CAddPanel* m_wndIdle = nullptr;
    CFrameLabel* m_wndFrame = nullptr;
    CAdjustPanel* m_pAdjustPanel = nullptr;
    std::unique_ptr<CPlayback> m_pPlayback;
    // The state and time panes' texts of its video.
    CPlaybackTexts* m_pTexts = nullptr;
    CGoToFrameDlg::ClockTimeReader m_readClockTime;
    // The cameras side by side and their transport while they are shown;
    // not owned here.
    QWidget* m_pGridArea = nullptr;
    CTransport* m_pGridTransport = nullptr;
};
