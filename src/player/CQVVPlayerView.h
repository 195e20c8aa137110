#pragma once

#include <QBrush>
#include <QFont>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAddPanel;
class CMainFrame;
class CPictureButton;
class CQVVPlayerDoc;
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
// engine client that plays the document's video. It writes the main window's
// state and time panes and goes full screen with it.
//
// Engine notifications arrive as posted events (WM_PLAYER_EVENT,
// WM_PLAYER_ENDED) tagged with the load they belong to; an event of an
// earlier load, still queued when another video was loaded, is dropped.
class CQVVPlayerView : public QWidget {
    Q_OBJECT

  public:
    // The extra engine arguments are a seam for tests (e.g. a silent audio output).
    explicit CQVVPlayerView(QWidget* pParent = nullptr, std::vector<std::string> arrEngineArguments = {});
    ~CQVVPlayerView() override;

    // The document whose video this view plays; it outlives the view.
    void SetDocument(CQVVPlayerDoc* pDocument) { m_pDocument = pDocument; }
    CQVVPlayerDoc* GetDocument() const { return m_pDocument; }

    // A document update: HINT_LOAD_VIDEO loads and plays the document's video.
    void OnUpdate(int nHint);

    // The child control with this number (1001 Play ... 1036), or null.
    QWidget* GetDlgItem(int nId) const;
    CVLCClient& Client() const { return *m_pClient; }

    // Commands, as the controls, keys and the main window send them.
    void OnPlay();
    void OnStop();
    void OnPause();
    void OnStep();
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
    void OnViewAuditLog();

    // The state pane's "Playing..." text for a frame rate (0 or less: not
    // known) and a length in ms (0 or less: not known).
    static QString FormatStatusLine(float fFps, std::int32_t nLength);
    // The time pane's "hh:mm:ss/hh:mm:ss"; empty unless both times are above 0.
    static QString FormatTimeText(std::int32_t nTime, std::int32_t nDuration);

    float m_fRate = 1.0f;
    int m_bCaptions = 0;
    int m_bSoundOn = 1;
    int m_bStarted = 0;
    int m_bFullScreen = 0;
    int m_bControlsShown = 0;
    QString m_strTimeText;
    QString m_strStatusText;
    int m_bTimeShown = 0;

  protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    // What the engine's callbacks reach: the view and the load that the
    // engine's events belong to (0 while a load is being switched, whose
    // events are dropped). Lives as long as the view; the view switches the
    // callbacks off before it goes.
    struct PlayerLink {
        CQVVPlayerView* pView = nullptr;
        std::atomic<std::uint64_t> nLoad{0};
    };
    static void NotifyCallback(int nCode, void* pUser);
    static void EndCallback(void* pUser);

    void OnInitialUpdate();
    void CreateControls();
    void CreateShortcuts();
    void LoadVideo(const std::string& strPath);
    void PlayOrResume();
    void ReadAudioChannelBack(std::uint64_t nLoad, int nStatusWrites);
    void OnPlayerEvent(int nCode);
    void OnPlayerEnded();
    void OnStopPlayback();
    void OnToggleControls();
    void OnHScroll(QSlider* pSlider);
    // One row of the enable table: Play, Pause, Stop, Step, Rev, Snapshot,
    // CC, Mute, Rate; 'E' enables, 'D' disables, '-' leaves as is.
    void EnableControls(const char* strRow);
    void ReadCheckBoxes();
    void WriteCheckBoxes();
    void RefreshAudioLabels();
    void RefreshStatusLine();
    void RefreshTimeText();
    void LayOutControls();
    void ShowVideoArea(bool bShow);
    void SetRateText();
    int EngineState() const;
    CMainFrame* Frame() const;
    void SetStateText(const QString& strText);
    void SetTimeText(const QString& strText);

    std::unique_ptr<CVLCClient> m_pClient;
    PlayerLink m_link;
    // The current load; events tagged otherwise are from an earlier one.
    std::uint64_t m_nLoad = 0;
    std::uint64_t m_nLoadsMade = 0;
    // Counts the status-line writes, so a late "Playing" does not cover one.
    int m_nStatusWrites = 0;
    CQVVPlayerDoc* m_pDocument = nullptr;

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
};
