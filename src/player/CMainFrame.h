#pragma once

#include <QMainWindow>

#include <QRect>

#include <map>

class CAuditLog;
class CClockPane;
class CControlOutLook;
class CMFCRibbonBarQuiet;
class CNoCloseCaptionBar;
class COutlookBar;
class CPlayListTreeCtrl;
class CPlayListWnd;
class CQVVPlayerView;
class CThumbnailListCtrl;
class CVideoFile;
class QAction;
class QLabel;

// The single top-level window of an interactive run: the command bar, the
// caption bar with the audit log button, the player view, the status bar,
// and on the left the navigation bar with the "Videos" and "Snapshots"
// pages. It lays out the windows it is given and owns them from then on; it
// calls into none of them. Its commands are QActions (CommandAction) that
// whoever made the frame connects.
class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the whole window around the view and the two pages, which it
    // takes over as children.
    CMainFrame(CQVVPlayerView* pView, CPlayListWnd* pPlayListPage, CThumbnailListCtrl* pSnapshotPage);
    ~CMainFrame() override;

    // The third page of the navigation bar, "Markers", which the frame takes
    // over as a child.
    void AddMarkersPage(QWidget* pPage);
    void AddDisclosuresPage(QWidget* pPage);
    // Another page of the navigation bar, named strName, titled strTitle.
    void AddPage(QWidget* pPage, const QString& strName, const QString& strTitle);

    // Shows the navigation bar if it was hidden, hides it otherwise.
    void ToggleNavigationBar();
    bool IsNavigationShown() const { return m_bNavigationShown; }
    // Enabled: label "View Audit Log" and its tooltip; disabled: neither.
    void EnableAuditLogButton(bool bEnable);
    // "Play All Cameras": enabled while the current event has two or more
    // camera folders.
    void EnablePlayAllCamerasButton(bool bEnable);

    // The state (120) and time (121) panes of the status bar.
    void SetPaneText(int nPane, const QString& strText);
    QString PaneText(int nPane) const;
    // The clock pane beside the time pane: the clock time of the frame on
    // screen.
    CClockPane& ClockPane() const { return *m_pClockPane; }
    // The title: the document's title and the program's name.
    void ShowDocumentTitle(const QString& strTitle);

    // The command with this number (57601 open, 57665 exit, 59393 status
    // bar, 221 caption bar, 57664 about, 220 view audit log, 32785 full
    // screen, 32791 copy the clock pane's line).
    QAction* CommandAction(int nId) const;

    // The application look the frame was built with (the stored setting).
    unsigned AppLook() const { return m_nAppLook; }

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

    // Full screen for the view: the window covers the screen on top and
    // shows only the view; back, it takes its place, size and bars again.
    void ShowViewFullScreen(bool bFullScreen);

  signals:
    // The window is about to close: from now on nothing is to be shown.
    void Closing();
    // The window was closed (Exit, its close button, or a termination
    // signal): the run ends.
    void Closed();
    // One local file or folder was dropped on the window.
    void PathDropped(const QString& strPath);
    // "Export Clip..." (Ctrl+E) was chosen.
    void ExportClipWanted();

  protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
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

    unsigned m_nAppLook = 0;
    CMFCRibbonBarQuiet* m_ribbonBar = nullptr;
    QLabel* m_pStatePane = nullptr;
    QLabel* m_pTimePane = nullptr;
    CClockPane* m_pClockPane = nullptr;
    COutlookBar* m_navigationBar = nullptr;
    CPlayListWnd* m_playListPage = nullptr;
    CThumbnailListCtrl* m_snapshotPage = nullptr;
    CNoCloseCaptionBar* m_captionBar = nullptr;
    CQVVPlayerView* m_pView = nullptr;
    std::map<int, QAction*> m_arrCommands;
    bool m_bNavigationShown = false;
    bool m_bSizedNavigation = false;
    // What full screen hid and where the window was.
    struct SavedPlace {
        bool bActive = false;
        QRect rcNormal;
        Qt::WindowStates states;
        bool bRibbon = false, bStatusBar = false, bCaptionBar = false;
    } m_savedPlace;
};
