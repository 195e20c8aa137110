/*
 * Builds the main window: the ribbon bar with the File menu and the View panel, a status bar with
 * state, clock and time panes, a left dock holding the navigation pages, and the caption bar above
 * the player view in the central widget. Every command is a QAction registered by id through
 * AddCommand, and later calls such as EnableAuditLogButton or OnViewCaptionBar look it up with
 * CommandAction, so they rely on the constructor having added that id. Dropped paths, export
 * requests and closing reach the rest of the program as signals; full screen hides the bars and
 * brings them back from a saved record.
 */
#include "player/CMainFrame.h"

#include "common/SettingsKeys.h"
#include "gui/AppMessages.h"
#include "gui/Pictures.h"
#include "playback/CClockPane.h"
#include "player/CControlOutLook.h"
#include "player/CKeyboardShortcutsDlg.h"
#include "player/CMFCRibbonBarQuiet.h"
#include "player/CNoCloseCaptionBar.h"
#include "player/COutlookBar.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CPlayListWnd.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QWindow>

namespace {

// The look used when the settings hold none; ApplyApplicationLook applies the same dark scheme
// whatever the value.
constexpr unsigned kDefaultAppLook = 216;
constexpr int kNavigationWidth = 250;
constexpr int kSmallPicture = 16;
constexpr int kPagePicture = 24;

const QString kApplicationTitle = QStringLiteral("Quorvin Video Player");
const QString kAuditLogLabel = QStringLiteral("View Audit Log");
const QString kAuditLogToolTip = QStringLiteral("Click to view this event's audit log.");
// What the two panes must have room for.
const QString kStateWidthText =
    QStringLiteral("Playing video now     Frames Per Second 00:00:000000    Length 00:00:000000");
// Only the widths of these texts matter: BuildStatusBar gives each pane a minimum width of the
// text's advance plus 12 pixels.
const QString kTimeWidthText = QStringLiteral("00:00:00/00:00:0000000");

// Picture nIndex of a strip of square pictures, with one colour transparent.
QPixmap StripPicture(int nResource, int nIndex, int nSize, const QColor& transparent)
{
    // The strip is loaded again on every call; its pictures lie left to right, each nSize wide.
    const QPixmap strip(PicturePath(nResource));
    // A missing file or an index past the strip's end gives a null pixmap, so the action or tab
    // simply has no picture; index 15 of 16-pixel pictures needs a strip at least 256 pixels wide.
    if (strip.isNull() || (nIndex + 1) * nSize > strip.width())
        return {};
    QPixmap picture = strip.copy(nIndex * nSize, 0, nSize, nSize);
    // Pixels of the given colour become transparent; every caller here passes magenta.
    picture.setMask(picture.createMaskFromColor(transparent, Qt::MaskInColor));
    return picture;
}

} // namespace

CMainFrame::CMainFrame(CQVVPlayerView* pView, CPlayListWnd* pPlayListPage, CThumbnailListCtrl* pSnapshotPage)
    : m_playListPage(pPlayListPage), m_snapshotPage(pSnapshotPage), m_pView(pView)
{
    setWindowTitle(kApplicationTitle);
    // A package folder, a .qvplayer file or a video dropped on the window
    // opens as File Open opens it.
    setAcceptDrops(true);
    setWindowIcon(QIcon(PicturePath(IDR_MAINFRAME)));
    setMinimumSize(800, 600);
    setDockOptions(QMainWindow::AnimatedDocks);
    // A right click that reaches the frame itself opens nothing either.
    setContextMenuPolicy(Qt::PreventContextMenu);

    // Reads the stored look, 216 when none is stored, and writes it back through
    // ApplyApplicationLook.
    ApplyApplicationLook(QSettings().value(SettingsKeys::kApplicationLook, kDefaultAppLook).toUInt());
    // BuildCaptionBar has to run before the layout below adds m_captionBar, and
    // CreateNavigationBar before the first ToggleNavigationBar, which uses the dock.
    BuildRibbon();
    BuildStatusBar();
    CreateNavigationBar();
    BuildCaptionBar();

    auto* pCentral = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pCentral);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_captionBar);
    // The view moves into the central widget under the caption bar; stretch 1 gives it all the
    // height left over.
    m_pView->setParent(pCentral);
    m_pView->setObjectName(QStringLiteral("PlayerView"));
    pLayout->addWidget(m_pView, 1);
    setCentralWidget(pCentral);

    // Full screen (F11) for the view.
    QAction* pFullScreen = AddCommand(ID_FULL_SCREEN, QStringLiteral("Full Screen"));
    pFullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    pFullScreen->setShortcutContext(Qt::WindowShortcut);
    // Added to the frame so the window-wide shortcut fires wherever the focus is inside the
    // window.
    addAction(pFullScreen);

    // The dock was hidden when it was created; this flips m_bNavigationShown and sets the dock's
    // visibility to match.
    ToggleNavigationBar();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::AddCommand(int nId, const QString& strText)
{
    auto* pAction = new QAction(strText, this);
    // The id is kept in the action's data as well as being the map key.
    pAction->setData(nId);
    // A second AddCommand with the same id replaces the map entry; the earlier action stays a
    // child of the frame but CommandAction no longer finds it.
    m_arrCommands[nId] = pAction;
    return pAction;
}

QAction* CMainFrame::CommandAction(int nId) const
{
    const auto it = m_arrCommands.find(nId);
    // Null for an id that was never added.
    return it != m_arrCommands.end() ? it->second : nullptr;
}

void CMainFrame::ApplyApplicationLook(unsigned nId)
{
    // Paired with restoreOverrideCursor at the end; an early return between the two would leave
    // the wait cursor set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_nAppLook = nId;
    // One look, the dark scheme, whatever the stored value says; the value
    // itself is kept as it was.
    setStyleSheet(QStringLiteral("QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 #505050, stop:1 #262626); color: white; }"
                                 "QStatusBar QLabel { color: white; padding: 0 6px; }"
                                 "QStatusBar::item { border: none; }"
                                 "QDockWidget { color: white; font-weight: bold; }"
                                 "QDockWidget::title { padding: 4px; background: qlineargradient("
                                 "x1:0, y1:0, x2:0, y2:1, stop:0 #4a4a4a, stop:1 #1e1e1e); }"
                                 "QMainWindow::separator { background: #3a3a3a; width: 4px; }"));
    update();
    // The id is written back as given, even though the style sheet above does not depend on it.
    QSettings().setValue(SettingsKeys::kApplicationLook, nId);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::BuildRibbon()
{
    m_ribbonBar = new CMFCRibbonBarQuiet(this);

    // The application button's menu.
    auto* pFileMenu = new QMenu(m_ribbonBar);
    QAction* pOpen = AddCommand(ID_FILE_OPEN, QStringLiteral("&Open..."));
    pOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // An application shortcut fires while any window of the application is active, and adding it
    // to the frame makes it work with the menu closed.
    pOpen->setShortcutContext(Qt::ApplicationShortcut);
    pOpen->setIcon(StripPicture(IDB_RIBBON_FILE_SMALL, 0, kSmallPicture, QColor(255, 0, 255)));
    addAction(pOpen);
    pFileMenu->addAction(pOpen);
    QAction* pExportClip = AddCommand(ID_EXPORT_CLIP, QStringLiteral("&Export Clip..."));
    pExportClip->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    pExportClip->setShortcutContext(Qt::ApplicationShortcut);
    // The frame only emits ExportClipWanted; the export is left to whoever connects to it.
    connect(pExportClip, &QAction::triggered, this, &CMainFrame::ExportClipWanted);
    addAction(pExportClip);
    pFileMenu->addAction(pExportClip);
    QAction* pKeys = AddCommand(ID_KEYBOARD_SHORTCUTS, QStringLiteral("&Keyboard Shortcuts"));
    pKeys->setShortcut(QKeySequence(Qt::Key_F1));
    pKeys->setShortcutContext(Qt::ApplicationShortcut);
    // The dialog is modal and lives on the stack, so it is destroyed as soon as exec returns.
    connect(pKeys, &QAction::triggered, this, [this] { CKeyboardShortcutsDlg(this).exec(); });
    addAction(pKeys);
    pFileMenu->addAction(pKeys);
    pFileMenu->addSeparator();
    QAction* pExit = AddCommand(ID_APP_EXIT, QStringLiteral("E&xit"));
    pExit->setIcon(StripPicture(IDB_RIBBON_FILE_SMALL, 15, kSmallPicture, QColor(255, 0, 255)));
    // Closing goes through closeEvent, so Closing and Closed are emitted as for any other close.
    connect(pExit, &QAction::triggered, this, &QWidget::close);
    pFileMenu->addAction(pExit);
    m_ribbonBar->SetApplicationButton(QPixmap(PicturePath(IDB_RIBBON_APP_BUTTON)), QStringLiteral("File"),
                                      pFileMenu);

    // The "View" tab with its one panel.
    auto* pViewPanel = new QMenu(m_ribbonBar);
    // The heading is a widget action, so the panel shows the bold "View" label as its first row.
    auto* pHeading = new QWidgetAction(pViewPanel);
    auto* pHeadingLabel = new QLabel(QStringLiteral("View"), pViewPanel);
    pHeadingLabel->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px 8px;"));
    pHeading->setDefaultWidget(pHeadingLabel);
    pHeading->setIcon(StripPicture(IDB_RIBBON_PANEL_SMALL, 7, kSmallPicture, QColor(255, 0, 255)));
    pViewPanel->addAction(pHeading);
    QAction* pStatusBar = AddCommand(ID_VIEW_STATUS_BAR, QStringLiteral("Status Bar"));
    pStatusBar->setCheckable(true);
    pStatusBar->setChecked(true);
    pStatusBar->setStatusTip(QStringLiteral("Show or hide the status bar"));
    pStatusBar->setToolTip(QStringLiteral("Toggle Status Bar"));
    // The status bar follows toggled, so checking the action from code shows or hides it too.
    connect(pStatusBar, &QAction::toggled, this, [this](bool bShow) { statusBar()->setVisible(bShow); });
    pViewPanel->addAction(pStatusBar);
    QAction* pCaptionBar = AddCommand(ID_VIEW_CAPTION_BAR, QStringLiteral("Caption Bar"));
    pCaptionBar->setCheckable(true);
    pCaptionBar->setChecked(true);
    pCaptionBar->setStatusTip(QStringLiteral("Show or hide the caption bar"));
    pCaptionBar->setToolTip(QStringLiteral("Toggle Caption Bar"));
    // Triggered flips the check first; OnViewCaptionBar then toggles the bar and sets the check
    // from the bar's real visibility, so the two agree even if the bar was hidden some other way.
    connect(pCaptionBar, &QAction::triggered, this, [this] { OnViewCaptionBar(); });
    pViewPanel->addAction(pCaptionBar);
    QAction* pFileNames = AddCommand(ID_VIEW_FILE_NAMES, QStringLiteral("File Names in the List"));
    pFileNames->setCheckable(true);
    pFileNames->setChecked(false);
    pFileNames->setStatusTip(QStringLiteral("Show or hide each video's file name beside its label"));
    pFileNames->setToolTip(QStringLiteral("Toggle File Names in the List"));
    // Unchecked at start, so file names are hidden until the user turns them on.
    connect(pFileNames, &QAction::toggled, this, [this](bool bShow) { PlayListTree().ShowFileNames(bShow); });
    pViewPanel->addAction(pFileNames);
    // The package's files that the list does not show; enabled while there are any.
    QAction* pUnlisted = AddCommand(ID_VIEW_UNLISTED_FILES, QStringLiteral("Files Not in the List..."));
    pUnlisted->setStatusTip(
        QStringLiteral("List the files of the package that the list of videos does not show"));
    pUnlisted->setToolTip(QStringLiteral("The files of the package that the list of videos does not show"));
    pUnlisted->setEnabled(false);
    pViewPanel->addAction(pUnlisted);
    pViewPanel->setToolTipsVisible(true);
    m_ribbonBar->AddCategory(QStringLiteral("View"), pViewPanel);

    // The about button at the right end of the tab row, without a label.
    QAction* pAbout = AddCommand(ID_APP_ABOUT, QString());
    pAbout->setIcon(StripPicture(IDB_RIBBON_PANEL_SMALL, 0, kSmallPicture, QColor(255, 0, 255)));
    pAbout->setToolTip(QStringLiteral("About"));
    // AddToTabs places it after the stretch, at the right end of the row.
    m_ribbonBar->AddToTabs(pAbout);

    // The bar sits where a menu bar would; ShowViewFullScreen hides and restores it through
    // menuWidget().
    setMenuWidget(m_ribbonBar);
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* pBar = statusBar();
    pBar->setSizeGripEnabled(true);
    m_pStatePane = new QLabel(QStringLiteral("Ready"), pBar);
    m_pStatePane->setObjectName(QStringLiteral("StatePane"));
    m_pStatePane->setMinimumWidth(m_pStatePane->fontMetrics().horizontalAdvance(kStateWidthText) + 12);
    // The state pane names files that could not be played: never markup.
    m_pStatePane->setTextFormat(Qt::PlainText);
    pBar->addWidget(m_pStatePane);
    // Starts as 17 spaces; its width comes from the minimum set below, not from this text.
    m_pTimePane = new QLabel(QString(17, QLatin1Char(' ')), pBar);
    m_pTimePane->setObjectName(QStringLiteral("TimePane"));
    m_pTimePane->setMinimumWidth(m_pTimePane->fontMetrics().horizontalAdvance(kTimeWidthText) + 12);
    m_pTimePane->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pTimePane->setTextFormat(Qt::PlainText);
    m_pTimePane->setToolTip(QStringLiteral("The media time of the picture on screen and its frame number; "
                                           "frames count from 1 (the first frame is frame 1)"));
    m_pClockPane = new CClockPane(pBar);
    // Permanent widgets sit at the right end of the bar: the clock pane, then the time pane.
    pBar->addPermanentWidget(m_pClockPane);
    pBar->addPermanentWidget(m_pTimePane);

    // Ctrl+Shift+C copies the frame's line of the clock pane; it works with
    // the status bar hidden too.
    QAction* pCopy = AddCommand(ID_COPY_FRAME_LINE, QStringLiteral("Copy Clock Time"));
    pCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // With the action on the frame rather than on the hidden pane, the shortcut keeps working.
    pCopy->setShortcutContext(Qt::WindowShortcut);
    addAction(pCopy);
}

void CMainFrame::CreateNavigationBar()
{
    m_navigationBar = new COutlookBar(this);
    m_navigationBar->setObjectName(QStringLiteral("NavigationBar"));
    CControlOutLook* pSwitcher = m_navigationBar->GetUnderlyingWindow();

    // Videos is the first tab and Snapshots the second; pages added later through AddMarkersPage,
    // AddDisclosuresPage or AddPage follow them in the order of those calls.
    m_playListPage->setParent(pSwitcher);
    m_playListPage->setObjectName(QStringLiteral("VideosPage"));
    pSwitcher->AddTab(m_playListPage, QStringLiteral("Videos"),
                      StripPicture(IDB_NAVIGATION_PAGES, 2, kPagePicture, QColor(255, 0, 255)));
    m_snapshotPage->setParent(pSwitcher);
    m_snapshotPage->setObjectName(QStringLiteral("SnapshotsPage"));
    pSwitcher->AddTab(m_snapshotPage, QStringLiteral("Snapshots"),
                      StripPicture(IDB_NAVIGATION_PAGES, 3, kPagePicture, QColor(255, 0, 255)));

    // Page-change animation as the user's settings say, on unless switched off.
    pSwitcher->EnableAnimation(QSettings().value(SettingsKeys::kOutlookAnimation, 1).toInt() != 0);

    addDockWidget(Qt::LeftDockWidgetArea, m_navigationBar);
    // Before the window is shown this width may not hold; showEvent sets it again once.
    resizeDocks({m_navigationBar}, {kNavigationWidth}, Qt::Horizontal);
    // Shown by the first ToggleNavigationBar.
    m_navigationBar->hide();
}

void CMainFrame::AddMarkersPage(QWidget* pPage)
{
    // Needs the navigation bar, so it can only be called after the constructor has run.
    CControlOutLook* pSwitcher = m_navigationBar->GetUnderlyingWindow();
    pPage->setParent(pSwitcher);
    pPage->setObjectName(QStringLiteral("MarkersPage"));
    pSwitcher->AddTab(pPage, QStringLiteral("Markers"),
                      StripPicture(IDB_NAVIGATION_PAGES, 1, kPagePicture, QColor(255, 0, 255)));
}

void CMainFrame::AddDisclosuresPage(QWidget* pPage)
{
    CControlOutLook* pSwitcher = m_navigationBar->GetUnderlyingWindow();
    pPage->setParent(pSwitcher);
    pPage->setObjectName(QStringLiteral("DisclosuresPage"));
    pSwitcher->AddTab(pPage, QStringLiteral("Disclosures"),
                      StripPicture(IDB_NAVIGATION_PAGES, 1, kPagePicture, QColor(255, 0, 255)));
}

// strName becomes the page's object name and strTitle the tab's text.
void CMainFrame::AddPage(QWidget* pPage, const QString& strName, const QString& strTitle)
{
    CControlOutLook* pSwitcher = m_navigationBar->GetUnderlyingWindow();
    pPage->setParent(pSwitcher);
    pPage->setObjectName(strName);
    pSwitcher->AddTab(pPage, strTitle,
                      StripPicture(IDB_NAVIGATION_PAGES, 1, kPagePicture, QColor(255, 0, 255)));
}

void CMainFrame::BuildCaptionBar()
{
    m_captionBar = new CNoCloseCaptionBar(this);
    QAction* pAuditLog = AddCommand(ID_VIEW_AUDIT_LOG, kAuditLogLabel);
    pAuditLog->setToolTip(kAuditLogToolTip);
    m_captionBar->SetButton(pAuditLog);
    m_captionBar->SetBitmap(QPixmap(PicturePath(IDB_CAPTION_INFO)), QStringLiteral("Important"),
                            QStringLiteral("Information"));
    // Disabled but still labelled until EnableAuditLogButton is called.
    pAuditLog->setEnabled(false);

    QAction* pAllCameras = AddCommand(ID_PLAY_ALL_CAMERAS, QStringLiteral("Play All Cameras"));
    pAllCameras->setToolTip(QStringLiteral("Play the event's cameras side by side (Ctrl+Shift+A)"));
    pAllCameras->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    pAllCameras->setShortcutContext(Qt::WindowShortcut);
    addAction(pAllCameras);
    // AddButton's returned widget gets an object name so it can be found by name.
    m_captionBar->AddButton(pAllCameras)->setObjectName(QStringLiteral("PlayAllCameras"));
    pAllCameras->setEnabled(false);
}

void CMainFrame::EnablePlayAllCamerasButton(bool bEnable)
{
    // The id was added in BuildCaptionBar, so the lookup finds it.
    CommandAction(ID_PLAY_ALL_CAMERAS)->setEnabled(bEnable);
}

void CMainFrame::showEvent(QShowEvent* pEvent)
{
    QMainWindow::showEvent(pEvent);
    // The dock takes its width once the window has its own.
    if (!m_bSizedNavigation && m_bNavigationShown) {
        m_bSizedNavigation = true;
        resizeDocks({m_navigationBar}, {kNavigationWidth}, Qt::Horizontal);
    }
}

namespace {

// The one local path a drop carries; empty for anything else (several
// items, a link to a web page, text).
QString DroppedPath(const QMimeData* pData)
{
    // Exactly one URL that is a local file; dropping two files, or a web link, gives an empty
    // string.
    if (pData == nullptr || !pData->hasUrls() || pData->urls().size() != 1 || !pData->urls().first().isLocalFile())
        return {};
    return pData->urls().first().toLocalFile();
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Without acceptance the drag is refused and no drop follows.
    if (!DroppedPath(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QString strPath = DroppedPath(pEvent->mimeData());
    // Checked again, as the drop is not trusted to carry what the drag did.
    if (strPath.isEmpty())
        return;
    pEvent->acceptProposedAction();
    emit PathDropped(strPath);
}

void CMainFrame::ToggleNavigationBar()
{
    m_bNavigationShown = !m_bNavigationShown;
    m_navigationBar->setVisible(m_bNavigationShown);
    update();
}

void CMainFrame::EnableAuditLogButton(bool bEnable)
{
    QAction* pAuditLog = CommandAction(ID_VIEW_AUDIT_LOG);
    pAuditLog->setEnabled(bEnable);
    // A disabled audit-log button shows no text and no tooltip, so it is blank rather than greyed.
    pAuditLog->setText(bEnable ? kAuditLogLabel : QString());
    pAuditLog->setToolTip(bEnable ? kAuditLogToolTip : QString());
}

void CMainFrame::OnViewCaptionBar()
{
    m_captionBar->setVisible(!m_captionBar->isVisible());
    CommandAction(ID_VIEW_CAPTION_BAR)->setChecked(m_captionBar->isVisible());
}

void CMainFrame::SetPaneText(int nPane, const QString& strText)
{
    // Any id other than the state and time panes is ignored.
    QLabel* pPane = nPane == ID_STATUSBAR_PANE_STATE  ? m_pStatePane
                    : nPane == ID_STATUSBAR_PANE_TIME ? m_pTimePane
                                                      : nullptr;
    if (pPane == nullptr)
        return;
    pPane->setText(strText);
    // Painted now: the status texts follow the engine while the UI thread
    // may be busy.
    pPane->repaint();
}

void CMainFrame::ShowDocumentTitle(const QString& strTitle)
{
    // For example "Case 12 - Quorvin Video Player".
    setWindowTitle(strTitle + " - " + kApplicationTitle);
}

QString CMainFrame::PaneText(int nPane) const
{
    if (nPane == ID_STATUSBAR_PANE_STATE)
        return m_pStatePane->text();
    if (nPane == ID_STATUSBAR_PANE_TIME)
        return m_pTimePane->text();
    // Empty for any other pane id.
    return {};
}

CPlayListTreeCtrl& CMainFrame::PlayListTree() const
{
    // m_playListPage comes from the constructor and is used without a null check.
    return m_playListPage->Tree();
}

CVideoFile* CMainFrame::GetCurrentVideo() const
{
    return PlayListTree().CurrentVideo();
}

const CAuditLog* CMainFrame::GetCurrentLog() const
{
    return PlayListTree().CurrentLog();
}

bool CMainFrame::IsLogAvailable() const
{
    return PlayListTree().IsLogAvailable();
}

bool CMainFrame::event(QEvent* pEvent)
{
    switch (static_cast<int>(pEvent->type())) {
    // The custom event refills the play list tree; every other event goes to QMainWindow.
    case WM_REFRESH_LIBRARY:
        PlayListTree().Populate();
        return true;
    default:
        return QMainWindow::event(pEvent);
    }
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // From here on the engine passes no more notifications to the windows.
    emit Closing();
    // Closing is emitted even if the close is then refused; Closed only when the event is still
    // accepted after the base handler.
    QMainWindow::closeEvent(pEvent);
    if (pEvent->isAccepted())
        emit Closed();
}

void CMainFrame::ShowViewFullScreen(bool bFullScreen)
{
    // A repeated request for the current state does nothing, so a second full-screen call cannot
    // overwrite the saved normal place with the full-screen one.
    if (bFullScreen == m_savedPlace.bActive)
        return;
    // The view keeps its native video window: the main window itself goes
    // full screen rather than the view being moved out of it.
    if (bFullScreen) {
        m_savedPlace.bActive = true;
        m_savedPlace.rcNormal = geometry();
        m_savedPlace.states = windowState();
        // Visibility is recorded per bar so that only the bars shown before are shown again
        // afterwards.
        m_savedPlace.bRibbon = menuWidget() != nullptr && menuWidget()->isVisible();
        m_savedPlace.bStatusBar = statusBar()->isVisible();
        m_savedPlace.bCaptionBar = m_captionBar->isVisible();
        if (menuWidget() != nullptr)
            menuWidget()->hide();
        statusBar()->hide();
        m_captionBar->hide();
        // The dock is hidden without touching m_bNavigationShown, which restores it on the way
        // back.
        m_navigationBar->hide();
        if (QWindow* pWindow = windowHandle())
            pWindow->setFlag(Qt::WindowStaysOnTopHint, true);
        // Without a window manager nobody sizes a full-screen window.
        if (const QScreen* pScreen = screen())
            setGeometry(pScreen->geometry());
        // Raised and activated so the full-screen window comes in front and takes the keys.
        showFullScreen();
        raise();
        activateWindow();
        return;
    }
    m_savedPlace.bActive = false;
    if (QWindow* pWindow = windowHandle())
        pWindow->setFlag(Qt::WindowStaysOnTopHint, false);
    if (menuWidget() != nullptr)
        menuWidget()->setVisible(m_savedPlace.bRibbon);
    statusBar()->setVisible(m_savedPlace.bStatusBar);
    m_captionBar->setVisible(m_savedPlace.bCaptionBar);
    m_navigationBar->setVisible(m_bNavigationShown);
    // A maximised window is maximised again; otherwise the saved geometry is set after showNormal
    // so the normal show does not replace it.
    if (m_savedPlace.states & Qt::WindowMaximized) {
        showMaximized();
    } else {
        showNormal();
        setGeometry(m_savedPlace.rcNormal);
    }
    update();
}
