#pragma once

#include <QMainWindow>

#include <QRect>

#include <cstdint>
#include <map>
#include <memory>

class CAuditLog;
class CControlOutLook;
class CMFCRibbonBarQuiet;
class CNoCloseCaptionBar;
class COutlookBar;
class CPlayListTreeCtrl;
class CPlayListWnd;
class CQVVPlayerDoc;
class CQVVPlayerView;
class CSnapshotMailbox;
class CThumbnailListCtrl;
class SnapFileHandler;
class CVideoFile;
class QAction;
class QLabel;

// The single top-level window of an interactive run: the command bar, the
// caption bar with the audit log button, the player view, the status bar,
// and on the left the navigation bar with the "Videos" and "Snapshots"
// pages. Other windows reach the status texts, the navigation bar and the
// play list's current event, log and video through it.
class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the whole window for the document; the view is made here and
    // attached to the document.
    explicit CMainFrame(CQVVPlayerDoc* pDocument);
    ~CMainFrame() override;

    // Shows the navigation bar if it was hidden, hides it otherwise.
    void ToggleNavigationBar();
    bool IsNavigationShown() const { return m_bNavigationShown; }
    // Enabled: label "View Audit Log" and its tooltip; disabled: neither.
    void EnableAuditLogButton(bool bEnable);

    // The state (120) and time (121) panes of the status bar.
    void SetPaneText(int nPane, const QString& strText);
    QString PaneText(int nPane) const;

    // The command with this number (57601 open, 57665 exit, 59393 status
    // bar, 221 caption bar, 57664 about, 220 view audit log).
    QAction* CommandAction(int nId) const;

    CQVVPlayerDoc* GetActiveDocument() const { return m_pDocument; }
    CQVVPlayerView* GetActiveView() const { return m_pView; }
    CPlayListWnd& PlayListPage() const { return *m_playListPage; }
    CPlayListTreeCtrl& PlayListTree() const;
    CThumbnailListCtrl& SnapshotPage() const { return *m_snapshotPage; }
    COutlookBar& NavigationBar() const { return *m_navigationBar; }
    CNoCloseCaptionBar& CaptionBar() const { return *m_captionBar; }
    CMFCRibbonBarQuiet& RibbonBar() const { return *m_ribbonBar; }

    // The play list's current video, the current event's audit log and
    // whether that log was read whole (null and false when there is none).
    CVideoFile* GetCurrentVideo() const;
    const CAuditLog* GetCurrentLog() const;
    bool IsLogAvailable() const;

    // Number of snapshots begun in this run.
    int m_nSnapshotCount = 0;
    // Counts and starts a snapshot whose file the engine was asked to write
    // to strPath (of the recording strSourceName at media time nMediaTime
    // ms, full path strSourcePath); bEngineWrote tells whether the engine's
    // call succeeded. The worker's result comes back as WM_SNAPSHOT_READY or
    // WM_SNAPSHOT_FAILED.
    void BeginSnapshot(const QString& strPath, const QString& strSourceName = {},
                       std::int64_t nMediaTime = -1, bool bEngineWrote = true, const QString& strSourcePath = {});

    // Full screen for the view: the window covers the screen on top and
    // shows only the view; back, it takes its place, size and bars again.
    void ShowViewFullScreen(bool bFullScreen);

  signals:
    // The window was closed (Exit, its close button, or a termination
    // signal): the run ends.
    void Closed();

  protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    // No menu of panes to show or hide.
    QMenu* createPopupMenu() override { return nullptr; }

  private:
    QAction* AddCommand(int nId, const QString& strText);
    void ApplyApplicationLook(unsigned nId);
    void BuildRibbon();
    void BuildStatusBar();
    void CreateNavigationBar();
    void BuildCaptionBar();
    void OnViewCaptionBar();

    CQVVPlayerDoc* m_pDocument;
    CMFCRibbonBarQuiet* m_ribbonBar = nullptr;
    QLabel* m_pStatePane = nullptr;
    QLabel* m_pTimePane = nullptr;
    COutlookBar* m_navigationBar = nullptr;
    CPlayListWnd* m_playListPage = nullptr;
    CThumbnailListCtrl* m_snapshotPage = nullptr;
    CNoCloseCaptionBar* m_captionBar = nullptr;
    CQVVPlayerView* m_pView = nullptr;
    std::map<int, QAction*> m_arrCommands;
    bool m_bNavigationShown = false;
    bool m_bSizedNavigation = false;
    std::shared_ptr<CSnapshotMailbox> m_pSnapshotMailbox;
    // The one worker that waits for every snapshot's file.
    std::unique_ptr<SnapFileHandler> m_pSnapshotWorker;
    // What full screen hid and where the window was.
    struct SavedPlace {
        bool bActive = false;
        QRect rcNormal;
        Qt::WindowStates states;
        bool bRibbon = false, bStatusBar = false, bCaptionBar = false;
    } m_savedPlace;
};
