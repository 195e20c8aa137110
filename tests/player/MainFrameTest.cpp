// The main window: its bars, texts and commands, the navigation toggle, the
// status texts and the document's File Open branches.

#include "PlayerTestSupport.h"
#include "ShellFixture.h"
#include "UiStallMeter.h"

#include "player/CQVVPlayerView.h"
#include "player/CTransportStrip.h"

#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "library/CVideoFile.h"
#include "player/CControlOutLook.h"
#include "player/CElidedLabel.h"
#include "player/CKeyboardShortcutsDlg.h"
#include "player/CMFCRibbonBarQuiet.h"
#include "player/CNoCloseCaptionBar.h"
#include "player/COutlookBar.h"
#include "player/CPlayListWnd.h"
#include "player/CSeparatorEx.h"
#include "player/CUnlistedFilesDlg.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <set>

#include <filesystem>

using namespace qvvtest;

namespace {

using MainFrameTest = ShellFixture;

// Made by the fixture and not yet shown: the frame's smallest size, its title with no video chosen
// and both status panes as they stand at start.
TEST_F(MainFrameTest, AFreshWindowShowsItsBarsWithTheirTexts)
{
    EXPECT_EQ(m_pFrame->minimumSize(), QSize(800, 600));
    EXPECT_EQ(m_pFrame->windowTitle(), QStringLiteral("No Selection Made. - Quorvin Video Player"));
    EXPECT_EQ(m_pFrame->PaneText(ID_STATUSBAR_PANE_STATE), QStringLiteral("Ready"));
    // The time pane starts as exactly 28 spaces, not as an empty text, so a change to that count
    // fails here.
    EXPECT_EQ(m_pFrame->PaneText(ID_STATUSBAR_PANE_TIME), QString(28, QLatin1Char(' ')));

    EXPECT_EQ(m_pFrame->NavigationBar().windowTitle(), QStringLiteral("Shortcuts"));
    // With no dock widget features the navigation bar cannot be closed, moved or floated off the
    // frame.
    EXPECT_EQ(m_pFrame->NavigationBar().features(), QDockWidget::NoDockWidgetFeatures);
    CControlOutLook& pages = *m_pFrame->NavigationBar().GetUnderlyingWindow();
    // Five pages, in this order; the first is active at start.
    ASSERT_EQ(pages.GetTabCount(), 5);
    EXPECT_EQ(pages.TabButton(0)->text(), QStringLiteral("Videos"));
    EXPECT_EQ(pages.TabButton(1)->text(), QStringLiteral("Snapshots"));
    EXPECT_EQ(pages.TabButton(2)->text(), QStringLiteral("Markers"));
    EXPECT_EQ(pages.TabButton(3)->text(), QStringLiteral("Disclosures"));
    EXPECT_EQ(pages.TabButton(4)->text(), QStringLiteral("Redactions"));
    EXPECT_EQ(pages.GetActiveTab(), 0);
    // The page is changed by a click on its button rather than by a setter, so the button's own
    // connection is what is checked.
    QTest::mouseClick(pages.TabButton(1), Qt::LeftButton);
    EXPECT_EQ(pages.ActiveCaption(), QStringLiteral("Snapshots"));

    // One row per command: its id, its text with the & that marks the mnemonic, and whether it can
    // be checked. The About command is expected to have an empty text.
    const struct {
        int nId;
        const char* strText;
        bool bCheckable;
    } kCommands[] = {{ID_FILE_OPEN, "&Open...", false},
                     {ID_APP_EXIT, "E&xit", false},
                     {ID_VIEW_STATUS_BAR, "Status Bar", true},
                     {ID_VIEW_CAPTION_BAR, "Caption Bar", true},
                     {ID_APP_ABOUT, "", false},
                     {ID_VIEW_AUDIT_LOG, "View Audit Log", false}};
    // Each action is looked up by its id and must carry that same id in its data, so a lookup that
    // returns the wrong action fails on the first check.
    for (const auto& command : kCommands) {
        QAction* pAction = m_pFrame->CommandAction(command.nId);
        ASSERT_NE(pAction, nullptr) << command.nId;
        EXPECT_EQ(pAction->data().toInt(), command.nId);
        EXPECT_EQ(pAction->text(), QString::fromLatin1(command.strText)) << command.nId;
        EXPECT_EQ(pAction->isCheckable(), command.bCheckable) << command.nId;
    }
    // Only Open has a key among these; the caption and status bar commands are checked for their
    // status and tool tips instead.
    EXPECT_EQ(m_pFrame->CommandAction(ID_FILE_OPEN)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(m_pFrame->CommandAction(ID_VIEW_CAPTION_BAR)->statusTip(),
              QStringLiteral("Show or hide the caption bar"));
    EXPECT_EQ(m_pFrame->CommandAction(ID_VIEW_STATUS_BAR)->toolTip(), QStringLiteral("Toggle Status Bar"));
    // Where the frame number shows, it says how frames are counted.
    bool bCounted = false;
    // Every label of the status bar is looked at; one tool tip with the phrase is enough.
    for (const QLabel* pPane : m_pFrame->statusBar()->findChildren<QLabel*>())
        bCounted = bCounted || pPane->toolTip().contains(QStringLiteral("frames count from 1"));
    EXPECT_TRUE(bCounted);
}

// The keys bound anywhere in the frame, by QShortcut or by QAction, must be the very keys the F1
// dialog lists: a bound key that is not listed fails, and so does a listed key nothing binds.
TEST_F(MainFrameTest, F1ListsEveryKeyTheWindowBindsAndNoOther)
{
    // Sets of key texts: a key bound twice, or listed under two groups, counts once, so only which
    // keys appear is compared, not how often.
    std::set<QString> arrBound;
    for (const QShortcut* pShortcut : m_pFrame->findChildren<QShortcut*>())
        arrBound.insert(pShortcut->key().toString());
    for (const QAction* pAction : m_pFrame->findChildren<QAction*>())
        for (const QKeySequence& key : pAction->shortcuts())
            arrBound.insert(key.toString());
    std::set<QString> arrListed;
    // Each shortcut of the dialog may list more than one key, and each key is taken.
    for (const CKeyboardShortcutsDlg::Group& group : CKeyboardShortcutsDlg::Groups())
        for (const CKeyboardShortcutsDlg::Shortcut& shortcut : group.arrShortcuts)
            for (const QKeySequence& key : shortcut.arrKeys)
                arrListed.insert(key.toString());
    EXPECT_EQ(arrListed, arrBound);

    QAction* pKeys = m_pFrame->CommandAction(ID_KEYBOARD_SHORTCUTS);
    ASSERT_NE(pKeys, nullptr);
    // F1 itself is one of the bound keys, so it has to be among the listed ones too.
    EXPECT_EQ(pKeys->shortcut(), QKeySequence(Qt::Key_F1));
    QString strTitle;
    int nRows = 0;
    // Queued before the trigger: it runs once events are processed with the dialog open, reads its
    // title and its number of rows, and rejects it so the test can go on.
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no modal dialog up nothing is read: the title stays empty and the row count 0, and
        // the checks below fail.
        if (pDialog == nullptr)
            return;
        strTitle = pDialog->windowTitle();
        if (const auto* pList = pDialog->findChild<QTreeWidget*>())
            nRows = pList->topLevelItemCount();
        pDialog->reject();
    });
    pKeys->trigger();
    EXPECT_EQ(strTitle, QStringLiteral("Keyboard Shortcuts"));
    // A heading per group and a row per shortcut.
    std::size_t nExpected = 0;
    // One heading row per group plus one row per shortcut: groups of 3 and 2 shortcuts make 2 + 5
    // = 7 rows.
    for (const CKeyboardShortcutsDlg::Group& group : CKeyboardShortcutsDlg::Groups())
        nExpected += 1 + group.arrShortcuts.size();
    EXPECT_EQ(static_cast<std::size_t>(nRows), nExpected);
}

TEST_F(MainFrameTest, TheNavigationButtonHidesTheBarAndShowsItAgain)
{
    // A child widget is not visible while its window is hidden, so the frame is shown and exposed
    // before any isVisible check.
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    EXPECT_TRUE(m_pFrame->IsNavigationShown());
    EXPECT_TRUE(m_pFrame->NavigationBar().isVisible());
    // Each toggle flips both the frame's own flag and the bar's visibility; two toggles must bring
    // both back.
    m_pFrame->ToggleNavigationBar();
    EXPECT_FALSE(m_pFrame->IsNavigationShown());
    EXPECT_FALSE(m_pFrame->NavigationBar().isVisible());
    m_pFrame->ToggleNavigationBar();
    EXPECT_TRUE(m_pFrame->IsNavigationShown());
    EXPECT_TRUE(m_pFrame->NavigationBar().isVisible());
}

TEST_F(MainFrameTest, TheCaptionBarCommandTogglesTheBarAndTheButtonKeepsItsState)
{
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    QAction* pCaption = m_pFrame->CommandAction(ID_VIEW_CAPTION_BAR);
    // The audit log command stays enabled through both toggles of the caption bar; the bar's
    // button belongs to the caption bar, not its state.
    ASSERT_TRUE(m_pFrame->CommandAction(ID_VIEW_AUDIT_LOG)->isEnabled());
    pCaption->trigger();
    EXPECT_FALSE(m_pFrame->CaptionBar().isVisible());
    EXPECT_FALSE(pCaption->isChecked());
    EXPECT_TRUE(m_pFrame->CommandAction(ID_VIEW_AUDIT_LOG)->isEnabled());
    pCaption->trigger();
    EXPECT_TRUE(m_pFrame->CaptionBar().isVisible());
    EXPECT_TRUE(pCaption->isChecked());
    // Shown again, the caption bar's button is both enabled and visible.
    EXPECT_TRUE(m_pFrame->CaptionBar().Button()->isEnabled());
    EXPECT_TRUE(m_pFrame->CaptionBar().Button()->isVisible());

    // Without an audit log the button has no label: it is not shown at all.
    m_pFrame->EnableAuditLogButton(false);
    // The button is hidden outright rather than greyed out, and shown again with its text once
    // enabled.
    EXPECT_FALSE(m_pFrame->CaptionBar().Button()->isVisible());
    m_pFrame->EnableAuditLogButton(true);
    EXPECT_TRUE(m_pFrame->CaptionBar().Button()->isVisible());
    EXPECT_EQ(m_pFrame->CaptionBar().Button()->text(), QStringLiteral("View Audit Log"));

    QAction* pStatus = m_pFrame->CommandAction(ID_VIEW_STATUS_BAR);
    // The status bar command toggles the status bar's visibility the same way.
    pStatus->trigger();
    EXPECT_FALSE(m_pFrame->statusBar()->isVisible());
    pStatus->trigger();
    EXPECT_TRUE(m_pFrame->statusBar()->isVisible());
}

TEST_F(MainFrameTest, StatusTextsGoToTheirPanes)
{
    // As the view sends them.
    emit m_pFrame->GetActiveView()->StateTextChanged(QStringLiteral("Playing..."));
    // The signals are emitted straight from the view, as playback would, with no video playing.
    emit m_pFrame->GetActiveView()->TimeTextChanged(QStringLiteral("00:00:01/00:00:05"));
    // Each text lands in its own pane: the state text in the state pane and the time text in the
    // time pane.
    EXPECT_EQ(m_pFrame->PaneText(ID_STATUSBAR_PANE_STATE), QStringLiteral("Playing..."));
    EXPECT_EQ(m_pFrame->PaneText(ID_STATUSBAR_PANE_TIME), QStringLiteral("00:00:01/00:00:05"));
}

// Both the ribbon bar and the frame itself are sent a mouse context menu event; after the events
// are processed no popup may be active.
TEST_F(MainFrameTest, RightClicksOpenNoMenu)
{
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    for (QWidget* pTarget :
         {static_cast<QWidget*>(&m_pFrame->RibbonBar()), static_cast<QWidget*>(m_pFrame)}) {
        // The event carries the point (5, 5) in the target's coordinates and the same point mapped
        // to the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pTarget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(pTarget, &event);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(MainFrameTest, TheStoredLookIsWrittenBackUnchanged)
{
    // The fixture's frame is deleted first, so the frame made next reads the stored look when it
    // is created.
    delete m_pFrame;
    QSettings().setValue(QStringLiteral("ApplicationLook"), 210);
    m_pFrame = m_app.CreateMainFrame();
    ASSERT_NE(m_pFrame, nullptr);
    EXPECT_EQ(m_app.AppLook(), 210u);
    QSettings settings;
    // sync writes what is pending and reads back what was stored, so the value checked is the one
    // in the settings store.
    settings.sync();
    // The stored 210 comes back as it was, after the new frame has read it.
    EXPECT_EQ(settings.value(QStringLiteral("ApplicationLook")).toInt(), 210);
    // The new frame's fill is let finish before the test ends.
    WaitForFill();
}

TEST_F(MainFrameTest, ThePageChangeAnimationFollowsItsSetting)
{
    // Two cases: with no stored setting the pages animate; with 0 stored they do not.
    for (const auto& [value, bAnimated] : {std::pair{QVariant(), true}, std::pair{QVariant(0), false}}) {
        delete m_pFrame;
        // A QVariant that is not valid stands for no setting at all, so the key is removed rather
        // than written.
        if (value.isValid())
            QSettings().setValue(QStringLiteral("OutlookAnimation"), value);
        else
            QSettings().remove(QStringLiteral("OutlookAnimation"));
        m_pFrame = m_app.CreateMainFrame();
        ASSERT_NE(m_pFrame, nullptr);
        EXPECT_EQ(m_pFrame->NavigationBar().GetUnderlyingWindow()->IsAnimationEnabled(), bAnimated);
        WaitForFill();
    }
    // Removed at the end, so the tests run after this one find no setting.
    QSettings().remove(QStringLiteral("OutlookAnimation"));
}

TEST_F(MainFrameTest, TheOpenDialogOffersThePackageAndMediaTypes)
{
    // The dialog is deleted by the unique_ptr when the test ends.
    std::unique_ptr<QFileDialog> pDialog(CQVVPlayerDoc::MakeOpenDialog(m_pFrame));
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Media Files"));
    EXPECT_EQ(pDialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(pDialog->defaultSuffix(), QStringLiteral("qvplayer"));
    EXPECT_EQ(pDialog->nameFilters(), QStringList({"QV Player (*.qvplayer)", "TS Files (*.ts)",
                                                   "MPEG Files (*.mpg *mpeg *.mp4)", "Flash Files (*.flv)"}));
}

// A metadata file naming both cameras' microphones alike.
std::string MicrophoneNames(const std::string& strLeft, const std::string& strRight)
{
    // Builds a metadata text of two stream elements, numbered 1 and 2, both with the same two
    // names: ("A", "B") gives two lines each with audio-left="A" audio-right="B".
    std::string strStreams;
    for (const char* strNum : {"1", "2"})
        strStreams += std::string("    <stream num=\"") + strNum + "\" audio-left=\"" + strLeft +
                      "\" audio-right=\"" + strRight + "\"/>\n";
    return "<?xml version=\"1.0\"?>\n<recordingMetadata>\n  <streams>\n" + strStreams +
           "  </streams>\n</recordingMetadata>\n";
}

TEST_F(MainFrameTest, TheViewShowsTheMicrophonesOfTheVideoItPlaysNotOfTheSelection)
{
    // The first event of the fixture's package gets its metadata file; the library is read again
    // and the tree filled so the current video carries those names.
    m_folder.File("pkg/CAR01_20150612_093000/event.xml", MicrophoneNames("Officer Mic", "Partner Mic"));
    m_app.LoadVideoLibrary();
    Tree().Populate();
    ASSERT_NE(m_pFrame->GetCurrentVideo(), nullptr);
    ASSERT_EQ(m_pFrame->GetCurrentVideo()->GetAudioLeft(), "Officer Mic");
    // The whole names: a long one is drawn elided.
    const auto labels = [this] {
        const CQVVPlayerView& view = *m_pFrame->GetActiveView();
        return std::pair{view.Strip().LeftMicLabel().FullText(), view.Strip().RightMicLabel().FullText()};
    };

    // A file of another folder, opened while a library video is selected,
    // shows its own folder's names; one from a folder without metadata the
    // default names.
    m_folder.File("elsewhere/2/names.xml", MicrophoneNames("Left Two", "Right Two"));
    // A file outside the library, in a folder with its own names.xml: the labels follow that
    // folder, not the video selected in the tree.
    Doc().OpenChosenPath(m_folder.File("elsewhere/2/clip.mp4"));
    EXPECT_EQ(labels(), std::pair(QStringLiteral("Left Two"), QStringLiteral("Right Two")));
    // A folder with no metadata at all gives the default names.
    Doc().OpenChosenPath(m_folder.File("bare/clip.mp4"));
    EXPECT_EQ(labels(), std::pair(QStringLiteral("Wireless"), QStringLiteral("Cabin")));

    // A library video activated in the tree shows the names its scan read.
    emit Tree().VideoActivated(m_pFrame->GetCurrentVideo());
    // Activating the library video again puts back the names its scan read, after two other files
    // were opened.
    EXPECT_EQ(labels(), std::pair(QStringLiteral("Officer Mic"), QStringLiteral("Partner Mic")));
}

TEST_F(MainFrameTest, FileOpenOpensAPackageOnlyForTheExactExtension)
{
    // A second package of three events is made beside the fixture's; the library still holds the
    // fixture's two until a package is opened.
    MakePackage(m_folder, "other", {"BWC07", "BWC08", "BWC09"});
    const std::string strMarker = m_folder.File("other/export.qvplayer");

    // Capital letters: played as a media file, the library stays.
    const std::string strUpper = m_folder.File("other/EXPORT.QVPLAYER");
    // The upper-case name is not the package extension: it is played as a media file, titled by
    // its name without extension, and the library keeps its 2 events.
    Doc().OpenChosenPath(strUpper);
    EXPECT_EQ(Doc().GetVideoPath(), strUpper);
    EXPECT_EQ(Doc().GetTitle(), IsolatedText(std::string("EXPORT")));
    EXPECT_EQ(m_app.Library().GetSize(), 2);

    // The exact extension: the folder becomes the package, which replaces
    // what was on screen (no video, no title until one is chosen); the
    // tree refills on the posted refresh.
    Doc().OpenChosenPath(strMarker);
    // The marker's folder becomes the base folder and the library holds its 3 events, while the
    // title, the video path and the tree are all cleared.
    EXPECT_EQ(m_app.BaseFolder(), m_folder.Path("other"));
    EXPECT_EQ(m_app.Library().GetSize(), 3);
    EXPECT_EQ(Doc().GetTitle(), QStringLiteral("No Selection Made."));
    EXPECT_TRUE(Doc().GetVideoPath().empty());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    // Delivers only the posted refresh for the frame, now; until then the tree stays empty.
    QCoreApplication::sendPostedEvents(m_pFrame, WM_REFRESH_LIBRARY);
    EXPECT_EQ(Tree().topLevelItemCount(), 3);
    // The third event's display name, built by EventDisplayName from the text shown here.
    EXPECT_EQ(Tree().topLevelItem(2)->text(0), EventDisplayName("BWC09 / Imported On: 2015-06-12"));

    // A media file: played, titled by its name without the extension.
    const std::string strClip = m_folder.File("clips/night shift.mp4");
    Doc().OpenChosenPath(strClip);
    EXPECT_EQ(Doc().GetVideoPath(), strClip);
    // A space in the name is kept as it is in the title.
    EXPECT_EQ(Doc().GetTitle(), IsolatedText(std::string("night shift")));
    EXPECT_EQ(m_pFrame->windowTitle(), IsolatedText(std::string("night shift")) + " - Quorvin Video Player");

    // An empty path gives the title shown when nothing is selected.
    Doc().SetTitleFromPath("");
    EXPECT_EQ(Doc().GetTitle(), QStringLiteral("No Selection Made."));
}

TEST_F(MainFrameTest, AFolderOrFileDroppedOnTheWindowOpensAsFileOpenOpensIt)
{
    MakePackage(m_folder, "dropped", {"BWC07", "BWC08", "BWC09"});
    // Sends a drag enter and, only if it was accepted, the drop; returns whether the drop was
    // accepted, and false when the enter was refused.
    const auto drop = [this](const QList<QUrl>& arrUrls) {
        QMimeData data;
        data.setUrls(arrUrls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pFrame, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pFrame, &dropped);
        return dropped.isAccepted();
    };

    // Two items, or a web address: refused, nothing changes.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(QString::fromStdString(m_folder.Path("dropped"))),
                       QUrl::fromLocalFile(QString::fromStdString(m_folder.Path("pkg")))}));
    // A web address is refused like two items; the library keeps its 2 events after both.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/clip.mp4"))}));
    EXPECT_EQ(m_app.Library().GetSize(), 2);

    // A package folder: it becomes the package and the tree shows its events.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(m_folder.Path("dropped")))}));
    // A dropped package folder becomes the base folder as the marker file does on File Open, and
    // the tree fills on the posted refresh.
    EXPECT_EQ(m_app.BaseFolder(), m_folder.Path("dropped"));
    QCoreApplication::sendPostedEvents(m_pFrame, WM_REFRESH_LIBRARY);
    EXPECT_EQ(Tree().topLevelItemCount(), 3);

    // A video: played as File Open plays it.
    const std::string strClip = m_folder.File("clips/dropped clip.mp4");
    // A dropped video file is played and becomes the document's video path.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(strClip))}));
    EXPECT_EQ(Doc().GetVideoPath(), strClip);
}

TEST_F(MainFrameTest, WithoutAPackageTheTreeSaysHowToOpenOne)
{
    // An empty folder as the base: reading and filling give no events at all.
    m_app.SetBaseFolder(m_folder.Folder("nothing here"));
    m_app.LoadVideoLibrary();
    Tree().Populate();
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    ASSERT_EQ(Tree().topLevelItemCount(), 0);
    // The text is drawn where the videos would be, and goes with the first
    // item: below the first row, the two pictures differ.
    EXPECT_TRUE(CPlayListTreeCtrl::EmptyText().contains(QStringLiteral("Ctrl+O")));
    // The viewport is grabbed empty, then with one item added, both at the same size.
    const QImage empty = Tree().viewport()->grab().toImage();
    auto* pItem = new QTreeWidgetItem(QStringList{QStringLiteral("x")});
    Tree().addTopLevelItem(pItem);
    const QImage filled = Tree().viewport()->grab().toImage();
    // The item is deleted again, so the tree is empty as before.
    delete pItem;
    ASSERT_EQ(empty.size(), filled.size());
    int nChanged = 0;
    // The top 30 pixels are skipped, where the added row draws itself; more than 100 pixels
    // changed below it means the empty tree drew a text that the item took away.
    for (int y = 30; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            nChanged += empty.pixel(x, y) != filled.pixel(x, y) ? 1 : 0;
    EXPECT_GT(nChanged, 100) << "no text drawn in the empty tree";
}

TEST_F(MainFrameTest, TheVideosPageShowsItsHint)
{
    // The hint text is checked as a string before the window is shown.
    EXPECT_STREQ(CPlayListWnd::HintText(), "Double click a Video to play.");
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    const QRect tree = Tree().geometry();
    // The tree sits 5 pixels in from the page's left and 55 down, with 5 pixels free on each side:
    // a page 300 wide gives a tree 290 wide.
    EXPECT_EQ(tree.topLeft(), QPoint(5, 55));
    EXPECT_EQ(tree.width(), m_pFrame->PlayListPage().width() - 10);
    // The separator spans the page's full width, 9 pixels high, 40 pixels from its top.
    EXPECT_EQ(m_pFrame->PlayListPage().Separator().geometry(),
              QRect(0, 40, m_pFrame->PlayListPage().width(), 9));
}

} // namespace

TEST_F(MainFrameTest, PlayAllCamerasShowsTheEventsCamerasInTheViewAndGoesBack)
{
    // A flat event: one camera.
    m_folder.File("pkg/BWC09_20150611_154500/BWC09_20150611154500_0001.mp4");
    // The new flat event is read and filled beside the fixture's two, giving the three events
    // asserted below.
    m_app.LoadVideoLibrary();
    Tree().Populate();
    QAction* pAllCameras = m_pFrame->CommandAction(ID_PLAY_ALL_CAMERAS);
    ASSERT_NE(pAllCameras, nullptr);
    EXPECT_EQ(pAllCameras->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // The caption bar's button is found by its object name.
    const auto* pButton = m_pFrame->CaptionBar().findChild<QToolButton*>(QStringLiteral("PlayAllCameras"));
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->text(), QStringLiteral("Play All Cameras"));

    // Enabled for the events with two camera folders only.
    ASSERT_EQ(Tree().topLevelItemCount(), 3);
    // Each event is selected in turn; rfind with position 0 matches only at the start, so this is
    // a prefix test on the event's name.
    for (int i = 0; i < Tree().topLevelItemCount(); ++i) {
        Tree().setCurrentItem(Tree().topLevelItem(i));
        ASSERT_NE(Tree().CurrentEvent(), nullptr);
        const bool bTwoCameras = Tree().CurrentEvent()->m_strName.rfind("CAR", 0) == 0;
        EXPECT_EQ(pAllCameras->isEnabled(), bTwoCameras) << Tree().CurrentEvent()->m_strName;
        EXPECT_EQ(pButton->isEnabled(), bTwoCameras);
    }

    CQVVPlayerView& view = *m_pFrame->GetActiveView();
    auto* pGrid = view.findChild<CCameraGridView*>();
    ASSERT_NE(pGrid, nullptr);
    // Selects the first event for which the command is enabled; the loop stops there.
    for (int i = 0; i < Tree().topLevelItemCount() && !pAllCameras->isEnabled(); ++i)
        Tree().setCurrentItem(Tree().topLevelItem(i));
    pAllCameras->trigger();
    // While the grid plays, the view's transport is the grid object itself, compared by address.
    ASSERT_TRUE((&view.Transport() == static_cast<CTransport*>(pGrid)));
    // The cameras' files are read off the UI thread, and shown once read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pGrid->CameraCount() == 2; }, 10000));
    EXPECT_EQ(pGrid->Tile(0)->Name(), QStringLiteral("1"));
    // The empty files cannot play: each camera says so in its own area.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pGrid->Tile(0)->IsFailed() && pGrid->Tile(1)->IsFailed(); }, 10000));

    // Again: back to one video.
    pAllCameras->trigger();
    // Triggered a second time the command goes back to one video: the grid has no cameras and the
    // state pane reads Ready again.
    EXPECT_FALSE((&view.Transport() == static_cast<CTransport*>(pGrid)));
    EXPECT_EQ(pGrid->CameraCount(), 0);
    EXPECT_EQ(m_pFrame->PaneText(ID_STATUSBAR_PANE_STATE), QStringLiteral("Ready"));

    // A video played from the tree ends the grid as well, and the cameras
    // read meanwhile are not shown after it.
    pAllCameras->trigger();
    ASSERT_TRUE((&view.Transport() == static_cast<CTransport*>(pGrid)));
    // Played from the tree while the grid is shown, a video ends the grid.
    emit Tree().VideoActivated(m_pFrame->GetCurrentVideo());
    EXPECT_FALSE((&view.Transport() == static_cast<CTransport*>(pGrid)));
    // 200 ms lets any camera read still under way finish; the grid must still have no cameras
    // after it.
    QTest::qWait(200);
    EXPECT_EQ(pGrid->CameraCount(), 0);
}

TEST_F(MainFrameTest, ViewAuditLogPausesTheCamerasSideBySideAndLetsThemGoOnAfter)
{
    // An event of two playing cameras with its audit log.
    const std::string strEvent = "pkg/CAR03_20150612_093000/";
    // The same clip is copied into camera folders 1 and 2, so both cameras can play.
    for (const char* szCamera : {"1", "2"})
        std::filesystem::copy_file(ClipWithSubtitles(),
                                   m_folder.Folder(strEvent + szCamera) + "/CAR03_20150612093000_0001.mp4");
    // The event's audit log, named after the event's prefix.
    m_folder.File(strEvent + "CAR03.qvva", AuditLogText("CAR03"));
    m_app.LoadVideoLibrary();
    Tree().Populate();
    const auto isCar03 = [&] {
        return Tree().CurrentEvent() != nullptr && Tree().CurrentEvent()->m_strName.rfind("CAR03", 0) == 0;
    };
    // Events are selected in turn until CAR03 is current.
    for (int i = 0; i < Tree().topLevelItemCount() && !isCar03(); ++i)
        Tree().setCurrentItem(Tree().topLevelItem(i));
    ASSERT_TRUE(isCar03());
    CQVVPlayerView& view = *m_pFrame->GetActiveView();
    auto* pGrid = view.findChild<CCameraGridView*>();
    ASSERT_NE(pGrid, nullptr);
    m_pFrame->CommandAction(ID_PLAY_ALL_CAMERAS)->trigger();
    ASSERT_TRUE((&view.Transport() == static_cast<CTransport*>(pGrid)));
    // Waits until the grid plays, its first tile's engine plays and the shared time is past 200.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pGrid->IsPlaying() && pGrid->Tile(0)->IsEnginePlaying() && pGrid->SharedTime() > 200; },
        15000));
    ASSERT_TRUE(m_pFrame->CommandAction(ID_VIEW_AUDIT_LOG)->isEnabled());

    // While the dialog is open the cameras stand still; it is closed after
    // a look.
    bool bDialogSeen = false;
    // Starts true so that a dialog read as playing, or never read, fails the checks; nFirst and
    // nLater stay -1 until read.
    bool bPlayingMeanwhile = true;
    std::int64_t nFirst = -1;
    std::int64_t nLater = -1;
    int nTicks = 0;
    QTimer poll;
    poll.setInterval(50);
    // Polls every 50 ms: the first tick that finds the dialog reads the time and whether the grid
    // plays; ten ticks later, about half a second on, the time is read again and the dialog
    // closed.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || pModal->windowTitle() != QStringLiteral("Audit Log"))
            return;
        bDialogSeen = true;
        if (nFirst < 0) {
            nFirst = pGrid->SharedTime();
            bPlayingMeanwhile = pGrid->IsPlaying();
            return;
        }
        // Half a second on, the time still stands where it stood.
        if (++nTicks < 10)
            return;
        nLater = pGrid->SharedTime();
        static_cast<QDialog*>(pModal)->reject();
    });
    poll.start();
    // The poll closes the dialog from inside, so the trigger returns and the poll can be stopped.
    m_pFrame->CommandAction(ID_VIEW_AUDIT_LOG)->trigger();
    poll.stop();
    ASSERT_TRUE(bDialogSeen);
    EXPECT_FALSE(bPlayingMeanwhile);
    EXPECT_EQ(nLater, nFirst);
    // Closed, the cameras play on.
    EXPECT_TRUE(pGrid->IsPlaying());
    // After closing, the shared time must pass the time read while the dialog was open by more
    // than 200.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pGrid->SharedTime() > nFirst + 200; }, 10000));
}

TEST_F(MainFrameTest, PlayAllCamerasOnThousandsOfNumberedFilesNeverHoldsUpTheWindow)
{
    // Two cameras of 4,000 numbered files, each a movie header stating 1 s.
    const auto box = [](const std::string& strType, const std::string& strContent) {
        // A box is its size in four bytes, highest first, then its four-letter type, then its
        // content: box("ftyp", "isom") is 12 bytes, starting 0, 0, 0, 12.
        const std::size_t nSize = 8 + strContent.size();
        return std::string{static_cast<char>(nSize >> 24), static_cast<char>(nSize >> 16),
                           static_cast<char>(nSize >> 8), static_cast<char>(nSize)} +
               strType + strContent;
    };
    const std::string strMvhd =
        std::string(12, '\0') + std::string("\0\0\x03\xE8\0\0\x03\xE8", 8) + std::string(80, '\0');
    // Every file is the same: an ftyp box, then a moov box holding the mvhd box.
    const std::string strFile = box("ftyp", "isom") + box("moov", box("mvhd", strMvhd));
    // 4,000 files per camera, 8,000 in the event.
    constexpr int kFiles = 4000;
    for (const char* szCamera : {"1", "2"})
        for (int i = 1; i <= kFiles; ++i) {
            char szName[64];
            // The numbers are padded to four digits, so the names sort in number order as text.
            std::snprintf(szName, sizeof szName, "pkg/CAR09_20150612_093000/%s/CAR09_20150612093000_%04d.mp4",
                          szCamera, i);
            m_folder.File(szName, strFile);
        }
    m_app.LoadVideoLibrary();
    Tree().Populate();
    WaitForFill();
    // Events are selected in turn until one whose name starts with CAR09 is current.
    for (int i = 0; i < Tree().topLevelItemCount(); ++i) {
        Tree().setCurrentItem(Tree().topLevelItem(i));
        if (Tree().CurrentEvent() != nullptr && Tree().CurrentEvent()->m_strName.rfind("CAR09", 0) == 0)
            break;
    }
    ASSERT_NE(Tree().CurrentEvent(), nullptr);
    ASSERT_EQ(Tree().CurrentEvent()->m_strName.rfind("CAR09", 0), 0u);
    CQVVPlayerView& view = *m_pFrame->GetActiveView();
    auto* pGrid = view.findChild<CCameraGridView*>();
    ASSERT_NE(pGrid, nullptr);

    // Selecting the event sets its 8,000 files' marks in the tree: that
    // work is let settle first, so the meter measures the command alone.
    for (int nTry = 0; nTry < 50; ++nTry) {
        UiStallMeter quiet;
        QTest::qWait(200);
        if (quiet.LongestMs() < 20)
            break;
    }
    // Measured while the cameras' files are read: until the grid makes its
    // tiles. Each tile's engine is then made on the UI thread, as for any
    // event, however many files it has.
    UiStallMeter stall([&] { return pGrid->CameraCount() == 0; });
    // The meter runs from this trigger until the grid holds its tiles.
    m_pFrame->CommandAction(ID_PLAY_ALL_CAMERAS)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pGrid->CameraCount() == 2; }, 60000));
    const qint64 nStallMs = stall.LongestMs();
    RecordProperty("longest_ui_stall_ms", static_cast<int>(nStallMs));
    EXPECT_LE(nStallMs, 100);
    // Each camera plays its 4,000 files as one recording of 4,000 s.
    EXPECT_EQ(pGrid->Tile(0)->Length(), kFiles * 1000);
    // 4,000 files of 1,000 each give 4,000,000 for either tile.
    EXPECT_EQ(pGrid->Tile(1)->Length(), kFiles * 1000);
    // Triggered again, the view goes back to one video.
    m_pFrame->CommandAction(ID_PLAY_ALL_CAMERAS)->trigger();
}

TEST_F(MainFrameTest, FilesOfThePackageNotInTheListAreCountedListedAndPlayedOnADoubleClick)
{
    // A package with an .mkv beside a camera's video (and one that is a link
    // to a recording outside the package), a flat event with a camera
    // sub-folder, a stray file with a hostile name, and the files a package
    // is expected to hold beside its videos.
    UseNullSoundDevice();
    // A real two-second .mkv in camera 1 of CAR03, without subtitles.
    const std::string strMkv =
        m_folder.Folder("mixed/CAR03_20150612_093000/1") + "/CAR03_20150612093000_2.mkv";
    ClipRecipe recipe;
    recipe.fSeconds = 2.0;
    recipe.bSubtitles = false;
    MakeClip(strMkv, recipe);
    // A copy of it outside the package, reached by a link inside camera 1.
    std::filesystem::copy_file(strMkv, m_folder.Path("outside.mkv"));
    m_folder.Link("mixed/CAR03_20150612_093000/1/CAR03_20150612093000_3.mkv", m_folder.Path("outside.mkv"));
    // The .ts, metadata.xml, the audit log, the checksum list and the package marker are files a
    // package is expected to hold and are not counted.
    m_folder.File("mixed/CAR03_20150612_093000/1/CAR03_20150612093000_1.ts");
    m_folder.File("mixed/CAR03_20150612_093000/1/metadata.xml", "<m/>");
    m_folder.File("mixed/CAR03_20150612_093000/CAR03.qvva", AuditLogText("CAR03"));
    m_folder.File("mixed/FLAT_20150612_093000/FLAT_20150612093000_1.mp4");
    m_folder.File("mixed/FLAT_20150612_093000/2/FLAT_20150612093000_2.mp4");
    // A name with markup, an entity, a newline and a character that turns text direction.
    m_folder.File("mixed/<b>notes &amp; more\n\u202Etxt.exe");
    m_folder.File("mixed/manifest-sha256.txt");
    const std::string strMarker = m_folder.File("mixed/mixed.qvplayer", "package\n");

    // The marker opens the folder as the package; the tree then fills with its two events.
    Doc().OpenChosenPath(strMarker);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Tree().topLevelItemCount() == 2 && !Tree().IsFilling(); }, 10000));
    // Four files are counted: the stray file, the two .mkv files and the video in the flat event's
    // camera folder.
    EXPECT_EQ(m_pFrame->PaneText(ID_STATUSBAR_PANE_STATE),
              QStringLiteral("4 files of the package are not in the list"));
    QAction* pList = m_pFrame->CommandAction(ID_VIEW_UNLISTED_FILES);
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(pList->isEnabled());
    // The frame is shown so that the dialog can be exposed and clicked.
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    pList->trigger();
    auto* pDialog = m_pFrame->findChild<CUnlistedFilesDlg*>();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    const QTreeWidget& list = pDialog->List();
    // The package folder's own file first, then each event's, named from
    // the package; a hostile name shows escaped, on one line.
    const std::pair<QString, const char*> kRows[] = {
        {QStringLiteral("<b>notes &amp; more\\n\\342\\200\\256txt.exe"), "a file no player reads"},
        {QStringLiteral("CAR03_20150612_093000/1/CAR03_20150612093000_2.mkv"), "a video of another type"},
        {QStringLiteral("CAR03_20150612_093000/1/CAR03_20150612093000_3.mkv"), "a video of another type"},
        {QStringLiteral("FLAT_20150612_093000/2/FLAT_20150612093000_2.mp4"),
         "in a camera folder of an event that holds its videos directly"},
    };
    // Exactly four rows, in the order of kRows: path, then the reason.
    ASSERT_EQ(list.topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.topLevelItem(i)->text(0), kRows[i].first) << i;
        EXPECT_EQ(list.topLevelItem(i)->text(1), QString::fromLatin1(kRows[i].second)) << i;
    }

    // A double click on a file no player reads plays nothing, nor on a link
    // out of the package, which the dialog says; on the .mkv it plays the
    // file as if it had been opened by itself.
    const auto doubleClick = [&](int nRow) {
        // Clicks in viewport coordinates, at the centre of the row's rectangle.
        const QPoint at = list.visualItemRect(list.topLevelItem(nRow)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        // Clicks apart, not one long series.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    };
    // Row 0 is the stray file and row 2 the link: neither plays, so the video path stays empty.
    doubleClick(0);
    doubleClick(2);
    EXPECT_EQ(Doc().GetVideoPath(), "");
    const auto* pSummary = pDialog->findChild<QLabel*>(QStringLiteral("UnlistedSummary"));
    ASSERT_NE(pSummary, nullptr);
    // The dialog's summary label says the link leads out of the package.
    EXPECT_TRUE(pSummary->text().contains(QStringLiteral("leads out of the package")))
        << pSummary->text().toStdString();
    doubleClick(1);
    // Row 1, the .mkv inside the package, becomes the document's video path and starts playing.
    EXPECT_EQ(Doc().GetVideoPath(), strMkv);
    CQVVPlayerView& view = *m_pFrame->GetActiveView();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_pFrame->PaneText(ID_STATUSBAR_PANE_STATE).startsWith(QStringLiteral("Playing...")); },
        15000))
        << m_pFrame->PaneText(ID_STATUSBAR_PANE_STATE).toStdString();
    // Stopped, the state pane goes back to Ready.
    view.OnStop();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_pFrame->PaneText(ID_STATUSBAR_PANE_STATE) == QStringLiteral("Ready"); }, 15000));
}
