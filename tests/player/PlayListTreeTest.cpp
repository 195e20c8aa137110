// The play list tree: its items after a fill, the current event, log and
// video after each selection, double clicks, pictures and refills.

#include "ShellFixture.h"

#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"
#include "player/CPlayListNameDelegate.h"

#include <QAction>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <filesystem>

using namespace qvvtest;

namespace {

// Fixture helpers that index the loaded library by event, camera folder and video, so expectations
// compare object pointers rather than paths or labels.
class PlayListTreeTest : public ShellFixture {
  protected:
    // No bounds check: n must be below the library size, which is 2 after the standard fill.
    ParentFolder& Event(int n) const { return *m_app.Library()[n]; }
    // Follows the same indexes as the tree, so Video(0, 1, 2) is the object behind
    // Tree().topLevelItem(0)->child(1)->child(2).
    CVideoFile& Video(int nEvent, int nCamera, int nVideo) const
    {
        return *Event(nEvent).m_arrDirectories[nCamera]->m_arrFiles[nVideo];
    }
    QAction& AuditButton() const { return m_pFrame->Action(CPlayerCommands::Command::AuditLog); }

    // Scrolling first matters because visualItemRect gives an empty rectangle for a row that is
    // off screen. The plain click comes before the double click, as with a real pointer. The frame
    // must be shown and exposed first, since the clicks use viewport coordinates.
    void DoubleClick(QTreeWidgetItem* pItem)
    {
        Tree().scrollToItem(pItem);
        const QPoint centre = Tree().visualItemRect(pItem).center();
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, centre);
    }
};

// The standard fill holds 2 events, 4 camera folders and 12 videos, so the iterator visits 18
// items in all.
TEST_F(PlayListTreeTest, AFillShowsEveryItemExpandedWithTheFirstVideoCurrent)
{
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    int nEvents = 0, nCameras = 0, nVideos = 0;
    for (QTreeWidgetItemIterator it(&Tree()); *it; ++it) {
        QTreeWidgetItem* pItem = *it;
        // Column 0's ItemKindRole data tells events, camera folders and videos apart.
        const int nKind = pItem->data(0, CPlayListTreeCtrl::ItemKindRole).toInt();
        // Only events and folders must be expanded, since videos have no children to show.
        if (nKind != CPlayListTreeCtrl::kVideo) {
            EXPECT_TRUE(pItem->isExpanded()) << pItem->text(0).toStdString();
        }
        if (nKind == CPlayListTreeCtrl::kEvent) {
            ++nEvents;
            // Right after a fill, an event shows image 1 normally and image 0 when selected.
            EXPECT_EQ(CPlayListTreeCtrl::ItemImage(pItem), 1);
            EXPECT_EQ(CPlayListTreeCtrl::ItemSelectedImage(pItem), 0);
        } else {
            // Anything that is not an event is counted here as a camera folder or a video.
            nKind == CPlayListTreeCtrl::kCamera ? ++nCameras : ++nVideos;
            // Right after a fill, folders and videos both show image 2, selected or not.
            EXPECT_EQ(CPlayListTreeCtrl::ItemImage(pItem), 2);
            EXPECT_EQ(CPlayListTreeCtrl::ItemSelectedImage(pItem), 2);
        }
    }
    EXPECT_EQ(nEvents, 2);
    EXPECT_EQ(nCameras, 4);
    EXPECT_EQ(nVideos, 12);

    // The event label wraps its name and its import date in the Unicode isolate marks U+2068 and
    // U+2069. This keeps a right-to-left name from reordering the text around it.
    EXPECT_EQ(Tree().topLevelItem(0)->text(0),
              QString::fromUtf8("\u2068CAR01\u2069 / Imported On: \u20682015-06-12\u2069"));
    EXPECT_EQ(Tree().topLevelItem(0)->child(1)->text(0), QStringLiteral("Camera 2"));
    EXPECT_EQ(Tree().topLevelItem(0)->child(0)->child(2)->text(0), QStringLiteral("Video-3"));

    // After a fill, the first video of the first folder of the first event is current, and the
    // frame's video and log follow it.
    EXPECT_EQ(Tree().currentItem(), Tree().topLevelItem(0)->child(0)->child(0));
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), &Video(0, 0, 0));
    EXPECT_EQ(m_pFrame->GetCurrentLog(), &Event(0).m_auditLogFile.m_log);
    // Event 0 has an available audit log, so the button is enabled and has text and a tool tip.
    EXPECT_TRUE(m_pFrame->IsLogAvailable());
    EXPECT_TRUE(AuditButton().isEnabled());
    EXPECT_EQ(AuditButton().text(), QStringLiteral("View Audit Log"));
    EXPECT_EQ(AuditButton().toolTip(), QStringLiteral("Click to view this event's audit log."));
    // Nothing was opened.
    EXPECT_EQ(Doc().GetVideoPath(), "");
}

// A folder or an event resolves to its event's first video of the first folder, not to the
// folder's own first video. Choosing event 1's second camera therefore gives Video(1, 0, 0).
TEST_F(PlayListTreeTest, SelectingAnEventOrFolderMakesTheEventsFirstVideoCurrent)
{
    // The second event's second camera folder: its event becomes current,
    // with the first video of the event's first folder, and no log.
    Tree().setCurrentItem(Tree().topLevelItem(1)->child(1));
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), &Video(1, 0, 0));
    // The log pointer still names event 1's log, but IsLogAvailable is false. Availability, not
    // the pointer, disables the button and empties its text and tool tip.
    EXPECT_EQ(m_pFrame->GetCurrentLog(), &Event(1).m_auditLogFile.m_log);
    EXPECT_FALSE(m_pFrame->IsLogAvailable());
    EXPECT_FALSE(AuditButton().isEnabled());
    EXPECT_TRUE(AuditButton().text().isEmpty());
    EXPECT_TRUE(AuditButton().toolTip().isEmpty());

    // A video is current itself; the button follows its event's log.
    Tree().setCurrentItem(Tree().topLevelItem(0)->child(1)->child(2));
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), &Video(0, 1, 2));
    EXPECT_TRUE(AuditButton().isEnabled());

    Tree().setCurrentItem(Tree().topLevelItem(1));
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), &Video(1, 0, 0));
    EXPECT_FALSE(AuditButton().isEnabled());
}

// The window must be exposed, because DoubleClick sends real viewport clicks.
TEST_F(PlayListTreeTest, DoubleClickingAVideoHandsItToTheDocument)
{
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    QTreeWidgetItem* pVideo = Tree().topLevelItem(1)->child(1)->child(1);
    DoubleClick(pVideo);
    // The document receives the video's full path, and both the document title and the frame title
    // are built from the event's display name.
    EXPECT_EQ(Doc().GetVideoPath(), Video(1, 1, 1).GetFullPath());
    EXPECT_EQ(Doc().GetTitle(), EventDisplayName(Event(1).GetName()));
    EXPECT_EQ(m_pFrame->windowTitle(), EventDisplayName(Event(1).GetName()) + " - Quorvin Video Player");
}

TEST_F(PlayListTreeTest, FileNamesShowBesideTheLabelsAndOnlyThePlayingVideosRowIsSelected)
{
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    // What a row draws: its text as the delegate gives it.
    const auto drawn = [this](QTreeWidgetItem* pItem) {
        struct Probe : CPlayListNameDelegate {
            using CPlayListNameDelegate::initStyleOption;
        };
        // Assumes column 0's delegate is a CPlayListNameDelegate.
        auto* pDelegate = static_cast<CPlayListNameDelegate*>(Tree().itemDelegateForColumn(0));
        Probe probe;
        probe.SetFileNamesShown(pDelegate->FileNamesShown());
        QStyleOptionViewItem option;
        probe.initStyleOption(&option, Tree().indexFromItem(pItem));
        return option.text;
    };
    QTreeWidgetItem* pVideo = Tree().topLevelItem(0)->child(1)->child(2);
    QTreeWidgetItem* pCamera = Tree().topLevelItem(0)->child(1);
    const QString strFile =
        QString::fromStdString(std::filesystem::path(Video(0, 1, 2).GetFullPath()).filename());
    QAction& command = m_pFrame->Action(CPlayerCommands::Command::FileNames);
    EXPECT_FALSE(command.isChecked());
    EXPECT_EQ(drawn(pVideo), QStringLiteral("Video-3"));
    command.trigger();
    EXPECT_TRUE(command.isChecked());
    // With file names shown, a video row draws its label, three spaces and the isolated file name.
    // The item's own text is unchanged, and folder rows draw just their text.
    EXPECT_EQ(drawn(pVideo), QStringLiteral("Video-3   ") + IsolatedText(strFile));
    EXPECT_EQ(pVideo->text(0), QStringLiteral("Video-3"));
    EXPECT_EQ(drawn(pCamera), pCamera->text(0));
    // To look at: the tree with the file names.
    if (const char* szKeep = std::getenv("QVV_KEEP_WINDOW")) {
        QTest::qWait(300);
        m_pFrame->grab().save(QString::fromLocal8Bit(szKeep) + QStringLiteral("/file-names.png"));
    }
    // A second trigger toggles the command off again.
    command.trigger();
    EXPECT_EQ(drawn(pVideo), QStringLiteral("Video-3"));

    // The row of the video that plays is the one selected; none for a file
    // the tree does not hold.
    EXPECT_EQ(Tree().ShowPlaying(Video(1, 0, 1).GetFullPath()), &Video(1, 0, 1));
    ASSERT_EQ(Tree().selectedItems().size(), 1);
    EXPECT_EQ(Tree().selectedItems()[0], Tree().topLevelItem(1)->child(0)->child(1));
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), &Video(1, 0, 1));
    EXPECT_EQ(Tree().ShowPlaying(m_folder.File("elsewhere/clip.mp4")), nullptr);
    EXPECT_TRUE(Tree().selectedItems().isEmpty());
}

TEST_F(PlayListTreeTest, DoubleClickingAFolderCollapsesItAndFoldersShowTheirState)
{
    m_pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
    QTreeWidgetItem* pCamera = Tree().topLevelItem(0)->child(0);
    DoubleClick(pCamera);
    EXPECT_FALSE(pCamera->isExpanded());
    EXPECT_EQ(Doc().GetVideoPath(), "") << "a folder opens nothing";
    // Every visible folder now shows whether it is open; videos keep the film.
    EXPECT_EQ(CPlayListTreeCtrl::ItemImage(pCamera), 1);
    EXPECT_EQ(CPlayListTreeCtrl::ItemSelectedImage(pCamera), 1);
    EXPECT_EQ(CPlayListTreeCtrl::ItemImage(Tree().topLevelItem(0)->child(1)), 0);
    EXPECT_EQ(CPlayListTreeCtrl::ItemImage(Tree().topLevelItem(1)), 0);
    EXPECT_EQ(CPlayListTreeCtrl::ItemSelectedImage(Tree().topLevelItem(1)), 0);
    EXPECT_EQ(CPlayListTreeCtrl::ItemImage(Tree().topLevelItem(1)->child(0)->child(0)), 2);
}

TEST_F(PlayListTreeTest, EachRowDrawsThePictureOfItsIndexesAndARepaintFollowsAChange)
{
    // Renders an icon at 16 pixels in the given mode, so icons can be compared pixel by pixel.
    const auto picture = [](const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
        return icon.pixmap(16, mode).toImage();
    };
    // Gives the picture for normal index n and selected index n, or a null image when the tree has
    // no icon for that pair.
    const auto stripPicture = [this, &picture](int n) {
        const QIcon* pIcon = Tree().ItemIcon(n, n);
        return pIcon != nullptr ? picture(*pIcon) : QImage();
    };
    // The strip's pictures differ, so a row showing the wrong one is seen.
    ASSERT_FALSE(stripPicture(0).isNull());
    ASSERT_NE(stripPicture(0), stripPicture(1));
    ASSERT_NE(stripPicture(1), stripPicture(2));
    // An image index of 48 with a selected index of 0 gives no icon at all.
    ASSERT_EQ(Tree().ItemIcon(3 * 16, 0), nullptr);

    QTreeWidgetItem* pEvent = Tree().topLevelItem(0);
    QTreeWidgetItem* pCamera = pEvent->child(0);
    // The event's normal and selected-mode pictures match indexes 1 and 0, which are the same
    // values ItemImage and ItemSelectedImage report.
    EXPECT_EQ(picture(pEvent->icon(0)), stripPicture(1));
    EXPECT_EQ(picture(pEvent->icon(0), QIcon::Selected), stripPicture(0));
    EXPECT_EQ(picture(pCamera->icon(0)), stripPicture(2));
    EXPECT_EQ(picture(pCamera->child(0)->icon(0)), stripPicture(2));

    // Closing the camera changes its indexes: its row is announced, so it
    // is drawn again, with the other picture.
    QSignalSpy changed(Tree().model(), &QAbstractItemModel::dataChanged);
    pCamera->setExpanded(false);
    EXPECT_EQ(CPlayListTreeCtrl::ItemImage(pCamera), 1);
    EXPECT_EQ(picture(pCamera->icon(0)), stripPicture(1));
    bool bAnnounced = false;
    // Only the first argument, the top-left index of each change, is compared with the camera's
    // index.
    for (const QList<QVariant>& arguments : changed)
        bAnnounced = bAnnounced || arguments.at(0).toModelIndex() == Tree().indexFromItem(pCamera);
    EXPECT_TRUE(bAnnounced);
}

TEST_F(PlayListTreeTest, AnEventNamedLikeAVideoKeepsItsPicturesOnExpansion)
{
    // Gives event 1 a label that begins like a video's. The collapse of event 0 must then leave
    // event 1's images at 1 and 0.
    Tree().topLevelItem(1)->setText(0, QStringLiteral("Video event"));
    Tree().topLevelItem(0)->setExpanded(false);
    EXPECT_EQ(CPlayListTreeCtrl::ItemImage(Tree().topLevelItem(1)), 1);
    EXPECT_EQ(CPlayListTreeCtrl::ItemSelectedImage(Tree().topLevelItem(1)), 0);
    EXPECT_EQ(CPlayListTreeCtrl::ItemImage(Tree().topLevelItem(0)), 1);
}

TEST_F(PlayListTreeTest, ReopeningAnEmptyPackageLeavesNothingThatPointsIntoTheOldLibrary)
{
    // The folder holds only a text file, so opening it gives an empty library.
    const std::string strEmpty = m_folder.Path("empty");
    m_folder.File("empty/readme.txt");
    m_app.OpenPackageFolder(strEmpty);
    // Cleared before the old library went away, not only at the refresh.
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), nullptr);
    EXPECT_EQ(m_pFrame->GetCurrentLog(), nullptr);
    EXPECT_FALSE(AuditButton().isEnabled());

    // Posts the refresh, then dispatches only events of that type to the frame, synchronously. The
    // handler thus runs against the empty library, and the state must stay empty.
    QCoreApplication::postEvent(m_pFrame, new CAppEvent(WM_REFRESH_LIBRARY));
    QCoreApplication::sendPostedEvents(m_pFrame, WM_REFRESH_LIBRARY);
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), nullptr);
    EXPECT_FALSE(m_pFrame->IsLogAvailable());
    EXPECT_FALSE(AuditButton().isEnabled());
}

TEST_F(PlayListTreeTest, ABackgroundFillOfManyEventsMatchesAFillInPlace)
{
    // More events than one batch, so the fill arrives in several parts.
    TempFolder large("qvvlarge");
    // Each of the 600 events has one camera folder holding one video, so a full tree has 600 × 3 =
    // 1800 items.
    for (int n = 0; n < 600; ++n) {
        char strName[64];
        std::snprintf(strName, sizeof strName, "pkg/E%03d/1/CAR%03d_20150612_1.ts", n, n);
        large.File(strName);
    }
    m_app.OpenPackageFolder(large.Path("pkg"));
    ASSERT_EQ(m_app.Library().GetSize(), 600);

    // The synchronous fill gives the reference order of the labels.
    Tree().Populate();
    std::vector<QString> arrInPlace;
    for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
        arrInPlace.push_back((*it)->text(0));
    ASSERT_EQ(arrInPlace.size(), 1800u);

    // A fill stopped half way leaves no stale batches behind.
    Tree().PopulateInBackground();
    Tree().ClearReferences();
    Tree().PopulateInBackground();
    WaitForFill();
    std::vector<QString> arrBackground;
    for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
        arrBackground.push_back((*it)->text(0));
    EXPECT_EQ(arrBackground, arrInPlace);
    EXPECT_EQ(m_pFrame->GetCurrentVideo(), m_app.Library()[0]->m_arrDirectories[0]->m_arrFiles[0].get());
}

} // namespace
