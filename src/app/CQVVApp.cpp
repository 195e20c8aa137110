#include "app/CQVVApp.h"

#include "app/CAboutDlg.h"
#include "app/CQVVPlayerDoc.h"
#include "app/CSingleInstance.h"
#include "app/CSplashScreenEx.h"
#include "app/CTerminationDeadline.h"
#include "app/EnclosingPackage.h"
#include "auditdlg/CAuditLogDlg.h"
#include "cameras/CCameraGridView.h"
#include "common/OutputPlace.h"
#include "common/SettingsKeys.h"
#include "engine/DebugOutput.h"
#include "engine/EngineEnvironment.h"
#include "engine/StartupTimeline.h"
#include "engine/VLCClient.h"
#include "exportdlg/CClipExportControl.h"
#include "exportdlg/CClipMarks.h"
#include "gui/AppMessages.h"
#include "gui/EvidenceFolders.h"
#include "library/CEventCameras.h"
#include "markers/CMarkerDesk.h"
#include "playback/CClockPane.h"
#include "playback/CTransport.h"
#include "player/CControlOutLook.h"
#include "player/CDisclosuresPage.h"
#include "player/CIntegrityTreeMarks.h"
#include "player/CMainFrame.h"
#include "player/CMarkersPage.h"
#include "player/COutlookBar.h"
#include "player/CPackageIntegrity.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CPlayListWnd.h"
#include "player/CQVVPlayerView.h"
#include "player/CSourceGoTo.h"
#include "player/CUnlistedFilesDlg.h"
#include "redactdlg/CRedactionControl.h"
#include "redactwin/CRedactDesk.h"
#include "redactwin/CRedactionsPage.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/PackageReviewIdentity.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapshotFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSocketNotifier>
#include <QUrl>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

using Command = CPlayerCommands::Command;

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

CQVVApp::~CQVVApp()
{
    m_package.SetChecksums(nullptr);
    delete m_pMainFrame.data();
}

bool CQVVApp::InitInstance(const CommandLine& line, const std::vector<std::string>& /*arrArguments*/)
{
    const std::string strProgramFolder = ProgramFolder();
    m_package.SetFolder(strProgramFolder);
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
            m_package.Scan();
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
    // The windows of the run. None of them knows another (but for the
    // view's video, handed the clock pane whose reading of the recording's
    // start dates its frames): they are connected here, and only here, one
    // source of signals at a time.
    m_pDocument = std::make_unique<CQVVPlayerDoc>();
    const std::vector<std::string> arrGridEngineArguments = arrEngineArguments;
    m_pView = new CQVVPlayerView(nullptr, std::move(arrEngineArguments), m_bDebug, &m_bClosing);
    // The cameras side by side stand in the view's video area when shown;
    // the view owns them as a child, and knows them as an area and a
    // transport only.
    m_pGrid = new CCameraGridView(m_pView, arrGridEngineArguments, m_bDebug, &m_bClosing);
    m_pGrid->setObjectName(QStringLiteral("CameraGrid"));
    m_pGrid->hide();
    auto* pPlayList = new CPlayListWnd;
    m_pSnapshots = new CThumbnailListCtrl;
    m_pMainFrame = new CMainFrame(m_pView, pPlayList, m_pSnapshots);
    m_pMainFrame->setObjectName(QStringLiteral("MainFrame"));
    m_nAppLook = m_pMainFrame->AppLook();
    m_pDocument->SetDialogOwner(m_pMainFrame);

    ConnectTree();
    ConnectDocument();
    ConnectView();
    ConnectGrid();
    ConnectSnapshotPage();
    ConnectFrame();
    ConnectIntegrity();
    // In and Out on the view, the band on its slider, and Ctrl+E's clip,
    // which goes nowhere a snapshot may not.
    m_pClips = new CClipExportControl(*m_pMainFrame, *m_pView, m_package,
                                      [this](const QString& strText) { ShowStateText(strText); });
    m_pClips->SetGrid(m_pGrid);
    ConnectClips();
    // The redacted copy, its sound ranges on the clip's In and Out.
    m_pRedaction = new CRedactionControl(*m_pMainFrame, *m_pView, m_package, m_pClips->Marks(),
                                         [this](const QString& strText) { ShowStateText(strText); });
    ConnectRedaction();
    ConnectMarkers();
    ConnectRedactions();

    if (!m_pDocument->OnNewDocument()) {
        delete m_pMainFrame.data();
        return nullptr;
    }
    return m_pMainFrame.data();
}

void CQVVApp::ConnectSnapshotPage()
{
    // Snapshots page -> state pane: a snapshot saved says where. Its
    // snapshots are kept out of the package and take their sources' hashes
    // from its checksum state.
    connect(m_pSnapshots, &CThumbnailListCtrl::SnapshotSaved, this, &CQVVApp::ShowSnapshotSaved);
    m_pSnapshots->SetPackage(&m_package);
}

void CQVVApp::ShowSnapshotSaved(const QString& strPath)
{
    ShowStateTextFor(QStringLiteral("Saved ") + QFileInfo(strPath).fileName(), kPassingStateMs);
}

void CQVVApp::ConnectTree()
{
    // tree -> document, frame: a double click plays a video; the current
    // event decides the audit log and "Play All Cameras" buttons.
    CPlayListTreeCtrl& tree = m_pMainFrame->PlayListTree();
    connect(&tree, &CPlayListTreeCtrl::VideoActivated, m_pDocument.get(), &CQVVPlayerDoc::OpenVideo);
    connect(&tree, &CPlayListTreeCtrl::CurrentEventChanged, this, &CQVVApp::OnCurrentEventChanged);
}

void CQVVApp::ConnectDocument()
{
    // document -> view, clock pane, frame: one video to play (ending the
    // cameras side by side first), the title and fresh panes, and another
    // package to replace the library.
    CQVVPlayerDoc& document = *m_pDocument;
    CMainFrame& frame = *m_pMainFrame;
    connect(&document, &CQVVPlayerDoc::LoadRequested, this, &CQVVApp::PlayItem);
    connect(&document, &CQVVPlayerDoc::TitleChanged, &frame, &CMainFrame::ShowDocumentTitle);
    connect(&document, &CQVVPlayerDoc::StateTextChanged, this, &CQVVApp::ShowStateText);
    connect(&document, &CQVVPlayerDoc::TimeTextChanged, this, &CQVVApp::ShowTimeText);
    connect(&document, &CQVVPlayerDoc::PackageFolderChosen, this, &CQVVApp::OnPackageFolderChosen);
}

void CQVVApp::ConnectView()
{
    // view -> frame, document, clock pane, Snapshots page: its texts, full
    // screen and the left pane; Play with nothing loaded opens the current
    // video; the frame on screen and the timeline check; its snapshots.
    CQVVPlayerView& view = *m_pView;
    CMainFrame& frame = *m_pMainFrame;
    CClockPane& clockPane = frame.ClockPane();
    connect(&view, &CQVVPlayerView::StateTextChanged, this, &CQVVApp::ShowStateText);
    connect(&view, &CQVVPlayerView::TimeTextChanged, this, &CQVVApp::ShowTimeText);
    connect(&view, &CQVVPlayerView::FullScreenWanted, &frame, &CMainFrame::ShowViewFullScreen);
    connect(&view, &CQVVPlayerView::NavigationToggleWanted, &frame, &CMainFrame::ToggleNavigationBar);
    connect(&view, &CQVVPlayerView::PlayWanted, this, &CQVVApp::OpenCurrentVideo);
    connect(&view, &CQVVPlayerView::Stopped, m_pDocument.get(),
            [pDocument = m_pDocument.get()] { pDocument->SetTitleFromPath({}); });
    connect(&view, &CQVVPlayerView::Stopped, &clockPane, &CClockPane::Clear);
    // Its tooltip names the timeline check's findings, or says "no gaps".
    connect(&view, &CQVVPlayerView::TimelineChecked, &clockPane, &CClockPane::SetTimeline);
    connect(&view, &CQVVPlayerView::FrameShown, &clockPane, &CClockPane::OnFrameShown);
    // Go to a frame also takes the clock time of the video loaded.
    view.SetClockTimeReader([&clockPane](const QString& strText) -> std::optional<std::int64_t> {
        return clockPane.MediaTimeOfClockText(strText);
    });
    // The video's frames take their clock time, and the copied line, from
    // the pane's reading of its start.
    view.Playback().SetClockPane(&clockPane);
    connect(&view, &CQVVPlayerView::SnapshotTaken, this, &CQVVApp::BeginSnapshot);
    // What the videos refer to (playlist entries, sub-items) is kept to the
    // same package.
    view.SetPackage(&m_package);
}

void CQVVApp::ConnectGrid()
{
    // grid -> frame, view, Snapshots page: its texts, its playing and
    // position on the transport, its snapshots.
    CCameraGridView& grid = *m_pGrid;
    connect(&grid, &CCameraGridView::StateTextChanged, this, &CQVVApp::ShowStateText);
    connect(&grid, &CCameraGridView::TimeTextChanged, this, &CQVVApp::ShowTimeText);
    connect(&grid, &CCameraGridView::PlayingChanged, m_pView, &CQVVPlayerView::ShowGridPlaying);
    connect(&grid, &CCameraGridView::PositionChanged, m_pView, &CQVVPlayerView::ShowGridPosition);
    connect(&grid, &CCameraGridView::SnapshotTaken, this, &CQVVApp::BeginSnapshot);
}

void CQVVApp::ConnectFrame()
{
    // frame -> document, app, view, clock pane: a dropped path, the
    // commands, and the close.
    CMainFrame& frame = *m_pMainFrame;
    CClockPane& clockPane = frame.ClockPane();
    connect(&frame, &CMainFrame::PathDropped, m_pDocument.get(),
            [pDocument = m_pDocument.get()](const QString& strPath) {
                pDocument->OpenDroppedPath(strPath.toStdString());
            });
    connect(&frame.Action(Command::OpenFile), &QAction::triggered, m_pDocument.get(),
            &CQVVPlayerDoc::OnFileOpen);
    connect(&frame.Action(Command::About), &QAction::triggered, this, &CQVVApp::OnAppAbout);
    connect(&frame.Action(Command::FullScreenWindow), &QAction::triggered, m_pView,
            &CQVVPlayerView::OnFullScreen);
    connect(&frame.Action(Command::AuditLog), &QAction::triggered, this, &CQVVApp::ShowAuditLog);
    connect(&frame.Action(Command::PlayAllCameras), &QAction::triggered, this, &CQVVApp::ToggleAllCameras);
    // The cameras side by side show their clock times in their labels.
    connect(&frame.Action(Command::PlayAllCameras), &QAction::triggered, &clockPane, &CClockPane::Clear);
    connect(&frame.Action(Command::CopyFrameLine), &QAction::triggered, this, &CQVVApp::CopyFrameLines);
    connect(&frame.Action(Command::UnlistedFiles), &QAction::triggered, this, &CQVVApp::OpenUnlistedFiles);
    connect(&frame, &CMainFrame::Closing, this, &CQVVApp::SetClosing);
}

void CQVVApp::ConnectIntegrity()
{
    // The evidence files' hashes -> tree, package: marks on the tree once
    // it holds the package's library (OnPlayListFilled); the package's
    // checksum state, which snapshots, clips and markers ask (again when a
    // snapshot whose key came first is saved, printed or pointed at); the
    // event's files in a printed audit report. Made after the tree and the
    // page, on the same frame, so it goes after them; the package lets go
    // of it before the frame goes (ExitInstance).
    m_pIntegrity = new CPackageIntegrity(m_pMainFrame);
    m_pTreeMarks = new CIntegrityTreeMarks(m_pMainFrame->PlayListTree(), *m_pIntegrity);
    m_package.SetChecksums(m_pIntegrity);
}

void CQVVApp::ConnectClips()
{
    // frame, view's video, grid -> clips: Ctrl+E and the close; another
    // video drops its In and Out; other cameras drop their range, and the
    // band follows the cameras' span once they told their lengths.
    CClipExportControl& clips = *m_pClips;
    CMainFrame& frame = *m_pMainFrame;
    connect(&frame, &CMainFrame::ExportClipWanted, &clips, &CClipExportControl::Export);
    connect(&frame, &CMainFrame::Closing, &clips, &CClipExportControl::EndRun);
    connect(&m_pView->Playback(), &CPlayback::ItemLoaded, &clips.Marks(), &CClipMarks::Clear);
    connect(m_pGrid, &CCameraGridView::CamerasShown, &clips, &CClipExportControl::ForgetMoments);
    connect(m_pGrid, &CCameraGridView::PositionChanged, &clips, &CClipExportControl::ShowBand);
}

void CQVVApp::ConnectRedaction()
{
    // frame, view -> redaction: the close stops a copy being made; the
    // frame on screen brings its recording's sound ranges to the slider.
    CRedactionControl& redaction = *m_pRedaction;
    connect(m_pMainFrame.data(), &CMainFrame::Closing, &redaction, &CRedactionControl::EndRun);
    connect(m_pView.data(), &CQVVPlayerView::FrameShown, &redaction, &CRedactionControl::OnFrameShown);
}

void CQVVApp::ConnectMarkers()
{
    // view, page, grid, hashes -> desk; the desk plays a marker's video
    // through the switchboard and speaks in the state pane. Each package's
    // review is opened when the tree holds its library.
    auto* pPage = new CMarkersPage;
    m_pMainFrame->AddMarkersPage(pPage);
    m_pMarkers = new CMarkerDesk(
        {m_pView.data(), pPage, m_pMainFrame.data()},
        [this](const CPlayItem& item) {
            // Through the document: the title and the folders kept from
            // outputs follow the video on screen, however it was reached.
            m_pDocument->PlayItem(item, m_pMainFrame->PlayListTree().FindVideo(item.strPath));
        },
        m_pMainFrame.data());
    CMarkerDesk& desk = *m_pMarkers;
    connect(m_pView, &CQVVPlayerView::MarkWanted, &desk, &CMarkerDesk::Mark);
    connect(m_pView, &CQVVPlayerView::MarkerStepWanted, &desk, &CMarkerDesk::Step);
    connect(m_pView, &CQVVPlayerView::FrameShown, &desk, &CMarkerDesk::OnFrameShown);
    connect(pPage, &CMarkersPage::GoToWanted, &desk, &CMarkerDesk::GoTo);
    connect(pPage, &CMarkersPage::EditWanted, &desk, &CMarkerDesk::Edit);
    connect(pPage, &CMarkersPage::DeleteWanted, &desk, &CMarkerDesk::Delete);
    // Side by side, the span is known once the cameras told their lengths.
    connect(m_pGrid, &CCameraGridView::PositionChanged, &desk, &CMarkerDesk::RefreshSlider);
    if (m_pIntegrity != nullptr)
        connect(m_pIntegrity, &CPackageIntegrity::FileHashed, &desk, &CMarkerDesk::OnFileHashed);
    connect(m_pMarkers, &CMarkerDesk::StateText, this, &CQVVApp::ShowStateText);
    // An output that could not be entered in its disclosure record, or a
    // record found unreadable and kept aside, is said in the window; the
    // run ends only once every output kept is entered.
    auto* pDisclosures = new CDisclosuresPage;
    m_pMainFrame->AddDisclosuresPage(pDisclosures);
    auto ShowProblem = [pFrame = QPointer<QWidget>(m_pMainFrame.data())](const QString& strText) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Disclosure Record"), strText, QMessageBox::Ok,
                        pFrame.data());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    connect(pDisclosures, &CDisclosuresPage::Problem, this, ShowProblem);
    connect(pDisclosures, &CDisclosuresPage::FolderWanted, this,
            [](const QString& strFolder) { QDesktopServices::openUrl(QUrl::fromLocalFile(strFolder)); });
    // An output's source: its recording at the output's first frame, or the
    // file selected in the tree.
    auto* pGoTo = new CSourceGoTo(
        {m_pView.data(), &m_pMainFrame->PlayListTree(), m_pMainFrame->NavigationBar().GetUnderlyingWindow()},
        [this](const CPlayItem& item) {
            m_pDocument->PlayItem(item, m_pMainFrame->PlayListTree().FindVideo(item.strPath));
        },
        this);
    connect(pDisclosures, &CDisclosuresPage::SourceWanted, pGoTo, &CSourceGoTo::GoTo);
    m_pDisclosures = pDisclosures;
    // Told on the record's thread: the page is looked at on the window's.
    SetDisclosureProblemSink(
        [pPage = QPointer<CDisclosuresPage>(pDisclosures), ShowProblem](const std::string& strProblem) {
            QMetaObject::invokeMethod(
                qApp,
                [pPage, ShowProblem, strText = QString::fromStdString(strProblem)] {
                    if (pPage)
                        pPage->Reload();
                    if (!strText.isEmpty())
                        ShowProblem(strText);
                },
                Qt::QueuedConnection);
        });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] {
        SetDisclosureProblemSink({});
        WaitForDisclosures();
    });
    connect(&m_pMainFrame->PlayListTree(), &CPlayListTreeCtrl::FillFinished, m_pMarkers,
            [this] { OnPlayListFilled(); });
    connect(pPage, &CMarkersPage::ClipRangeWanted, m_pMarkers, &CMarkerDesk::UseAsClipRange);
    connect(m_pMarkers, &CMarkerDesk::ClipFramesWanted, m_pClips, &CClipExportControl::UseFrames);
    connect(m_pMarkers, &CMarkerDesk::ClipMomentsWanted, m_pClips, &CClipExportControl::UseMoments);
    connect(pPage, &CMarkersPage::ExportWanted, m_pMarkers, &CMarkerDesk::ChooseExport);
    connect(pPage, &CMarkersPage::ImportWanted, m_pMarkers, &CMarkerDesk::ChooseImport);
    connect(pPage, &CMarkersPage::PrintWanted, m_pMarkers, &CMarkerDesk::ChoosePrint);
    // The printed review ends with the run's snapshots and their notes.
    m_pMarkers->SetSnapshotSource([this] {
        std::vector<std::pair<QImage, std::pair<QString, QString>>> arrSnapshots;
        for (int i = 0; i < m_pSnapshots->GetViewerCount(); ++i)
            if (const CSnapShot* pSnapshot = m_pSnapshots->GetViewer(i)->Snapshot())
                arrSnapshots.push_back({pSnapshot->FullPicture(),
                                        {pSnapshot->SourceName() + QStringLiteral("  ") + pSnapshot->FrameLineText() +
                                             QStringLiteral("\nSource SHA-256: ") + pSnapshot->SourceSha256(),
                                         pSnapshot->Summary() + QStringLiteral("\n") + pSnapshot->Details()}});
        return arrSnapshots;
    });
}

void CQVVApp::CopyFrameLines()
{
    // The transport says what is on screen: a line for each camera side by
    // side, or the one video's line.
    const std::string strText = m_pView->Transport().CopyText();
    if (!strText.empty())
        QGuiApplication::clipboard()->setText(QString::fromStdString(strText));
}

void CQVVApp::ShowStateTextFor(const QString& strText, int nMs)
{
    // What the pane said before comes back afterwards, unless something
    // else is said in between.
    const QString strBefore = m_bStateHeld ? m_strStateAfter : m_pMainFrame->StateText();
    ShowStateText(strText);
    m_bStateHeld = true;
    m_strStateAfter = strBefore;
    const quint64 nHold = ++m_nStateHold;
    QTimer::singleShot(nMs, this, [this, nHold] { EndPassingStateText(nHold); });
}

void CQVVApp::EndPassingStateText(quint64 nHold)
{
    if (m_bStateHeld && nHold == m_nStateHold)
        ShowStateText(m_strStateAfter);
}

void CQVVApp::ConnectRedactions()
{
    // view's commands, page -> Redact mode; its regions are kept under the
    // review identity the marker desk read for the package on screen. It
    // leaves when another video (or none) is loaded.
    auto* pPage = new CRedactionsPage;
    m_pMainFrame->AddPage(pPage, QStringLiteral("RedactionsPage"), QStringLiteral("Redactions"));
    m_pRedact = new CRedactDesk(
        *m_pView, *pPage,
        [pMarkers = QPointer<CMarkerDesk>(m_pMarkers)] {
            CRedactDesk::ReviewPlace place;
            if (pMarkers && pMarkers->Review() != nullptr) {
                place.strFolder = CReviewStore::ReviewsFolder();
                place.strIdentity = pMarkers->Review()->Review().packageIdentity;
                place.strPackageDir = pMarkers->LoneVideo().empty() ? pMarkers->PackageDir() : std::string();
            }
            return place;
        },
        m_pMainFrame.data());
    m_pRedact->setObjectName(QStringLiteral("RedactDesk"));
    connect(m_pRedact, &CRedactDesk::StateText, this, &CQVVApp::ShowStateText);
    connect(&m_pView->Playback(), &CPlayback::ItemLoaded, m_pRedact, &CRedactDesk::Leave);
    // Find Faces looks from In to Out when both are set.
    m_pRedact->SetSpanOf([pClips = QPointer<CClipExportControl>(m_pClips)] {
        if (!pClips || !pClips->Marks().IsComplete())
            return std::pair(-1, -1);
        return std::pair(pClips->Marks().In(), pClips->Marks().Out());
    });
}

void CQVVApp::ShowStateText(const QString& strText)
{
    m_bStateHeld = false;
    m_pMainFrame->SetStateText(strText);
    // For the benchmarks and the tests of the whole program: what the state
    // pane says, on one line whatever a file name holds.
    static const bool bReport = std::getenv("QVV_REPORT_READY") != nullptr;
    if (bReport) {
        QString strLine = strText;
        for (QChar& c : strLine)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char('?');
        NoteStartupStep("state: " + strLine.toStdString());
    }
}

void CQVVApp::ShowTimeText(const QString& strText)
{
    m_pMainFrame->SetTimeText(strText);
}

void CQVVApp::OnCurrentEventChanged(const CAuditLog* /*pLog*/, bool bAvailable)
{
    const ParentFolder* pEvent = m_pMainFrame->PlayListTree().CurrentEvent();
    m_pMainFrame->EnableAuditLogButton(bAvailable);
    m_pMainFrame->EnablePlayAllCamerasButton(pEvent != nullptr && pEvent->m_arrDirectories.GetSize() >= 2);
}

void CQVVApp::OnPackageFolderChosen(const std::string& strFolder)
{
    // Nothing of the package before stays on screen: its cameras, its
    // picture and video (with its microphone names), the title, the clock
    // pane and the In and Out marks.
    if (m_pView->EndGrid()) {
        ++m_nCameraCommand;
        m_pGrid->CloseCameras();
    }
    m_pView->Playback().Forget();
    m_pDocument->CloseVideo();
    m_pMainFrame->ClockPane().Clear();
    m_pClips->Marks().Clear();
    ReplacePackage(strFolder);
}

void CQVVApp::ReplacePackage(const std::string& strFolder)
{
    // The pages let go of the old package's review and records now, not
    // only once the new tree is filled.
    m_pMarkers->OpenPackage(nullptr);
    m_pDisclosures->SetPackage(nullptr);
    OpenPackageFolder(strFolder);
    QCoreApplication::postEvent(m_pMainFrame, new CAppEvent(WM_REFRESH_LIBRARY));
    ShowUnlistedFiles();
}

void CQVVApp::OpenCurrentVideo()
{
    m_pDocument->OpenVideo(m_pMainFrame->PlayListTree().CurrentVideo());
}

void CQVVApp::PlayItem(const CPlayItem& item)
{
    // One video to play ends the cameras side by side first, and the
    // cameras still being read are not shown after it.
    if (m_pView->EndGrid()) {
        ++m_nCameraCommand;
        m_pGrid->CloseCameras();
    }
    // A video of another package, opened on its own, opens that package;
    // the tree's new fill then shows it.
    const bool bOtherPackage = OpenPackageOf(item.strPath);
    // No output goes into the folder of the recording on screen either.
    m_package.SetRecordingOnScreen(item.strPath);
    m_pView->OnUpdate(item);
    // The clock pane: the recording's start.
    m_pMainFrame->ClockPane().LoadRecording(QString::fromStdString(item.strPath));
    // The tree shows the row of the video that plays, and none for a file
    // it does not hold; the markers are those of its package, or of the
    // video alone. After another package was opened, the end of its fill
    // does both.
    CPlayListTreeCtrl& tree = m_pMainFrame->PlayListTree();
    if (bOtherPackage)
        return;
    if (!tree.IsFilling())
        tree.ShowPlaying(item.strPath);
    if (!tree.IsFilling() && (m_package.Folder().empty() || m_package.Identity() != nullptr)) {
        m_pMarkers->FollowVideo(item.strPath);
    } else {
        // The package's review opens at the end of the fill, once its
        // identity is read; a video outside it has its own review opened
        // then.
        m_strFollowAfterFill = item.strPath;
    }
}

bool CQVVApp::OpenPackageOf(const std::string& strVideo)
{
    if (strVideo.empty() || !IsVideoName(strVideo) || m_package.Holds(strVideo))
        return false;
    const std::string strPackage = EnclosingPackageFolder(strVideo);
    if (strPackage.empty())
        return false;
    // The video about to play takes the place of what was on screen.
    ReplacePackage(strPackage + "/");
    return true;
}

void CQVVApp::OnPlayListFilled()
{
    // The package the tree now holds goes to its marks (its files' hashes);
    // the video playing (one opened on its own may have brought the
    // package) is the row selected. Its review and its disclosure record
    // follow once its identity is read.
    if (m_pTreeMarks != nullptr)
        m_pTreeMarks->OnTreeFilled(m_package.Folder());
    // The sound ranges on the slider are those of this package's recording.
    m_pRedaction->ShowSoundRanges();
    const std::string strPlaying = m_pView->Playback().Item().strPath;
    if (!strPlaying.empty())
        m_pMainFrame->PlayListTree().ShowPlaying(strPlaying);
    if (m_package.Folder().empty() || m_package.Identity() != nullptr)
        OpenReview();
    else
        ReadPackageIdentity();
}

void CQVVApp::ReadPackageIdentity()
{
    // The checksum list is hashed, or every file of a package without one
    // is listed: off the window's thread. An answer for a package replaced
    // since is dropped by the package.
    const quint64 nRead = ++m_nIdentityRead;
    m_identityReads.Run([this, nRead, strFolder = m_package.Folder()] {
        ReviewIdentity identity = PackageReviewIdentity(strFolder);
        QMetaObject::invokeMethod(
            this,
            [this, nRead, strFolder, identity = std::move(identity)]() mutable {
                OnPackageIdentityRead(nRead, strFolder, std::move(identity));
            },
            Qt::QueuedConnection);
    });
}

void CQVVApp::OnPackageIdentityRead(quint64 nRead, const std::string& strFolder, ReviewIdentity identity)
{
    if (nRead != m_nIdentityRead || !m_package.KeepIdentity(strFolder, std::move(identity)))
        return;
    // A fill begun meanwhile hands the package over at its end.
    if (m_pMainFrame && !m_pMainFrame->PlayListTree().IsFilling())
        OpenReview();
}

void CQVVApp::OpenReview()
{
    // A package opened by the reviewer shows its own review, whatever is
    // on screen; a video played while the tree filled has its own when it
    // lies outside the package.
    m_pDisclosures->SetPackage(&m_package);
    m_pMarkers->OpenPackage(&m_package);
    const std::string strPlaying = m_pView->Playback().Item().strPath;
    if (!m_strFollowAfterFill.empty() && m_strFollowAfterFill == strPlaying)
        m_pMarkers->FollowVideo(strPlaying);
    m_strFollowAfterFill.clear();
}

void CQVVApp::BeginSnapshot(CSnapshotRequest request)
{
    // Still at the key: what the view does not know itself is added from
    // the windows that know it, so the record is complete when it is made.
    // The single view's clock is the clock pane's recording, whose start was
    // read when the video was loaded.
    if (request.strClockTime.isEmpty() && !request.strSourcePath.isEmpty())
        request.strClockTime = m_pMainFrame->ClockPane().ClockTextAt(request.nMediaTime);
    // A hash not known yet is looked up again when the snapshot is saved,
    // printed or pointed at.
    if (request.strSourceSha256.isEmpty() && !request.strSourcePath.isEmpty())
        request.strSourceSha256 =
            QString::fromStdString(m_package.KnownSha256(request.strSourcePath.toStdString()));
    // The camera is its folder's name, as the cameras side by side name
    // theirs; the package, when the recording lies in the open one.
    if (!request.strSourcePath.isEmpty()) {
        const std::filesystem::path source(request.strSourcePath.toStdString());
        if (request.strCamera.isEmpty())
            request.strCamera = QString::fromStdString(source.parent_path().filename().string());
        if (request.strPackage.isEmpty() && m_package.Holds(source.string()))
            request.strPackage = QString::fromStdString(m_package.Name());
    }
    m_pSnapshots->BeginSnapshot(request);
    // A failure shows its own box.
    if (request.bWritten)
        ShowStateTextFor(request.StateText(m_pSnapshots->SnapshotCount()), kPassingStateMs);
}

void CQVVApp::ToggleAllCameras()
{
    // "Play All Cameras" shows the current event's cameras in the view's
    // area and again goes back to one video; the view's transport drives
    // them. The cameras' files (their lengths and clock starts) are read on
    // a thread of their own: thousands of numbered files take long to read.
    const quint64 nCommand = ++m_nCameraCommand;
    if (m_pView->EndGrid()) {
        m_pGrid->CloseCameras();
        return;
    }
    const ParentFolder* pEvent = m_pMainFrame->PlayListTree().CurrentEvent();
    if (pEvent == nullptr || pEvent->m_arrDirectories.GetSize() < 2)
        return;
    m_pView->SetGridArea(m_pGrid, m_pGrid);
    // The answer goes to the application, which outlives the reading
    // thread; the windows may be gone by then.
    m_cameraReads.Run([this, nCommand, strEvent = QString::fromStdString(pEvent->m_strName),
                       arrFolders = CEventCameras::FoldersOf(*pEvent)] {
        std::vector<CCameraGridView::Camera> arrCameras = CGridCamera::Of(CEventCameras::Read(arrFolders));
        QMetaObject::invokeMethod(
            this,
            [this, nCommand, strEvent, arrCameras = std::move(arrCameras)]() mutable {
                ShowCameras(nCommand, strEvent, std::move(arrCameras));
            },
            Qt::QueuedConnection);
    });
}

void CQVVApp::ShowCameras(quint64 nCommand, const QString& strEvent,
                          std::vector<CCameraGridView::Camera> arrCameras)
{
    // An answer no longer wanted, or for windows that are gone, is dropped.
    if (m_pView && m_pGrid && nCommand == m_nCameraCommand)
        m_pGrid->ShowCameras(strEvent, std::move(arrCameras));
}

void CQVVApp::ShowAuditLog()
{
    // The view pauses what plays while the log is read, one video or the
    // cameras side by side, and lets it go on afterwards.
    const CPlayListTreeCtrl& tree = m_pMainFrame->PlayListTree();
    m_pView->OnViewAuditLog(
        tree.IsLogAvailable() ? tree.CurrentLog() : nullptr, [this](CAuditLogDlg& dialog) {
            dialog.SetEvidenceFolders(EvidenceFoldersOf(&m_package));
            dialog.SetEventFiles([pIntegrity = m_pIntegrity] { return pIntegrity->CurrentEventFilesNow(); });
        });
}

void CQVVApp::FillPlayList()
{
    // The first fill runs on a worker thread while the window comes up.
    CPlayListTreeCtrl& tree = m_pMainFrame->PlayListTree();
    tree.SetLibrary(&m_package.Library());
    tree.PopulateInBackground();
    ShowUnlistedFiles();
}

void CQVVApp::ShowUnlistedFiles()
{
    const UnlistedFiles& unlisted = m_package.Unlisted();
    m_pMainFrame->Action(Command::UnlistedFiles).setEnabled(!unlisted.Empty());
    if (!unlisted.Empty())
        ShowStateText(CUnlistedFilesDlg::StateText(unlisted.m_nCount));
    if (m_pUnlistedDlg)
        m_pUnlistedDlg->SetFiles(m_package.Folder(), m_package.Unlisted());
}

void CQVVApp::OpenUnlistedFiles()
{
    if (!m_pUnlistedDlg) {
        m_pUnlistedDlg = new CUnlistedFilesDlg(m_pMainFrame);
        m_pUnlistedDlg->setObjectName(QStringLiteral("UnlistedFilesDlg"));
        // A listed video plays as if it had been opened by itself.
        connect(m_pUnlistedDlg, &CUnlistedFilesDlg::PlayWanted, m_pDocument.get(),
                &CQVVPlayerDoc::OpenMediaFile);
        m_pUnlistedDlg->SetFiles(m_package.Folder(), m_package.Unlisted());
    }
    m_pUnlistedDlg->show();
    m_pUnlistedDlg->raise();
    m_pUnlistedDlg->activateWindow();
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
        const QSize area = view.VideoArea().size();
        WriteDebugOutput("qvvplayer: engine notifications " +
                         std::to_string(view.Playback().EngineNotifications()) + ", posted events " +
                         std::to_string(view.Playback().PostedEngineEvents()) + "\n");
        WriteDebugOutput("qvvplayer: video area " + std::to_string(area.width()) + "x" +
                         std::to_string(area.height()) + "\n");
    }
    // The windows go first: they refer into the library. The package lets
    // go of their checksum state before.
    m_package.SetChecksums(nullptr);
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
        if (std::filesystem::equivalent(folder, m_package.Folder(), error))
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
            m_package.SetFolder(absolute.parent_path().string() + "/");
        } else {
            m_package.SetFolder({});
        }
        return;
    }
    if (line.arrOperands.size() != 1)
        return;
    // One folder: that folder is the package. One media file: the program's
    // own package, and the file is played once the window is up.
    const std::string& strOperand = line.arrOperands.front();
    if (IsExistingPath(strOperand, std::filesystem::file_type::directory)) {
        m_package.SetFolder(strOperand);
    } else if (IsExistingPath(strOperand, std::filesystem::file_type::regular)) {
        m_strStartMedia = strOperand;
        // A video of a package opens that package, the video played and
        // selected in its tree.
        if (const std::string strPackage = IsVideoName(strOperand) ? EnclosingPackageFolder(strOperand) : "";
            !strPackage.empty())
            m_package.SetFolder(strPackage + "/");
    }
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
    m_package.Scan();
}

void CQVVApp::ClearVideoLibrary()
{
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->PlayListTree().ClearReferences();
    m_package.Clear();
}

void CQVVApp::SetBaseFolder(const std::string& strFolder)
{
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->PlayListTree().ClearReferences();
    m_package.SetFolder(strFolder);
}

void CQVVApp::OpenPackageFolder(const std::string& strFolder)
{
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->PlayListTree().ClearReferences();
    m_package.Open(strFolder);
}

void CQVVApp::OnAppAbout()
{
    CAboutDlg dialog(GetMainFrame());
    dialog.exec();
}
