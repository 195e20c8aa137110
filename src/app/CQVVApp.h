#pragma once

#include "app/CommandLine.h"
#include "cameras/CCameraGridView.h"
#include "common/CLatestTask.h"
#include "library/CPackage.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CAuditLog;
class CClipExportControl;
class CRedactionControl;
class CDisclosuresPage;
class CIntegrityTreeMarks;
class CCameraGridView;
class CMainFrame;
class CMarkerDesk;
class CRedactDesk;
class CPackageIntegrity;
class CQVVPlayerDoc;
class CQVVPlayerView;
struct CSnapshotRequest;
class CThumbnailListCtrl;
class CUnlistedFilesDlg;
struct CPlayItem;
class CSingleInstance;
class CSplashScreenEx;
class QSocketNotifier;

// The application object of an interactive run: decides at start-up what
// the run is, owns the recording library and its base folder for the whole
// run, holds the two process-wide flags, makes the single document, frame,
// play list, view and Snapshots page and connects them (CreateMainFrame, the
// one place where the windows are wired), and cleans up at exit.
class CQVVApp : public QObject {
    Q_OBJECT

  public:
    CQVVApp();
    ~CQVVApp() override;
    CQVVApp(const CQVVApp&) = delete;
    CQVVApp& operator=(const CQVVApp&) = delete;

    // The start-up of a run whose command line is not a registration or a
    // transcoding run (main() handles those before any window system is
    // touched). arrArguments are the arguments after the program name.
    // True only when the main window was created and shown; otherwise
    // ExitCode() tells the status the run ends with.
    bool InitInstance(const CommandLine& line, const std::vector<std::string>& arrArguments);
    // The exit procedure; runs at the end of every run.
    int ExitInstance();
    int ExitCode() const { return m_nExitCode; }
    // The main window was closed: the run is over, even if its main loop
    // has not started yet.
    bool IsMainFrameClosed() const { return m_bMainFrameClosed; }

    // Reads the package's folder into its library anew.
    void LoadVideoLibrary();
    // Deletes every event and empties the library. Every window reference
    // into the library is cleared first, so nothing points into freed events.
    void ClearVideoLibrary();
    // The package becomes the one in strFolder, its library read.
    void OpenPackageFolder(const std::string& strFolder);

    // Makes the document, the view, the play list and the Snapshots page,
    // the main frame around them, connects them all, starts the play list's
    // fill and the document fresh. The frame is not shown. The extra engine
    // arguments are a seam for tests.
    CMainFrame* CreateMainFrame(std::vector<std::string> arrEngineArguments = {});

    // The about box (command 57664).
    void OnAppAbout();

    // The main frame once it exists (null during the splash phase and after
    // it was destroyed); the document of the run.
    CMainFrame* GetMainFrame() const;
    CQVVPlayerDoc* GetDocument() const { return m_pDocument.get(); }
    // The reviewer's markers of the window (null before it is made).
    CMarkerDesk* GetMarkers() const { return m_pMarkers; }

    // The close command: from now on the engine passes no notifications on.
    void SetClosing() { m_bClosing = true; }

    // The open package: its folder, its library and the files it does not
    // list. Setting the folder empties the library until the next load.
    const CPackage& Package() const { return m_package; }
    const std::string& BaseFolder() const { return m_package.Folder(); }
    void SetBaseFolder(const std::string& strFolder);
    const VideoLibrary& Library() const { return m_package.Library(); }
    const UnlistedFiles& Unlisted() const { return m_package.Unlisted(); }
    // The look the main window was made with.
    unsigned AppLook() const { return m_nAppLook; }

  private:
    // The windows refer into its library: they are deleted before it.
    CPackage m_package;
    bool m_bDebug = false;
    // Written on the UI thread, read on the engine's event thread.
    std::atomic<bool> m_bClosing{false};
    unsigned m_nAppLook = 0;
    const bool m_bHiColorIcons = true;

    // CreateMainFrame in two steps: the windows, wired, while the library
    // may still be read; then, once it is, the play list's fill.
    CMainFrame* CreateWindows(std::vector<std::string> arrEngineArguments = {});
    // The switchboard: one function for each window whose signals are
    // connected, and the program's answers to them.
    void ConnectTree();
    void ConnectDocument();
    void ConnectView();
    void ConnectGrid();
    void ConnectSnapshotPage();
    void ShowSnapshotSaved(const QString& strPath);
    void ConnectFrame();
    // The evidence files' hashes: the tree's marks, the snapshots' hashes.
    void ConnectIntegrity();
    // In and Out, the band and Ctrl+E's clip: one video's frames or the
    // cameras' moments.
    void ConnectClips();
    // The redacted copy: its command, the sound ranges set from In and Out
    // and their strip on the slider.
    void ConnectRedaction();
    // The reviewer's markers: the Markers page, the view's marks, the
    // review of the package opened.
    void ConnectMarkers();
    // Redact mode and the Redactions page: the regions of the recording on
    // screen, kept beside the package's review.
    void ConnectRedactions();
    // Ctrl+Shift+C: the frame on screen as lines for the clipboard.
    void CopyFrameLines();
    void ShowStateText(const QString& strText);
    // Says strText in the state pane for nMs, then what it said before.
    void ShowStateTextFor(const QString& strText, int nMs);
    void EndPassingStateText(quint64 nHold);
    void ShowTimeText(const QString& strText);
    void OnCurrentEventChanged(const CAuditLog* pLog, bool bAvailable);
    // A package chosen by itself: what is on screen, its title and its
    // marks go, then ReplacePackage.
    void OnPackageFolderChosen(const std::string& strFolder);
    // The package is replaced as a whole; the Markers and Disclosures
    // pages let go of the old one at once and take the new one once the
    // tree holds its library.
    void ReplacePackage(const std::string& strFolder);
    // Opens the package a video outside the open one lies in; false when it
    // lies in the open one or in none.
    bool OpenPackageOf(const std::string& strVideo);
    // The tree holds the library: the package is handed to its marks, the
    // Disclosures page and the review; the row of what plays is selected.
    void OnPlayListFilled();
    void OpenCurrentVideo();
    void PlayItem(const CPlayItem& item);
    // A snapshot asked for by the view or the grid goes to the Snapshots page.
    void BeginSnapshot(CSnapshotRequest request);
    void ToggleAllCameras();
    void ShowCameras(quint64 nCommand, const QString& strEvent,
                     std::vector<CCameraGridView::Camera> arrCameras);
    void ShowAuditLog();
    void FillPlayList();
    // After a scan: the state pane says how many files of the package the
    // list does not show, and "Files Not in the List" lists them.
    void ShowUnlistedFiles();
    void OpenUnlistedFiles();
    // The open package and the played video's folder, as they are now: no
    // output of the windows may go there.
    QStringList EvidenceFolders() const;
    bool CheckPluginsFolder(const std::string& strProgramFolder);
    void ReadPackageArgument(const CommandLine& line);
    // The absolute path a start was asked to open (a package marker, a
    // folder or a video); empty when none.
    static std::string RequestedPath(const CommandLine& line);
    // A later start of this user: come to the front, and open what it hands
    // over (a package after asking, a video at once).
    void OnLaterStart(const QString& strPath);
    void ShowSplashText(const char* strText);
    void ReportReadyWhenFilled();
    void WatchTerminationSignals();
    void OnTerminationSignal();

    std::unique_ptr<CQVVPlayerDoc> m_pDocument;
    QPointer<CMainFrame> m_pMainFrame;
    // The frame's children, once made.
    QPointer<CQVVPlayerView> m_pView;
    QPointer<CCameraGridView> m_pGrid;
    CThumbnailListCtrl* m_pSnapshots = nullptr;
    CPackageIntegrity* m_pIntegrity = nullptr;
    CClipExportControl* m_pClips = nullptr;
    CRedactionControl* m_pRedaction = nullptr;
    CMarkerDesk* m_pMarkers = nullptr;
    CRedactDesk* m_pRedact = nullptr;
    CIntegrityTreeMarks* m_pTreeMarks = nullptr;
    CDisclosuresPage* m_pDisclosures = nullptr;
    QPointer<CUnlistedFilesDlg> m_pUnlistedDlg;
    std::unique_ptr<CSplashScreenEx> m_pSplash;
    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<QSocketNotifier> m_pSignalNotifier;
    // A media file named on the command line, played once the window shows.
    std::string m_strStartMedia;
    // A video played while the tree filled: its markers follow it once the
    // package's review is open.
    std::string m_strFollowAfterFill;
    int m_nExitCode = 0;
    bool m_bMainFrameClosed = false;
    // "Play All Cameras" reads the cameras' files here, off the UI thread;
    // the count of its commands drops an answer no longer wanted.
    CLatestTask m_cameraReads;
    quint64 m_nCameraCommand = 0;
    // A passing state text is shown: what the pane says after it, and the
    // count of passing texts (a later one outlives the earlier's timer).
    bool m_bStateHeld = false;
    QString m_strStateAfter;
    quint64 m_nStateHold = 0;
    static constexpr int kPassingStateMs = 3000;
};
