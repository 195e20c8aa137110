#include "app/CQVVApp.h"

#include "app/CAboutDlg.h"
#include "app/CQVVPlayerDoc.h"
#include "app/CSingleInstance.h"
#include "app/CSplashScreenEx.h"
#include "app/CTerminationDeadline.h"
#include "auditdlg/CAuditLogDlg.h"
#include "common/SettingsKeys.h"
#include "engine/DebugOutput.h"
#include "engine/EngineEnvironment.h"
#include "engine/StartupTimeline.h"
#include "engine/VLCClient.h"
#include "gui/AppMessages.h"
#include "gui/EvidenceFolders.h"
#include "player/CCameraGridView.h"
#include "player/CClockPane.h"
#include "player/CMainFrame.h"
#include "player/CPackageIntegrity.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CPlayListWnd.h"
#include "player/CQVVPlayerView.h"
#include "player/IntegrityWiring.h"
#include "res/resource.h"
#include "snapshots/CSnapshotFrameFacts.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapshotFolder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

const char* const kInstanceKey = "QVVBASICPLAYER-FEB4B03E-75E1-4b02-A542-F5D251A6D28F";
const QString kApplicationTitle = QStringLiteral("Quorvin Video Player");
constexpr int kExitFailure = 1;

// Ending the program from outside (log-out, kill, Ctrl+C) closes the main
// window as Exit does. The handler only notes the request and wakes the UI
// thread through a pipe.
int g_arrSignalPipe[2] = {-1, -1};
volatile sig_atomic_t g_bTerminationRequested = 0;

void OnTerminationSignalCaught(int)
{
    g_bTerminationRequested = 1;
    // The run ends in order within its grace time, or is ended.
    CTerminationDeadline::Arm();
    if (g_arrSignalPipe[1] >= 0) {
        const char c = 1;
        ssize_t nIgnored = ::write(g_arrSignalPipe[1], &c, 1);
        (void)nIgnored;
    }
}

bool IsExistingPath(const std::string& strPath, std::filesystem::file_type type)
{
    std::error_code error;
    return std::filesystem::status(strPath, error).type() == type;
}

} // namespace

CMainFrame* CQVVApp::GetMainFrame() const
{
    return m_pMainFrame.data();
}

CQVVApp::CQVVApp() = default;

QStringList CQVVApp::EvidenceFolders() const
{
    // The package's first, even when there is none (empty): the messages
    // that refuse an output name the folder for what it is.
    QStringList arrFolders{QString::fromStdString(m_strBaseFolder)};
    if (m_pDocument != nullptr && !m_pDocument->GetVideoPath().empty())
        arrFolders << QString::fromStdString(
            std::filesystem::path(m_pDocument->GetVideoPath()).parent_path().string());
    return arrFolders;
}

CQVVApp::~CQVVApp()
{
    delete m_pMainFrame.data();
    ::ClearVideoLibrary(m_arrFolders);
}

bool CQVVApp::InitInstance(const CommandLine& line, const std::vector<std::string>& /*arrArguments*/)
{
    const std::string strProgramFolder = ProgramFolder();
    m_strBaseFolder = strProgramFolder;
    if (!CheckPluginsFolder(strProgramFolder)) {
        m_nExitCode = kExitFailure;
        return false;
    }
    ReadPackageArgument(line);
    m_bDebug = line.bDebug;

    m_pInstance = std::make_unique<CSingleInstance>(QString::fromLatin1(kInstanceKey));
    if (!m_pInstance->Claim(QString::fromStdString(RequestedPath(line)))) {
        // The running instance opens what this start was asked to; this one
        // ends well only when that one took the request.
        if (m_pInstance->WasAnswered()) {
            m_nExitCode = 0;
        } else {
            std::fputs("qvvplayer: another instance of the player runs but did not answer\n", stderr);
            m_nExitCode = kExitFailure;
        }
        return false;
    }
    WatchTerminationSignals();
    // Snapshot folders left behind by runs of this user that crashed: only
    // the single interactive instance may take them away.
    RemoveStaleSnapshotFolders();

    m_pSplash = std::make_unique<CSplashScreenEx>();
    m_pSplash->SetText(QStringLiteral("Loading Video Information.."));
    {
        // The scan runs while the splash fades in and the windows and the
        // engine are made, and the play list fills during the rest of the
        // fade-in: the fade is a fixed half second that would otherwise only
        // delay them. No window refers to the library until the join, and
        // nothing else touches it meanwhile.
        std::jthread scan([this] {
            ::LoadVideoLibrary(m_strBaseFolder, m_arrFolders);
            NoteStartupStep("library scanned");
        });
        m_pSplash->ShowSplash();
        ShowSplashText("Initializing application..");
        ShowSplashText("Loading video plugins..");
        if (CreateWindows() == nullptr) {
            m_nExitCode = kExitFailure;
            return false;
        }
    }
    FillPlayList();
    NoteStartupStep("main window made");
    ShowSplashText("Load complete..");
    m_pSplash->FinishFadeIn();
    NoteStartupStep("splash faded in");
    if (g_bTerminationRequested) {
        m_pSplash->HideSplash();
        m_nExitCode = 0;
        return false;
    }
    // Without a window manager nobody maximises the window: it is given the
    // screen's free area first, which a window manager then keeps.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        m_pMainFrame->setGeometry(pScreen->availableGeometry());
    // Closing the main window ends the run. It can close before the main
    // loop runs (a termination signal handled while the splash fades out),
    // when asking the loop to quit would be lost: main() asks first.
    connect(m_pMainFrame.data(), &CMainFrame::Closed, this, [this] {
        m_bMainFrameClosed = true;
        QCoreApplication::quit();
    });
    m_pMainFrame->showMaximized();
    NoteStartupStep("main window shown");
    // From now on a later start brings this window to the front and hands
    // over what it was asked to open; those that came during the start are
    // taken now.
    m_pInstance->SetRequestHandler([this](const QString& strPath) { OnLaterStart(strPath); });
    // The file named on the command line is opened before the splash fades
    // out: the engine starts it behind the fading splash instead of after it.
    if (!m_strStartMedia.empty())
        m_pDocument->OpenChosenPath(m_strStartMedia);
    m_pSplash->HideSplash();
    m_pSplash.reset();
    NoteStartupStep("splash faded out");
    ReportReadyWhenFilled();
    return true;
}

CMainFrame* CQVVApp::CreateMainFrame(std::vector<std::string> arrEngineArguments)
{
    if (CreateWindows(std::move(arrEngineArguments)) == nullptr)
        return nullptr;
    FillPlayList();
    return m_pMainFrame.data();
}

CMainFrame* CQVVApp::CreateWindows(std::vector<std::string> arrEngineArguments)
{
    // The windows of the run. None of them knows another: they are
    // connected here, and only here.
    m_pDocument = std::make_unique<CQVVPlayerDoc>();
    const std::vector<std::string> arrGridEngineArguments = arrEngineArguments;
    auto* pView = new CQVVPlayerView(nullptr, std::move(arrEngineArguments), m_bDebug, &m_bClosing);
    // The cameras side by side stand in the view's video area when shown;
    // the view owns them as a child, and knows them as an area only.
    auto* pGrid = new CCameraGridView(pView, arrGridEngineArguments, m_bDebug, &m_bClosing);
    pGrid->setObjectName(QStringLiteral("CameraGrid"));
    pGrid->hide();
    auto* pPlayList = new CPlayListWnd;
    auto* pSnapshots = new CThumbnailListCtrl;
    m_pMainFrame = new CMainFrame(pView, pPlayList, pSnapshots);
    m_pMainFrame->setObjectName(QStringLiteral("MainFrame"));
    m_nAppLook = m_pMainFrame->AppLook();

    CMainFrame& frame = *m_pMainFrame;
    CQVVPlayerDoc& document = *m_pDocument;
    CPlayListTreeCtrl& tree = pPlayList->Tree();
    CQVVPlayerView& view = *pView;
    CCameraGridView& grid = *pGrid;
    const auto statePane = [&frame](const QString& strText) {
        frame.SetPaneText(ID_STATUSBAR_PANE_STATE, strText);
        // For the benchmarks and the tests of the whole program: what the
        // state pane says, on one line whatever a file name holds.
        static const bool bReport = std::getenv("QVV_REPORT_READY") != nullptr;
        if (bReport) {
            QString strLine = strText;
            for (QChar& c : strLine)
                if (c.category() == QChar::Other_Control)
                    c = QLatin1Char('?');
            NoteStartupStep("state: " + strLine.toStdString());
        }
    };
    const auto timePane = [&frame](const QString& strText) {
        frame.SetPaneText(ID_STATUSBAR_PANE_TIME, strText);
    };
    document.SetDialogOwner(&frame);

    // The play list: a double click plays a video; the current event's log
    // decides the audit log button.
    connect(&tree, &CPlayListTreeCtrl::VideoActivated, &document, &CQVVPlayerDoc::OpenVideo);
    connect(&tree, &CPlayListTreeCtrl::CurrentEventChanged, &frame,
            [&frame](const CAuditLog*, bool bAvailable) { frame.EnableAuditLogButton(bAvailable); });
    connect(&tree, &CPlayListTreeCtrl::CurrentEventChanged, &frame, [&frame, &tree](const CAuditLog*, bool) {
        frame.EnablePlayAllCamerasButton(tree.CurrentEvent() != nullptr &&
                                         tree.CurrentEvent()->m_arrDirectories.GetSize() >= 2);
    });

    // The document: the view plays what it chose, the frame shows its title
    // and fresh panes, and another package replaces the library.
    // One video to play ends the cameras side by side first.
    connect(&document, &CQVVPlayerDoc::LoadRequested, &grid, [&view, &grid] {
        if (view.IsGridShown()) {
            grid.CloseCameras();
            view.SetGridArea(nullptr);
        }
    });
    connect(&document, &CQVVPlayerDoc::LoadRequested, &view, &CQVVPlayerView::OnUpdate);
    connect(&document, &CQVVPlayerDoc::TitleChanged, &frame, &CMainFrame::ShowDocumentTitle);
    connect(&document, &CQVVPlayerDoc::StateTextChanged, &frame, statePane);
    connect(&document, &CQVVPlayerDoc::TimeTextChanged, &frame, timePane);
    connect(&frame, &CMainFrame::PathDropped, &document,
            [&document](const QString& strPath) { document.OpenDroppedPath(strPath.toStdString()); });
    connect(&document, &CQVVPlayerDoc::PackageFolderChosen, &frame,
            [this, &frame](const std::string& strFolder) {
                OpenPackageFolder(strFolder);
                QCoreApplication::postEvent(&frame, new CAppEvent(WM_REFRESH_LIBRARY));
            });

    // The view: its texts go to the status bar, full screen and the left
    // pane to the frame, Play with nothing loaded opens the current video,
    // and its snapshots to the Snapshots page.
    connect(&view, &CQVVPlayerView::StateTextChanged, &frame, statePane);
    connect(&view, &CQVVPlayerView::TimeTextChanged, &frame, timePane);
    connect(&view, &CQVVPlayerView::FullScreenWanted, &frame, &CMainFrame::ShowViewFullScreen);
    connect(&view, &CQVVPlayerView::NavigationToggleWanted, &frame, &CMainFrame::ToggleNavigationBar);
    connect(&view, &CQVVPlayerView::PlayWanted, &tree,
            [&document, &tree] { document.OpenVideo(tree.CurrentVideo()); });
    connect(&view, &CQVVPlayerView::Stopped, &document, [&document] { document.SetTitleFromPath({}); });
    connect(&view, &CQVVPlayerView::SnapshotTaken, pSnapshots, &CThumbnailListCtrl::BeginSnapshot);

    // The cameras side by side: "Play All Cameras" shows the current event's
    // cameras in the view's area and again goes back to one video; the
    // view's transport drives them, their texts go to the status bar and
    // their snapshots to the Snapshots page.
    // The cameras' files (their lengths and clock starts) are read on a
    // thread of their own: thousands of numbered files take long to read.
    connect(
        frame.CommandAction(ID_PLAY_ALL_CAMERAS), &QAction::triggered, &grid, [this, &view, &grid, &tree] {
            const quint64 nCommand = ++m_nCameraCommand;
            if (view.IsGridShown()) {
                grid.CloseCameras();
                view.SetGridArea(nullptr);
                return;
            }
            const ParentFolder* pEvent = tree.CurrentEvent();
            if (pEvent == nullptr || pEvent->m_arrDirectories.GetSize() < 2)
                return;
            view.SetGridArea(&grid, &grid);
            // The answer goes to the application, which outlives the reading
            // thread; the windows may be gone by then.
            m_cameraReads.Run([this, pView = QPointer<CQVVPlayerView>(&view),
                               pGrid = QPointer<CCameraGridView>(&grid), nCommand,
                               strEvent = QString::fromStdString(pEvent->m_strName),
                               arrFolders = CCameraGridView::FoldersOf(*pEvent)] {
                std::vector<CCameraGridView::Camera> arrCameras = CCameraGridView::CamerasOf(arrFolders);
                QMetaObject::invokeMethod(
                    this,
                    [this, pView, pGrid, nCommand, strEvent, arrCameras = std::move(arrCameras)]() mutable {
                        if (pView && pGrid && nCommand == m_nCameraCommand && pView->IsGridShown())
                            pGrid->ShowCameras(strEvent, std::move(arrCameras));
                    },
                    Qt::QueuedConnection);
            });
        });
    connect(&grid, &CCameraGridView::StateTextChanged, &frame, statePane);
    connect(&grid, &CCameraGridView::TimeTextChanged, &frame, timePane);
    connect(&grid, &CCameraGridView::PlayingChanged, &view, &CQVVPlayerView::ShowGridPlaying);
    connect(&grid, &CCameraGridView::PositionChanged, &view, &CQVVPlayerView::ShowGridPosition);
    connect(&grid, &CCameraGridView::SnapshotTaken, pSnapshots, &CThumbnailListCtrl::BeginSnapshot);

    // The clock pane: the recording's start when a video loads, the clock
    // time of each frame shown, Ctrl+Shift+C, and the frame and clock time
    // each snapshot records (the clock time of the snapshot's own media time).
    CClockPane& clockPane = frame.ClockPane();
    connect(&document, &CQVVPlayerDoc::LoadRequested, &clockPane, [&clockPane](const CPlayItem& item) {
        clockPane.LoadRecording(QString::fromStdString(item.strPath));
    });
    connect(&view, &CQVVPlayerView::Stopped, &clockPane, &CClockPane::Clear);
    // Its tooltip names the timeline check's findings, or says "no gaps".
    connect(&view, &CQVVPlayerView::TimelineChecked, &clockPane, &CClockPane::SetTimeline);
    // Go to a frame also takes the clock time of the video loaded.
    view.SetClockTimeReader([&clockPane](const QString& strText) -> std::optional<std::int64_t> {
        if (const std::optional<qint64> nMs = clockPane.MediaTimeOfClockText(strText))
            return static_cast<std::int64_t>(*nMs);
        return std::nullopt;
    });
    // The frame on screen, with its own media time and number.
    connect(&view, &CQVVPlayerView::FrameShown, &clockPane, &CClockPane::OnFrameShown);
    // The cameras side by side show their clock times in their labels.
    connect(frame.CommandAction(ID_PLAY_ALL_CAMERAS), &QAction::triggered, &clockPane, &CClockPane::Clear);
    connect(frame.CommandAction(ID_COPY_FRAME_LINE), &QAction::triggered, &clockPane,
            &CClockPane::CopyToClipboard);
    auto* pFrameFacts = new CSnapshotFrameFacts(*pSnapshots);
    connect(&view, &CQVVPlayerView::SnapshotTaken, pFrameFacts,
            [pFrameFacts, &clockPane](const QString& strPath, const QString&, qint64 nMediaTime) {
                pFrameFacts->Note(strPath, clockPane.FrameText(), clockPane.ClockTextAt(nMediaTime));
            });

    // The evidence files' hashes: marks on the tree, the source video's hash
    // in snapshots, the event's files in a printed audit report. No output
    // goes into the package or the played video's folder.
    CPackageIntegrity* pIntegrity = AttachIntegrity(frame, [this] { return m_strBaseFolder; });
    pSnapshots->SetEvidenceFolders([this] { return EvidenceFolders(); });
    const auto prepareAuditLog = [this, pIntegrity](CAuditLogDlg& dialog) {
        dialog.SetEvidenceFolders(EvidenceFolders());
        dialog.SetEventFiles([pIntegrity] { return pIntegrity->CurrentEventFilesNow(); });
    };

    // The frame's commands.
    connect(frame.CommandAction(ID_FILE_OPEN), &QAction::triggered, &document, &CQVVPlayerDoc::OnFileOpen);
    connect(frame.CommandAction(ID_APP_ABOUT), &QAction::triggered, this, &CQVVApp::OnAppAbout);
    connect(frame.CommandAction(ID_FULL_SCREEN), &QAction::triggered, &view, &CQVVPlayerView::OnFullScreen);
    // The audit log pauses what plays while it is read, one video or the
    // cameras side by side, and lets it go on afterwards.
    connect(frame.CommandAction(ID_VIEW_AUDIT_LOG), &QAction::triggered, &view,
            [&view, &tree, &grid, prepareAuditLog] {
                const bool bGridPlayed = view.IsGridShown() && grid.IsPlaying();
                if (bGridPlayed)
                    grid.Pause();
                view.OnViewAuditLog(tree.IsLogAvailable() ? tree.CurrentLog() : nullptr, prepareAuditLog);
                if (bGridPlayed && view.IsGridShown())
                    grid.Play();
            });
    connect(&frame, &CMainFrame::Closing, this, &CQVVApp::SetClosing);

    if (!document.OnNewDocument()) {
        delete m_pMainFrame.data();
        return nullptr;
    }
    return m_pMainFrame.data();
}

void CQVVApp::FillPlayList()
{
    // The first fill runs on a worker thread while the window comes up.
    CPlayListTreeCtrl& tree = m_pMainFrame->PlayListTree();
    tree.SetLibrary(&m_arrFolders);
    tree.PopulateInBackground();
}

void CQVVApp::ReportReadyWhenFilled()
{
    // For the start-up benchmark: one line on standard error once the window
    // is shown and the play list holds the whole library.
    if (std::getenv("QVV_REPORT_READY") == nullptr)
        return;
    auto report = [] {
        NoteStartupStep("ready");
        WriteDebugOutput("qvvplayer: ready\n");
    };
    CPlayListTreeCtrl& tree = m_pMainFrame->PlayListTree();
    if (!tree.IsFilling())
        report();
    else
        connect(&tree, &CPlayListTreeCtrl::FillFinished, this, report, Qt::SingleShotConnection);
}

int CQVVApp::ExitInstance()
{
    // For the playback benchmark: the engine's notifications and the events
    // posted for them over the run, and the video area's size, which the
    // reference player is given too.
    if (m_pMainFrame && std::getenv("QVV_REPORT_READY") != nullptr) {
        const CQVVPlayerView& view = *m_pMainFrame->GetActiveView();
        const QSize area = view.GetDlgItem(IDC_VIDEO_AREA)->size();
        WriteDebugOutput("qvvplayer: engine notifications " +
                         std::to_string(view.Playback().EngineNotifications()) + ", posted events " +
                         std::to_string(view.Playback().PostedEngineEvents()) + "\n");
        WriteDebugOutput("qvvplayer: video area " + std::to_string(area.width()) + "x" +
                         std::to_string(area.height()) + "\n");
    }
    // The windows go first: they refer into the library.
    delete m_pMainFrame.data();
    m_pSplash.reset();
    ClearVideoLibrary();

    // Every run starts with the default layout.
    QSettings settings;
    settings.beginGroup(SettingsKeys::kWorkspaceGroup);
    for (const QString& strGroup : settings.childGroups())
        settings.remove(strGroup);
    settings.endGroup();
    settings.sync();
    return m_nExitCode;
}

bool CQVVApp::CheckPluginsFolder(const std::string& strProgramFolder)
{
    if (IsExistingPath(strProgramFolder + "/plugins", std::filesystem::file_type::directory))
        return true;
    QMessageBox box(QMessageBox::Critical, kApplicationTitle,
                    QStringLiteral("The '%1/plugins' directory was not found.\n\nThe Quorvin Video Player "
                                   "cannot continue without this directory and will now exit.")
                        .arg(QString::fromStdString(strProgramFolder)),
                    QMessageBox::Ok);
    box.exec();
    return false;
}

std::string CQVVApp::RequestedPath(const CommandLine& line)
{
    std::string strPath;
    if (line.bPackageArgument)
        strPath = line.strPackagePath;
    else if (line.arrOperands.size() == 1)
        strPath = line.arrOperands.front();
    if (strPath.empty())
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(strPath, error);
    return error ? std::string() : absolute.lexically_normal().string();
}

void CQVVApp::OnLaterStart(const QString& strPath)
{
    if (!m_pMainFrame || !m_pDocument)
        return;
    if (m_pMainFrame->isMinimized())
        m_pMainFrame->setWindowState(m_pMainFrame->windowState() & ~Qt::WindowMinimized);
    m_pMainFrame->show();
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
    if (strPath.isEmpty())
        return;
    const std::string strOpen = strPath.toStdString();
    std::error_code error;
    const bool bFolder = std::filesystem::is_directory(strOpen, error);
    const bool bPackage = bFolder || std::filesystem::path(strOpen).extension() == ".qvplayer";
    if (bPackage) {
        // The package already open: coming to the front is all it asks.
        const std::filesystem::path folder =
            bFolder ? std::filesystem::path(strOpen) : std::filesystem::path(strOpen).parent_path();
        if (std::filesystem::equivalent(folder, m_strBaseFolder, error))
            return;
    }
    if (!bPackage) {
        // A video plays at once, as it would have in a start of its own.
        m_pDocument->OpenChosenPath(strOpen);
        return;
    }
    // Another package replaces the library the reviewer is working in:
    // asked first.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Open Package"),
                         QStringLiteral("Open %1?").arg(strPath), QMessageBox::Yes | QMessageBox::No,
                         m_pMainFrame.data());
    question.setTextFormat(Qt::PlainText);
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() == QMessageBox::Yes && m_pDocument)
        m_pDocument->OpenDroppedPath(strOpen);
}

void CQVVApp::ReadPackageArgument(const CommandLine& line)
{
    if (line.bPackageArgument) {
        // Only the marker's location matters; its content is never read.
        std::error_code error;
        if (std::filesystem::exists(line.strPackagePath, error)) {
            const std::filesystem::path absolute = std::filesystem::absolute(line.strPackagePath, error);
            m_strBaseFolder = absolute.parent_path().string() + "/";
        } else {
            m_strBaseFolder.clear();
        }
        return;
    }
    if (line.arrOperands.size() != 1)
        return;
    // One folder: that folder is the package. One media file: the program's
    // own package, and the file is played once the window is up.
    const std::string& strOperand = line.arrOperands.front();
    if (IsExistingPath(strOperand, std::filesystem::file_type::directory))
        m_strBaseFolder = strOperand;
    else if (IsExistingPath(strOperand, std::filesystem::file_type::regular))
        m_strStartMedia = strOperand;
}

void CQVVApp::ShowSplashText(const char* strText)
{
    if (m_pSplash)
        m_pSplash->SetText(QString::fromLatin1(strText));
}

void CQVVApp::WatchTerminationSignals()
{
    if (g_arrSignalPipe[0] < 0 && ::pipe2(g_arrSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_pSignalNotifier = std::make_unique<QSocketNotifier>(g_arrSignalPipe[0], QSocketNotifier::Read);
    connect(m_pSignalNotifier.get(), &QSocketNotifier::activated, this, &CQVVApp::OnTerminationSignal);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignalCaught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int nSignal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(nSignal, &action, nullptr);
}

void CQVVApp::OnTerminationSignal()
{
    char buffer[16];
    while (::read(g_arrSignalPipe[0], buffer, sizeof buffer) > 0) {
    }
    // A question or dialog still open would keep the run in its own loop.
    while (QWidget* pModal = QApplication::activeModalWidget()) {
        if (auto* pDialog = qobject_cast<QDialog*>(pModal))
            pDialog->reject();
        else if (!pModal->close())
            break;
        if (QApplication::activeModalWidget() == pModal)
            break;
    }
    if (m_pMainFrame)
        m_pMainFrame->close();
}

void CQVVApp::LoadVideoLibrary()
{
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->PlayListTree().ClearReferences();
    ::LoadVideoLibrary(m_strBaseFolder, m_arrFolders);
}

void CQVVApp::ClearVideoLibrary()
{
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->PlayListTree().ClearReferences();
    ::ClearVideoLibrary(m_arrFolders);
}

void CQVVApp::OpenPackageFolder(const std::string& strFolder)
{
    m_strBaseFolder = strFolder;
    LoadVideoLibrary();
}

void CQVVApp::OnAppAbout()
{
    CAboutDlg dialog(GetMainFrame());
    dialog.exec();
}
