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

constexpr unsigned kDefaultAppLook = 216;
constexpr int kNavigationWidth = 250;
constexpr int kSmallPicture = 16;
constexpr int kPagePicture = 24;

const QString kApplicationTitle = QStringLiteral("Quorvin Video Player");
// What the two panes must have room for.
const QString kStateWidthText =
    QStringLiteral("Playing video now     Frames Per Second 00:00:000000    Length 00:00:000000");
const QString kTimeWidthText = QStringLiteral("00:00:00/00:00:0000000");

using Command = CPlayerCommands::Command;
using Place = CPlayerCommands::Place;

// Picture nIndex of a strip of square pictures, with one colour transparent.
QPixmap StripPicture(Picture stripPicture, int nIndex, int nSize, const QColor& transparent)
{
    const QPixmap strip(PicturePath(stripPicture));
    if (strip.isNull() || (nIndex + 1) * nSize > strip.width())
        return {};
    QPixmap picture = strip.copy(nIndex * nSize, 0, nSize, nSize);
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
    setWindowIcon(QIcon(PicturePath(Picture::ProgramIcon)));
    setMinimumSize(800, 600);
    setDockOptions(QMainWindow::AnimatedDocks);
    // A right click that reaches the frame itself opens nothing either.
    setContextMenuPolicy(Qt::PreventContextMenu);

    ApplyApplicationLook(QSettings().value(SettingsKeys::kApplicationLook, kDefaultAppLook).toUInt());
    // The window's own commands, each where the table places it; their keys
    // work in the whole window.
    m_pCommands = std::make_unique<CPlayerCommands>(*this, CPlayerCommands::Owner::Frame);
    BuildRibbon();
    BuildStatusBar();
    CreateNavigationBar();
    BuildCaptionBar();

    auto* pCentral = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pCentral);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_captionBar);
    m_pView->setParent(pCentral);
    m_pView->setObjectName(QStringLiteral("PlayerView"));
    pLayout->addWidget(m_pView, 1);
    setCentralWidget(pCentral);

    ToggleNavigationBar();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::ApplyApplicationLook(unsigned nId)
{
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
    QSettings().setValue(SettingsKeys::kApplicationLook, nId);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::BuildRibbon()
{
    m_ribbonBar = new CMFCRibbonBarQuiet(this);
    const QColor magenta(255, 0, 255);
    Action(Command::OpenFile).setIcon(StripPicture(Picture::FileStrip, 0, kSmallPicture, magenta));
    Action(Command::Exit).setIcon(StripPicture(Picture::FileStrip, 15, kSmallPicture, magenta));
    Action(Command::About).setIcon(StripPicture(Picture::PanelStrip, 0, kSmallPicture, magenta));
    connect(&Action(Command::ExportClip), &QAction::triggered, this, &CMainFrame::ExportClipWanted);
    connect(&Action(Command::KeyboardShortcuts), &QAction::triggered, this,
            [this] { CKeyboardShortcutsDlg(this).exec(); });
    connect(&Action(Command::Exit), &QAction::triggered, this, &QWidget::close);
    connect(&Action(Command::StatusBar), &QAction::toggled, this,
            [this](bool bShow) { statusBar()->setVisible(bShow); });
    connect(&Action(Command::CaptionBar), &QAction::triggered, this, [this] { OnViewCaptionBar(); });
    connect(&Action(Command::FileNames), &QAction::toggled, this,
            [this](bool bShow) { PlayListTree().ShowFileNames(bShow); });

    // The application button's menu and the "View" tab with its one panel.
    auto* pFileMenu = new QMenu(m_ribbonBar);
    auto* pViewPanel = new QMenu(m_ribbonBar);
    auto* pHeading = new QWidgetAction(pViewPanel);
    auto* pHeadingLabel = new QLabel(QStringLiteral("View"), pViewPanel);
    pHeadingLabel->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px 8px;"));
    pHeading->setDefaultWidget(pHeadingLabel);
    pHeading->setIcon(StripPicture(Picture::PanelStrip, 7, kSmallPicture, magenta));
    pViewPanel->addAction(pHeading);
    for (const CPlayerCommands::Row& row : CPlayerCommands::Table()) {
        if (row.owner != CPlayerCommands::Owner::Frame)
            continue;
        QAction& action = Action(row.command);
        switch (row.place) {
        case Place::FileMenuAfterLine:
            pFileMenu->addSeparator();
            pFileMenu->addAction(&action);
            break;
        case Place::FileMenu:
            pFileMenu->addAction(&action);
            break;
        case Place::ViewMenu:
            pViewPanel->addAction(&action);
            break;
        case Place::Tabs:
            m_ribbonBar->AddToTabs(&action);
            break;
        case Place::None:
        case Place::CaptionButton:
        case Place::CaptionBar:
            break; // keys only, or the caption bar's (BuildCaptionBar)
        }
    }
    m_ribbonBar->SetApplicationButton(QPixmap(PicturePath(Picture::FileButton)), QStringLiteral("File"),
                                      pFileMenu);
    pViewPanel->setToolTipsVisible(true);
    m_ribbonBar->AddCategory(QStringLiteral("View"), pViewPanel);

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
    m_pTimePane = new QLabel(QString(17, QLatin1Char(' ')), pBar);
    m_pTimePane->setObjectName(QStringLiteral("TimePane"));
    m_pTimePane->setMinimumWidth(m_pTimePane->fontMetrics().horizontalAdvance(kTimeWidthText) + 12);
    m_pTimePane->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pTimePane->setTextFormat(Qt::PlainText);
    m_pTimePane->setToolTip(QStringLiteral("The media time of the picture on screen and its frame number; "
                                           "frames count from 1 (the first frame is frame 1)"));
    m_pClockPane = new CClockPane(pBar);
    pBar->addPermanentWidget(m_pClockPane);
    pBar->addPermanentWidget(m_pTimePane);
}

void CMainFrame::CreateNavigationBar()
{
    m_navigationBar = new COutlookBar(this);
    m_navigationBar->setObjectName(QStringLiteral("NavigationBar"));
    CControlOutLook* pSwitcher = m_navigationBar->GetUnderlyingWindow();

    m_playListPage->setParent(pSwitcher);
    m_playListPage->setObjectName(QStringLiteral("VideosPage"));
    pSwitcher->AddTab(m_playListPage, QStringLiteral("Videos"),
                      StripPicture(Picture::PageStrip, 2, kPagePicture, QColor(255, 0, 255)));
    m_snapshotPage->setParent(pSwitcher);
    m_snapshotPage->setObjectName(QStringLiteral("SnapshotsPage"));
    pSwitcher->AddTab(m_snapshotPage, QStringLiteral("Snapshots"),
                      StripPicture(Picture::PageStrip, 3, kPagePicture, QColor(255, 0, 255)));

    // Page-change animation as the user's settings say, on unless switched off.
    pSwitcher->EnableAnimation(QSettings().value(SettingsKeys::kOutlookAnimation, 1).toInt() != 0);

    addDockWidget(Qt::LeftDockWidgetArea, m_navigationBar);
    resizeDocks({m_navigationBar}, {kNavigationWidth}, Qt::Horizontal);
    // Shown by the first ToggleNavigationBar.
    m_navigationBar->hide();
}

void CMainFrame::AddMarkersPage(QWidget* pPage)
{
    CControlOutLook* pSwitcher = m_navigationBar->GetUnderlyingWindow();
    pPage->setParent(pSwitcher);
    pPage->setObjectName(QStringLiteral("MarkersPage"));
    pSwitcher->AddTab(pPage, QStringLiteral("Markers"),
                      StripPicture(Picture::PageStrip, 1, kPagePicture, QColor(255, 0, 255)));
}

void CMainFrame::AddDisclosuresPage(QWidget* pPage)
{
    AddPage(pPage, QStringLiteral("DisclosuresPage"), QStringLiteral("Disclosures"));
}

void CMainFrame::AddPage(QWidget* pPage, const QString& strName, const QString& strTitle)
{
    CControlOutLook* pSwitcher = m_navigationBar->GetUnderlyingWindow();
    pPage->setParent(pSwitcher);
    pPage->setObjectName(strName);
    pSwitcher->AddTab(pPage, strTitle,
                      StripPicture(Picture::PageStrip, 1, kPagePicture, QColor(255, 0, 255)));
}

void CMainFrame::BuildCaptionBar()
{
    m_captionBar = new CNoCloseCaptionBar(this);
    m_captionBar->SetBitmap(QPixmap(PicturePath(Picture::CaptionInfo)), QStringLiteral("Important"),
                            QStringLiteral("Information"));
    for (const CPlayerCommands::Row& row : CPlayerCommands::Table()) {
        if (row.owner != CPlayerCommands::Owner::Frame)
            continue;
        if (row.place == Place::CaptionButton)
            m_captionBar->SetButton(&Action(row.command));
        else if (row.place == Place::CaptionBar)
            m_captionBar->AddButton(&Action(row.command))->setObjectName(QStringLiteral("PlayAllCameras"));
    }
}

void CMainFrame::EnablePlayAllCamerasButton(bool bEnable)
{
    Action(Command::PlayAllCameras).setEnabled(bEnable);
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
    if (pData == nullptr || !pData->hasUrls() || pData->urls().size() != 1 || !pData->urls().first().isLocalFile())
        return {};
    return pData->urls().first().toLocalFile();
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!DroppedPath(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QString strPath = DroppedPath(pEvent->mimeData());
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
    // Enabled, the button has the table's label and tooltip; disabled,
    // neither.
    const CPlayerCommands::Row& row = CPlayerCommands::RowOf(Command::AuditLog);
    QAction& auditLog = Action(Command::AuditLog);
    auditLog.setEnabled(bEnable);
    auditLog.setText(bEnable ? row.strLabel : QString());
    auditLog.setToolTip(bEnable ? row.strToolTip : QString());
}

void CMainFrame::OnViewCaptionBar()
{
    m_captionBar->setVisible(!m_captionBar->isVisible());
    Action(Command::CaptionBar).setChecked(m_captionBar->isVisible());
}

namespace {

void ShowPaneText(QLabel& pane, const QString& strText)
{
    pane.setText(strText);
    // Painted now: the status texts follow the engine while the UI thread
    // may be busy.
    pane.repaint();
}

} // namespace

void CMainFrame::SetStateText(const QString& strText)
{
    ShowPaneText(*m_pStatePane, strText);
}

void CMainFrame::SetTimeText(const QString& strText)
{
    ShowPaneText(*m_pTimePane, strText);
}

void CMainFrame::ShowDocumentTitle(const QString& strTitle)
{
    setWindowTitle(strTitle + " - " + kApplicationTitle);
}

QString CMainFrame::StateText() const
{
    return m_pStatePane->text();
}

QString CMainFrame::TimeText() const
{
    return m_pTimePane->text();
}

CPlayListTreeCtrl& CMainFrame::PlayListTree() const
{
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
    QMainWindow::closeEvent(pEvent);
    if (pEvent->isAccepted())
        emit Closed();
}

void CMainFrame::ShowViewFullScreen(bool bFullScreen)
{
    if (bFullScreen == m_savedPlace.bActive)
        return;
    // The view keeps its native video window: the main window itself goes
    // full screen rather than the view being moved out of it.
    if (bFullScreen) {
        m_savedPlace.bActive = true;
        m_savedPlace.rcNormal = geometry();
        m_savedPlace.states = windowState();
        m_savedPlace.bRibbon = menuWidget() != nullptr && menuWidget()->isVisible();
        m_savedPlace.bStatusBar = statusBar()->isVisible();
        m_savedPlace.bCaptionBar = m_captionBar->isVisible();
        if (menuWidget() != nullptr)
            menuWidget()->hide();
        statusBar()->hide();
        m_captionBar->hide();
        m_navigationBar->hide();
        if (QWindow* pWindow = windowHandle())
            pWindow->setFlag(Qt::WindowStaysOnTopHint, true);
        // Without a window manager nobody sizes a full-screen window.
        if (const QScreen* pScreen = screen())
            setGeometry(pScreen->geometry());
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
    if (m_savedPlace.states & Qt::WindowMaximized) {
        showMaximized();
    } else {
        showNormal();
        setGeometry(m_savedPlace.rcNormal);
    }
    update();
}
