// The reviewer's markers in the window, on the demo package: marking the
// frame on screen (paused on it first), the review kept per user outside the
// package and read again, going back to a marker's exact frame, a changed
// file flagged, a broken review kept aside, sharing between reviewers,
// ranges, the slider's ticks and bands, the next and previous marker, and
// the marker dialog's keys.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "common/SettingsKeys.h"
#include "exportdlg/CClipExportControl.h"
#include "exportdlg/CClipMarks.h"
#include "frames/FrameClips.h"
#include "gui/PackageText.h"
#include "integrity/CSha256.h"
#include "library/CClockTime.h"
#include "library/CRecordingClock.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"
#include "markers/CMarkerDesk.h"
#include "player/CControlOutLook.h"
#include "player/CIntegrityTreeMarks.h"
#include "player/CMainFrame.h"
#include "player/CMarkerDlg.h"
#include "player/CMarkersPage.h"
#include "player/COutlookBar.h"
#include "player/CPictureButton.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CPositionSlider.h"
#include "player/CQVVPlayerView.h"
#include "player/CTransportStrip.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/MarkedFiles.h"
#include "review/PackageReviewIdentity.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace qvvtest;

namespace {

// "Video-1" of the BWC21 event in the tree: its transport stream lists first.
const std::string kVideo = "BWC21_20150611_Unit1/BWC21_20150611154500_0003.ts";
constexpr int kFrames = 24; // 2 s at 12 frames a second

std::string Video()
{
    return QuickDemoPackage() + "/" + kVideo;
}

std::string FileSha256(const std::string& strPath)
{
    return CSha256::OfText(ReadFile(strPath));
}

// Points the user's data folder at a folder of the test's own while it lives.
class DataHome {
  public:
    DataHome() : m_strOld(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "")
    {
        ::setenv("XDG_DATA_HOME", m_folder.Root().c_str(), 1);
    }
    ~DataHome() { ::setenv("XDG_DATA_HOME", m_strOld.c_str(), 1); }
    std::string Reviews() const { return m_folder.Root() + "/qvvplayer/reviews"; }

  private:
    TempFolder m_folder{"qvvdata"};
    std::string m_strOld;
};

// The window's desk with answers instead of dialogs: each marker is named
// m_answer (nothing: Esc), and what it reports is collected.
class MarkersTest : public ::testing::Test {
  protected:
    MarkersTest() : m_desk(TestMarkers()), m_view(TestView())
    {
        // Each time the dialog would open, only its first argument, the text naming the frame
        // being marked, is recorded. The callback returns m_answer: a title and note pair keeps
        // the marker, and an empty optional acts like Esc and drops it.
        m_desk.SetAsk([this](const QString& strWhere, const QString&, const QString&) {
            m_arrAsked.append(strWhere);
            return m_answer;
        });
        // Messages the desk would otherwise show on screen go into m_arrReports, so tests can
        // count them; a run with no problem leaves it empty.
        m_desk.SetReport([this](const QString& strText) { m_arrReports.append(strText); });
        // The reviewer takes the name offered.
        m_desk.SetAskReviewer([](const QString& strOffered) { return std::optional<QString>(strOffered); });
        // Keys reach the view only in the active window.
        TestFrame().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&TestFrame()));
    }
    // The callbacks set in the constructor capture this, and the desk is a reference rather than
    // the fixture's own. They are swapped for callbacks that capture nothing, and the open package
    // is closed, so the next test starts with no review.
    ~MarkersTest() override
    {
        // Playback stops before the package is closed, so no video from this test is still playing
        // when the next one starts.
        Stop();
        m_desk.OpenPackage({});
        m_desk.SetAsk([](const QString&, const QString&, const QString&) {
            return std::optional<std::pair<QString, QString>>();
        });
        m_desk.SetReport([](const QString&) {});
        m_desk.SetAskReviewer([](const QString&) { return std::optional<QString>(); });
    }

    // Found by its object name among the main window's children each time it is needed.
    CMarkersPage& Page() const
    {
        return *TestFrame().findChild<CMarkersPage*>(QStringLiteral("MarkersPage"));
    }
    CPositionSlider& Position() const { return m_view.Strip().Position(); }
    // Valid only while a review is open: Review() is null right after a package is closed or
    // replaced, as the replacement test checks.
    const std::vector<Marker>& Markers() const { return m_desk.Review()->Markers(); }

    // Opens the package as the reviewer does: the window's library and tree
    // hold it, and its review is read once its identity is (off the
    // window's thread).
    void Open(const std::string& strPackage)
    {
        // Whatever is open is closed first. Otherwise, when the same package is reopened,
        // PackageDir() and Review() would already match before the new read, and the wait below
        // would pass too soon.
        m_desk.OpenPackage({});
        TestDocument().OpenChosenPath(strPackage + "/export.qvplayer");
        // Three conditions must all hold: the tree has finished filling, the desk is on this
        // package, and its review has been read. On timeout the desk's folder is printed.
        ASSERT_TRUE(WaitUntil([&] {
            return !TestFrame().PlayListTree().IsFilling() && m_desk.PackageDir() == strPackage &&
                   m_desk.Review() != nullptr;
        })) << m_desk.PackageDir();
    }

    // Focus goes to the view first, because the key click is delivered to the focused view.
    void Key(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_view.setFocus();
        QTest::keyClick(&m_view, static_cast<Qt::Key>(nKey), modifiers);
    }

    // Does nothing when nothing is started, playing or paused, so it can run twice, in a test and
    // then in the destructor. Otherwise it waits until the state pane reads Ready.
    void Stop()
    {
        if (m_view.Playback().IsStarted() || m_view.Playback().EngineState() == PlayerState::Playing ||
            m_view.Playback().EngineState() == PlayerState::Paused) {
            m_view.OnStop();
            WaitUntil([] { return StatePane() == QStringLiteral("Ready"); });
        }
    }

    // Plays the video and waits for its frame numbers.
    void Play(const std::string& strPath)
    {
        // OpenMediaFile starts playback. Marking needs the frame index to be built, so waiting for
        // Playing alone would be too soon.
        TestDocument().OpenMediaFile(strPath);
        ASSERT_TRUE(WaitUntil([&] {
            return m_view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready &&
                   m_view.Playback().EngineState() == PlayerState::Playing;
        })) << StatePane().toStdString();
    }

    // nFrame is the zero-based index the player uses, so ShowFrame(16) puts on screen what markers
    // and panes call frame 17 of 24. Fails the test if the seek is refused or the frame never
    // appears.
    void ShowFrame(int nFrame)
    {
        ASSERT_TRUE(m_view.Playback().GoToFrame(nFrame));
        ASSERT_TRUE(WaitUntil([&] { return m_view.Playback().Frames().FrameShown() == nFrame; }))
            << m_view.Playback().Frames().FrameShown();
    }

    CMarkerDesk& m_desk;
    CQVVPlayerView& m_view;
    // The dialog's default answer keeps the marker with this title and note. Tests replace it with
    // other titles, or reset it to act as Esc.
    std::optional<std::pair<QString, QString>> m_answer =
        std::make_pair(QStringLiteral("Door opens"), QStringLiteral("The officer opens the car door."));
    // Gets one entry each time the dialog is asked, holding its first argument.
    QStringList m_arrAsked;
    QStringList m_arrReports;
};

TEST_F(MarkersTest, AMarkedFrameIsKeptOutsideThePackageAndARestartGoesBackToItExactly)
{
    DataHome home;
    // Lists every path under the package, recursively. The list is compared before and after
    // marking to show that nothing is written into the package.
    const auto listing = [] {
        std::vector<std::string> arrNames;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(QuickDemoPackage()))
            arrNames.push_back(entry.path().string());
        return arrNames;
    };
    const std::vector<std::string> arrBefore = listing();
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_NE(m_desk.Review(), nullptr);
    EXPECT_TRUE(m_arrReports.isEmpty()) << m_arrReports.join('\n').toStdString();

    // M on frame 17, paused there.
    ASSERT_NO_FATAL_FAILURE(Play(Video()));
    m_view.OnPause();
    ASSERT_NO_FATAL_FAILURE(ShowFrame(16));
    // Index 16 is frame 17. At 12 frames a second its media time is 16 × 1000 / 12 = 1333.33 ms,
    // stored as 1333, the value checked below.
    Key(Qt::Key_M);
    ASSERT_EQ(m_arrAsked.size(), 1);
    EXPECT_TRUE(m_arrAsked[0].contains(QStringLiteral("frame 17 of 24"))) << m_arrAsked[0].toStdString();
    ASSERT_EQ(Markers().size(), 1u);
    const Marker marker = Markers()[0];
    EXPECT_EQ(marker.file, kVideo);
    EXPECT_EQ(marker.start.frame, 17);
    EXPECT_EQ(marker.frameCount, kFrames);
    EXPECT_EQ(marker.start.mediaTimeMs, 1333);
    // The third numbered file starts where the second ended, as the clock
    // reads the recording; the marker holds that clock at its frame.
    const RecordingStart start = CRecordingClock().StartOf(Video());
    ASSERT_TRUE(start.HasClock()) << start.Describe();
    const std::string strClock = CClockTime::Format(start.ClockTimeUs(1333));
    EXPECT_EQ(strClock.substr(0, 17), "2015-06-11 15:45:");
    ASSERT_TRUE(marker.start.clockTimeUs.has_value());
    EXPECT_EQ(CClockTime::Format(*marker.start.clockTimeUs), strClock);
    EXPECT_EQ(marker.start.clockSource, "camera clock, from the file name");
    EXPECT_EQ(marker.title, "Door opens");
    EXPECT_EQ(marker.note, "The officer opens the car door.");
    EXPECT_EQ(marker.author, CurrentReviewerName());
    EXPECT_FALSE(marker.end.has_value());
    // The file's hash is read off the window's thread and kept with it.
    ASSERT_TRUE(WaitUntil([&] { return !Markers()[0].fileSha256.empty(); }));
    EXPECT_EQ(Markers()[0].fileSha256, FileSha256(Video()));

    // Its row and its tick at 1333 ms of the 2000 the frames last.
    ASSERT_EQ(Page().Rows().size(), 1u);
    const CMarkersPage::Row& row = Page().Rows()[0];
    EXPECT_EQ(row.strFile.toStdString(), kVideo);
    EXPECT_EQ(row.strFrame, QStringLiteral("17 of 24"));
    EXPECT_EQ(row.strMediaTime, QStringLiteral("00:00:01.333"));
    EXPECT_EQ(row.strClockTime,
              QString::fromStdString(strClock) + QStringLiteral(" (camera clock, from the file name)"));
    EXPECT_EQ(row.strTitle, QStringLiteral("Door opens"));
    EXPECT_TRUE(row.strCheck.isEmpty());
    ASSERT_EQ(Position().Markers().size(), 1u);
    // The tick's place is a fraction of the slider, 1333 / 2000 = 0.6665. A single moment has
    // fFrom equal to fTo, while a range's two ends differ.
    EXPECT_NEAR(Position().Markers()[0].fFrom, 1333.0 / 2000.0, 1e-3);
    EXPECT_EQ(Position().Markers()[0].fTo, Position().Markers()[0].fFrom);
    // Tries every x across the slider until one gives the marker's title as its tip. Which pixel
    // that is depends on the slider.
    const QRect groove = Position().rect();
    bool bTipFound = false;
    for (int x = groove.left(); x <= groove.right() && !bTipFound; ++x)
        bTipFound = Position().TipAt(x) == QStringLiteral("Door opens");
    EXPECT_TRUE(bTipFound);

    // Nothing was written into the package; the review is the user's own file.
    EXPECT_EQ(listing(), arrBefore);
    // The review file is named by the package identity's SHA-256 plus .json, inside this test's
    // data folder.
    const std::string strReview =
        home.Reviews() + "/" + PackageReviewIdentity(QuickDemoPackage()).sha256 + ".json";
    EXPECT_TRUE(std::filesystem::is_regular_file(strReview)) << strReview;

    // A restart: nothing open, then the package again, read from its file.
    Stop();
    m_desk.OpenPackage({});
    EXPECT_TRUE(Page().Rows().empty());
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_EQ(Page().Rows().size(), 1u);
    EXPECT_EQ(Markers()[0].id, marker.id);

    // A double click on its row plays the video and stands on frame 17,
    // the picture the decoder gives for it.
    QTableView& table = Page().Table();
    // The Markers page lives in the navigation bar, which is shown first if hidden. Of its five
    // tabs, index 2 is Markers and index 3 is Disclosures.
    if (!TestFrame().IsNavigationShown())
        TestFrame().ToggleNavigationBar();
    CControlOutLook& pages = *TestFrame().NavigationBar().GetUnderlyingWindow();
    ASSERT_EQ(pages.GetTabCount(), 5);
    EXPECT_EQ(pages.TabButton(2)->text(), QStringLiteral("Markers"));
    EXPECT_EQ(pages.TabButton(3)->text(), QStringLiteral("Disclosures"));
    pages.SetActiveTab(2);
    ASSERT_TRUE(WaitUntil([&] { return table.isVisible(); }));
    // A fixed wait, because the page slides in and there is no state to wait on.
    QTest::qWait(400); // the page slides in
    // The centre of row 0's Camera cell is the point clicked twice.
    const QRect rcRow = table.visualRect(table.model()->index(0, CMarkersPage::Camera));
    QSignalSpy goTo(&Page(), &CMarkersPage::GoToWanted);
    // A double click is a click and a second press (the view takes the
    // second only on the row the first chose).
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, rcRow.center());
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, rcRow.center());
    ASSERT_EQ(goTo.size(), 1);
    // The desk opens the marker's video and pauses on index 16, which is frame 17. The failure
    // message prints the frame, path, state and pane, to show which of them lags.
    ASSERT_TRUE(WaitUntil([&] {
        return m_view.Playback().Item().strPath == Video() && m_view.Playback().Frames().FrameShown() == 16 &&
               m_view.Playback().EngineState() == PlayerState::Paused;
    })) << m_view.Playback().Frames().FrameShown()
        << " " << m_view.Playback().Item().strPath << " " << static_cast<int>(m_view.Playback().EngineState())
        << " " << StatePane().toStdString();
    EXPECT_TRUE(TimePane().endsWith(QStringLiteral("frame 17 of 24"))) << TimePane().toStdString();
    const auto pPicture = m_view.Playback().Frames().Picture();
    ASSERT_NE(pPicture, nullptr);
    // ffmpeg decodes indexes 15, 16 and 17 at the player's picture size, so arrReference[1] is the
    // marked frame.
    const auto arrReference = FfmpegFrames(Video(), 15, 17, pPicture->nWidth, pPicture->nHeight);
    ASSERT_EQ(arrReference.size(), 3u);
    const double fOwn = Psnr(pPicture->arrPixels, arrReference[1]);
    // A PSNR of at least 40 dB against the decoded frame counts as the same picture.
    EXPECT_GE(fOwn, 40.0);
    // Its neighbours look otherwise: the comparison tells frames apart.
    EXPECT_LT(Psnr(pPicture->arrPixels, arrReference[0]), fOwn - 3.0);
    EXPECT_LT(Psnr(pPicture->arrPixels, arrReference[2]), fOwn - 3.0);
}

TEST_F(MarkersTest, AVideoOpenedByItselfOpensItsPackageAndOneOutsideAnyPackageHasItsOwnReview)
{
    DataHome home;
    TempFolder folder("qvvopened");
    // PKG/EVENT/cam1/clip.mp4, the package's marker at its top; a copy of
    // the video in a folder of no package.
    folder.File("PKG/export.qvplayer");
    const std::string strClip = folder.Path("PKG/EVENT/cam1/clip.mp4");
    const std::string strLone = folder.Path("loose/clip.mp4");
    // Both copies have the same bytes, so only where each one lies decides which review it gets.
    for (const std::string& strCopy : {strClip, strLone}) {
        std::filesystem::create_directories(std::filesystem::path(strCopy).parent_path());
        std::filesystem::copy_file(CountedClip(), strCopy);
    }
    // Compares paths by the file they name, so two spellings of the same folder match. The
    // error_code overload returns false instead of throwing when a path is empty or missing.
    const auto same = [](const std::string& a, const std::string& b) {
        std::error_code error;
        return std::filesystem::equivalent(a, b, error);
    };
    CPlayListTreeCtrl& tree = TestFrame().PlayListTree();
    // Ready means a review is open, the tree is filled, and the video plays with its frame index
    // built.
    const auto ready = [&] {
        return m_desk.Review() != nullptr && !tree.IsFilling() &&
               m_view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready &&
               m_view.Playback().EngineState() == PlayerState::Playing;
    };

    // Opened by itself: its package is opened, it plays and is the row
    // selected in the tree, and it is marked as a file of the package.
    TestDocument().OpenChosenPath(strClip);
    // Opening the clip by itself must end with the desk on PKG, the folder holding export.qvplayer
    // above it.
    ASSERT_TRUE(WaitUntil([&] { return same(m_desk.PackageDir(), folder.Path("PKG")) && ready(); }))
        << m_desk.PackageDir() << " " << StatePane().toStdString();
    ASSERT_NE(tree.CurrentVideo(), nullptr);
    EXPECT_TRUE(same(tree.CurrentVideo()->GetFullPath(), strClip)) << tree.CurrentVideo()->GetFullPath();
    ASSERT_EQ(tree.selectedItems().size(), 1);
    EXPECT_EQ(tree.selectedItems()[0], tree.currentItem());
    m_view.OnPause();
    ASSERT_NO_FATAL_FAILURE(ShowFrame(10));
    Key(Qt::Key_M);
    ASSERT_EQ(Markers().size(), 1u) << m_arrReports.join('\n').toStdString();
    // The file is stored relative to the package's top. Its first two folders, EVENT and cam1,
    // give the event and the camera.
    EXPECT_EQ(Markers()[0].file, "EVENT/cam1/clip.mp4");
    EXPECT_EQ(Markers()[0].event, "EVENT");
    EXPECT_EQ(Markers()[0].camera, "cam1");

    // Outside any package: its own review, under its own SHA-256; no row of
    // the tree is selected.
    TestDocument().OpenChosenPath(strLone);
    // For a video outside any package, the desk names it through LoneVideo() instead of a package
    // folder.
    ASSERT_TRUE(WaitUntil([&] { return m_desk.LoneVideo() == strLone && ready(); })) << m_desk.LoneVideo();
    EXPECT_TRUE(tree.selectedItems().isEmpty());
    EXPECT_TRUE(Page().Rows().empty());
    m_view.OnPause();
    ASSERT_NO_FATAL_FAILURE(ShowFrame(5));
    Key(Qt::Key_M);
    ASSERT_EQ(Markers().size(), 1u) << m_arrReports.join('\n').toStdString();
    // Here the file is stored by name alone, and index 5 is frame 6. The review is named by the
    // video's own SHA-256, not by a package identity.
    EXPECT_EQ(Markers()[0].file, "clip.mp4");
    EXPECT_EQ(Markers()[0].start.frame, 6);
    EXPECT_TRUE(std::filesystem::is_regular_file(home.Reviews() + "/" + FileSha256(strLone) + ".json"));
    EXPECT_TRUE(m_arrReports.isEmpty()) << m_arrReports.join('\n').toStdString();

    // The package's video again: the package's review.
    TestDocument().OpenChosenPath(strClip);
    // LoneVideo() is empty again once the packaged copy plays. Only the package's marker shows,
    // not the lone video's.
    ASSERT_TRUE(WaitUntil([&] { return m_desk.LoneVideo().empty() && ready(); }));
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_EQ(Markers()[0].file, "EVENT/cam1/clip.mp4");
    Stop();
}

TEST_F(MarkersTest, AnotherPackageReplacesTheOneOpenWithItsPictureTitleAndMarks)
{
    DataHome home;
    TempFolder folder("qvvreplaced");
    // Two packages, A and B, each with one event holding one video.
    const std::string strClipA = folder.Path("A/EVENTA/cam1/clip.mp4");
    const std::string strClipB = folder.Path("B/EVENTB/cam1/other.mp4");
    for (const std::string& strCopy : {strClipA, strClipB}) {
        std::filesystem::create_directories(std::filesystem::path(strCopy).parent_path());
        std::filesystem::copy_file(CountedClip(), strCopy);
    }
    folder.File("A/export.qvplayer");
    folder.File("B/export.qvplayer");
    CPlayListTreeCtrl& tree = TestFrame().PlayListTree();
    // Video rows sit three levels down: events at the top, cameras as their children, and videos
    // under the cameras.
    const auto videoRows = [&] {
        std::vector<QTreeWidgetItem*> arrRows;
        for (int e = 0; e < tree.topLevelItemCount(); ++e)
            for (int c = 0; c < tree.topLevelItem(e)->childCount(); ++c)
                for (int v = 0; v < tree.topLevelItem(e)->child(c)->childCount(); ++v)
                    arrRows.push_back(tree.topLevelItem(e)->child(c)->child(v));
        return arrRows;
    };

    // A: its video plays, a frame is marked, its row carries its hash mark.
    ASSERT_NO_FATAL_FAILURE(Open(folder.Path("A")));
    TestDocument().OpenChosenPath(strClipA);
    ASSERT_TRUE(WaitUntil([&] {
        return m_view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready &&
               m_view.Playback().EngineState() == PlayerState::Playing;
    })) << StatePane().toStdString();
    m_view.OnPause();
    ASSERT_NO_FATAL_FAILURE(ShowFrame(10));
    Key(Qt::Key_M);
    ASSERT_EQ(Page().Rows().size(), 1u) << m_arrReports.join('\n').toStdString();
    ASSERT_EQ(Position().Markers().size(), 1u);
    ASSERT_EQ(videoRows().size(), 1u);
    QTreeWidgetItem* pRowA = videoRows()[0];
    // The hash mark column is filled only after the file's hash is read, so the test waits for it.
    ASSERT_TRUE(WaitUntil([&] { return !pRowA->text(CIntegrityTreeMarks::kMarkColumn).isEmpty(); }));
    ASSERT_NE(TestDocument().GetTitle(), QStringLiteral("No Selection Made."));

    // B is opened: at once, nothing of A is on screen, before B's tree is
    // filled.
    TestDocument().OpenChosenPath(folder.Path("B/export.qvplayer"));
    EXPECT_EQ(TestDocument().GetTitle(), QStringLiteral("No Selection Made."));
    EXPECT_TRUE(TestFrame().windowTitle().startsWith(QStringLiteral("No Selection Made.")))
        << TestFrame().windowTitle().toStdString();
    EXPECT_TRUE(TestDocument().GetVideoPath().empty());
    EXPECT_TRUE(m_view.Playback().Item().strPath.empty());
    EXPECT_TRUE(Page().Rows().empty());
    EXPECT_TRUE(Position().Markers().empty());
    EXPECT_EQ(m_desk.Review(), nullptr);
    // Playback of A winds down afterwards, so that part is waited for.
    EXPECT_TRUE(WaitUntil([&] {
        return !m_view.Playback().IsStarted() && m_view.Playback().EngineState() != PlayerState::Playing &&
               m_view.Playback().EngineState() != PlayerState::Paused;
    }));

    // Once B's tree is filled: its rows only, B's review, and A's marker
    // nowhere.
    ASSERT_TRUE(WaitUntil([&] {
        return !tree.IsFilling() && m_desk.PackageDir() == folder.Path("B") && m_desk.Review() != nullptr;
    })) << m_desk.PackageDir();
    ASSERT_EQ(videoRows().size(), 1u);
    // The row's item-object role holds the CVideoFile's address as an integer, which is cast back
    // to a pointer here.
    const auto* pVideoB = reinterpret_cast<const CVideoFile*>(
        videoRows()[0]->data(0, CPlayListTreeCtrl::ItemObjectRole).value<quintptr>());
    ASSERT_NE(pVideoB, nullptr);
    EXPECT_EQ(pVideoB->GetFullPath(), strClipB);
    EXPECT_TRUE(Page().Rows().empty());
    EXPECT_TRUE(Markers().empty());
    EXPECT_EQ(TestDocument().GetTitle(), QStringLiteral("No Selection Made."));
    EXPECT_TRUE(m_arrReports.isEmpty()) << m_arrReports.join('\n').toStdString();
}

TEST_F(MarkersTest, MarkersCarryTheReviewersNameAndTheirEventAndThePageAndTitleNameTheVideo)
{
    DataHome home;
    // The reviewer's name is asked once per user, the account's full name
    // offered, and kept.
    QSettings().remove(QLatin1String(SettingsKeys::kReviewerName));
    QStringList arrOffered;
    m_desk.SetAskReviewer([&](const QString& strOffered) {
        arrOffered << strOffered;
        return std::optional<QString>(QStringLiteral("Dana Reviewer"));
    });
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_NO_FATAL_FAILURE(Play(Video()));
    m_view.OnPause();
    // Indexes 16 and 4 make markers at frames 17 and 5.
    for (const int nFrame : {16, 4}) {
        ASSERT_NO_FATAL_FAILURE(ShowFrame(nFrame));
        Key(Qt::Key_M);
    }
    ASSERT_EQ(Markers().size(), 2u);
    // Two markers were made but only one question was asked, because the first answer was kept.
    EXPECT_EQ(arrOffered, QStringList{QString::fromStdString(CurrentReviewerName())});
    // Changed: the markers made before keep theirs.
    CMarkerDesk::SetReviewerName(QStringLiteral("Dana B. Reviewer"));
    ASSERT_NO_FATAL_FAILURE(ShowFrame(1));
    Key(Qt::Key_M);
    ASSERT_EQ(Markers().size(), 3u);
    EXPECT_EQ(arrOffered.size(), 1);
    std::vector<std::string> arrAuthors;
    for (const Marker& marker : Markers()) {
        arrAuthors.push_back(marker.author);
        // Every marker names its event, in the kept file too.
        EXPECT_EQ(marker.event, "BWC21_20150611_Unit1");
    }
    // Listed in the order the markers were made, frames 17, 5 and then 2. The first two keep the
    // name they were made under.
    EXPECT_EQ(arrAuthors, (std::vector<std::string>{"Dana Reviewer", "Dana Reviewer", "Dana B. Reviewer"}));
    EXPECT_NE(ReadFile(m_desk.Review()->FilePath()).find("\"event\": \"BWC21_20150611_Unit1\""),
              std::string::npos);

    // The page: the frame right after the camera and as wide as its text;
    // the file's path cut in the middle, whole in its tooltip.
    const QTableView& table = Page().Table();
    ASSERT_EQ(Page().Rows().size(), 3u);
    // A visual index of 1 means the Frame column is shown second, right after the camera, whatever
    // its logical number.
    EXPECT_EQ(table.horizontalHeader()->visualIndex(CMarkersPage::Frame), 1);
    EXPECT_GE(table.columnWidth(CMarkersPage::Frame),
              table.fontMetrics().horizontalAdvance(QStringLiteral("17 of 24")));
    // The File column is narrower than kVideo's text, so the path is cut in the middle and the
    // tooltip carries it whole.
    EXPECT_LT(table.columnWidth(CMarkersPage::File),
              table.fontMetrics().horizontalAdvance(QString::fromStdString(kVideo)));
    EXPECT_EQ(table.textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(table.model()
                    ->index(0, CMarkersPage::File)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(kVideo)));
    // To look at: the window with the Markers page.
    if (const char* szKeep = std::getenv("QVV_KEEP_WINDOW")) {
        if (!TestFrame().IsNavigationShown())
            TestFrame().ToggleNavigationBar();
        TestFrame().NavigationBar().GetUnderlyingWindow()->SetActiveTab(2);
        QTest::qWait(600);
        TestFrame().grab().save(QString::fromLocal8Bit(szKeep) + QStringLiteral("/markers-page.png"));
    }

    // Reached from the page after the video stopped, the marker's frame is
    // on screen and the title names its video's event; the tree shows its row.
    Stop();
    EXPECT_EQ(TestDocument().GetTitle(), QStringLiteral("No Selection Made."));
    // GoTo takes the marker's id. After Stop the title read No Selection Made., and it must change
    // to the event's name.
    m_desk.GoTo(QString::fromStdString(Markers()[0].id));
    ASSERT_TRUE(WaitUntil([&] {
        return m_view.Playback().Item().strPath == Video() && m_view.Playback().Frames().FrameShown() >= 0;
    }));
    const CVideoFile* pVideo = TestFrame().PlayListTree().FindVideo(Video());
    ASSERT_NE(pVideo, nullptr);
    EXPECT_EQ(TestFrame().PlayListTree().CurrentVideo(), pVideo);
    // The video's parent is its camera and the camera's parent is its event; the event's display
    // name becomes the title.
    EXPECT_EQ(TestDocument().GetTitle(), EventDisplayName(pVideo->m_pParent->m_pParent->GetName()));
}

TEST_F(MarkersTest, MarkingWhilePlayingStandsStillOnTheFrameItMarks)
{
    DataHome home;
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_NO_FATAL_FAILURE(Play(Video()));
    // Plays for a short while so the marked frame is not the first.
    QTest::qWait(300);
    // The Mark button acts while playing. The marker exists as soon as click() returns, since the
    // dialog's answer comes at once, and the player is then paused.
    m_view.Strip().MarkButton().click();
    ASSERT_EQ(Markers().size(), 1u);
    ASSERT_TRUE(WaitUntil([&] {
        return m_view.Playback().EngineState() == PlayerState::Paused &&
               m_view.Playback().Frames().FrameShown() >= 0;
    }));
    // The marked frame is the one left on screen, the shown index plus one.
    EXPECT_EQ(Markers()[0].start.frame, m_view.Playback().Frames().FrameShown() + 1);

    // Esc in the dialog drops the marker.
    m_answer.reset();
    Key(Qt::Key_M);
    EXPECT_EQ(m_arrAsked.size(), 2);
    EXPECT_EQ(Markers().size(), 1u);
}

TEST_F(MarkersTest, ARangeIsABandAndCtrlPeriodAndCommaGoToTheNextAndPreviousMarker)
{
    DataHome home;
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_NO_FATAL_FAILURE(Play(Video()));
    m_view.OnPause();
    // Shift+M at frame 10, then at frame 5: the range runs from 5 to 10.
    ASSERT_NO_FATAL_FAILURE(ShowFrame(9));
    Key(Qt::Key_M, Qt::ShiftModifier);
    EXPECT_TRUE(m_arrAsked.isEmpty());
    EXPECT_TRUE(StatePane().contains(QStringLiteral("Range starts at frame 10")))
        << StatePane().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowFrame(4));
    m_answer = std::make_pair(QStringLiteral("Approach"), QString());
    // The second Shift+M, at index 4 (frame 5), closes the range. Start and end are put in order,
    // so marking them backwards still gives 5 to 10.
    Key(Qt::Key_M, Qt::ShiftModifier);
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_EQ(Markers()[0].start.frame, 5);
    ASSERT_TRUE(Markers()[0].end.has_value());
    EXPECT_EQ(Markers()[0].end->frame, 10);
    EXPECT_EQ(Page().Rows()[0].strFrame, QStringLiteral("5 to 10 of 24"));
    ASSERT_EQ(Position().Markers().size(), 1u);
    // A range's mark on the slider is a band, with fFrom below fTo.
    EXPECT_LT(Position().Markers()[0].fFrom, Position().Markers()[0].fTo);

    ASSERT_NO_FATAL_FAILURE(ShowFrame(19));
    m_answer = std::make_pair(QStringLiteral("Exit"), QString());
    Key(Qt::Key_M);
    ASSERT_EQ(Position().Markers().size(), 2u);

    // From frame 12: on to 20, back to 5, and nothing before 5.
    ASSERT_NO_FATAL_FAILURE(ShowFrame(11));
    Key(Qt::Key_Period, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return m_view.Playback().Frames().FrameShown() == 19; }));
    Key(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return m_view.Playback().Frames().FrameShown() == 4; }));
    Key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(StatePane(), QStringLiteral("No marker before this frame"));
    EXPECT_EQ(m_view.Playback().Frames().FrameShown(), 4);
}

TEST_F(MarkersTest, AChangedByteInACopyOfThePackageFlagsItsMarkers)
{
    DataHome home;
    TempFolder copies("qvvcopy");
    const std::string strCopy = copies.Path("copy");
    // Copies the whole demo package into a temporary folder.
    std::filesystem::copy(QuickDemoPackage(), strCopy, std::filesystem::copy_options::recursive);
    // Uses the original's identity. The copy opens with this same review, since its one row
    // appears below.
    const ReviewIdentity identity = PackageReviewIdentity(QuickDemoPackage());
    {
        Marker marker;
        marker.id = "m1";
        marker.file = kVideo;
        marker.fileSha256 = FileSha256(Video());
        marker.frameCount = kFrames;
        marker.start.frame = 17;
        marker.title = "Door opens";
        // The marker is written straight into the user's review store under that identity, without
        // going through the window.
        CReviewStore store(CReviewStore::ReviewsFolder(), identity.sha256, identity.source, "demo");
        ASSERT_TRUE(store.Add(marker)) << store.Error();
    }
    // The copy is the same package; its video is not the one marked.
    {
        // Overwrites one byte 100 bytes before the end of the copied video, in place. The file
        // keeps its size, but its SHA-256 no longer matches the marker's.
        std::fstream file(strCopy + "/" + kVideo, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-100, std::ios::end);
        file.put('\x5a');
    }
    ASSERT_NO_FATAL_FAILURE(Open(strCopy));
    ASSERT_EQ(Page().Rows().size(), 1u);
    // The check runs after the copy's hash is read, so the flag is waited for.
    ASSERT_TRUE(WaitUntil([&] { return !Page().Rows()[0].strCheck.isEmpty(); }));
    EXPECT_EQ(Page().Rows()[0].strCheck, QString::fromLatin1(kFileChangedText));
    EXPECT_EQ(Page().Rows()[0].strTitle, QStringLiteral("Door opens"));

    // The original is unchanged: no flag once its hash is read.
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_EQ(Page().Rows().size(), 1u);
    // An absent flag cannot be waited for, so the hash read gets half a second before the row is
    // checked.
    QTest::qWait(500);
    EXPECT_TRUE(Page().Rows()[0].strCheck.isEmpty());
}

TEST_F(MarkersTest, AnImportedMarkerOutsideThePackageIsNotPlayedAndItsTextStaysPlain)
{
    DataHome home;
    TempFolder outside("qvvoutside");
    const ReviewIdentity identity = PackageReviewIdentity(QuickDemoPackage());
    {
        Marker marker;
        marker.id = "hostile";
        // The marker's file climbs two folders above the package's top, toward a file that exists
        // in another temporary folder.
        marker.file = "../../" + std::filesystem::path(outside.File("secret.mp4", "x")).filename().string();
        marker.fileSha256 = std::string(64, 'a');
        marker.frameCount = kFrames;
        marker.start.frame = 1;
        // Title and note hold markup. The tooltip must show the title's tags as entities and
        // contain no img tag from the note.
        marker.title = "<b>bold</b>";
        marker.note = "<img src=x>";
        CReviewStore store(CReviewStore::ReviewsFolder(), identity.sha256, identity.source, "demo");
        ASSERT_TRUE(store.Add(marker));
    }
    Stop();
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_EQ(Page().Rows().size(), 1u);
    const QString strTip = Page().Table().model()->index(0, 0).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(strTip.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"))) << strTip.toStdString();
    EXPECT_FALSE(strTip.contains(QStringLiteral("<img"))) << strTip.toStdString();
    // Going to this marker gives exactly one report and starts no playback.
    m_desk.GoTo(QStringLiteral("hostile"));
    ASSERT_EQ(m_arrReports.size(), 1);
    EXPECT_FALSE(m_view.Playback().IsStarted());
}

TEST_F(MarkersTest, ABrokenReviewIsKeptAsideAndReportedOnce)
{
    DataHome home;
    const std::string strReview =
        home.Reviews() + "/" + PackageReviewIdentity(QuickDemoPackage()).sha256 + ".json";
    std::filesystem::create_directories(home.Reviews());
    // Writes JSON that stops inside the markers array, so the review cannot be parsed.
    std::ofstream(strReview) << "{\"format\": \"qvvplayer-review\", \"markers\": [";
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_EQ(m_arrReports.size(), 1);
    EXPECT_TRUE(m_arrReports[0].contains(QStringLiteral("cannot be read"))) << m_arrReports[0].toStdString();
    EXPECT_TRUE(Page().Rows().empty());
    // After the failed read the reviews folder holds a single file, and the one report names its
    // path.
    std::vector<std::string> arrAside;
    for (const auto& entry : std::filesystem::directory_iterator(home.Reviews()))
        arrAside.push_back(entry.path().string());
    ASSERT_EQ(arrAside.size(), 1u);
    EXPECT_TRUE(m_arrReports[0].contains(QString::fromStdString(arrAside[0])))
        << m_arrReports[0].toStdString();
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    EXPECT_EQ(m_arrReports.size(), 1);
}

TEST_F(MarkersTest, ExportThenImportIntoAnotherUsersFolderGivesTheSameMarkersWithTheirAuthor)
{
    TempFolder outputs("qvvout");
    const std::string strExport = outputs.Path("markers.json");
    std::vector<Marker> arrMarked;
    {
        // Reviewer A's data folder lasts until the block's end, so it is restored before reviewer
        // B's folder is set.
        DataHome reviewerA;
        const ReviewIdentity identity = PackageReviewIdentity(QuickDemoPackage());
        CReviewStore store(CReviewStore::ReviewsFolder(), identity.sha256, identity.source, "demo");
        for (int nFrame : {3, 17}) {
            Marker marker;
            marker.id = "a" + std::to_string(nFrame);
            marker.file = kVideo;
            marker.fileSha256 = FileSha256(Video());
            marker.frameCount = kFrames;
            marker.start.frame = nFrame;
            marker.title = "moment " + std::to_string(nFrame);
            marker.note = "by A";
            marker.author = "Reviewer A";
            ASSERT_TRUE(store.Add(marker));
        }
        // The markers as A's store holds them, compared later with what B imports.
        arrMarked = store.Markers();
        ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
        // An empty string means the export succeeded; a failure comes back as a message.
        EXPECT_EQ(m_desk.ExportTo(QString::fromStdString(strExport), false), QString());
        // Never into the package.
        const QString strInside = QString::fromStdString(QuickDemoPackage() + "/markers.json");
        // A path inside the package is refused with a message, and no file is created there.
        EXPECT_TRUE(
            m_desk.ExportTo(strInside, true).contains(QStringLiteral("nothing is ever written into it")));
        EXPECT_FALSE(std::filesystem::exists(strInside.toStdString()));
        EXPECT_EQ(m_desk.ExportTo(QString::fromStdString(outputs.Path("markers.csv")), true), QString());
        EXPECT_EQ(ReadFile(outputs.Path("markers.csv")).substr(0, 12), "camera,file,");
        // Each export kept is entered once in A's disclosure record, with the
        // hash sha256sum prints; the refused one is not.
        WaitForDisclosures();
        const CDisclosureRecord record(CReviewStore::ReviewsFolder(), identity.sha256, "demo");
        ASSERT_EQ(record.Entries().size(), 2u) << record.Problem();
        for (const DisclosureEntry& entry : record.Entries()) {
            EXPECT_EQ(entry.kind, DisclosureKind::markers);
            ASSERT_EQ(entry.files.size(), 1u);
            // sha256sum prints the 64-character hex digest first, so only those characters are
            // compared.
            EXPECT_EQ(entry.files[0].sha256,
                      RunProgram("sha256sum", {entry.files[0].path}).out.substr(0, 64));
            EXPECT_EQ(entry.sources.size(), 1u);
        }
        EXPECT_EQ(record.Entries()[1].files[0].path, outputs.Path("markers.csv"));
    }
    // Reviewer B starts with an empty data folder, so the package opens with no rows.
    DataHome reviewerB;
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    EXPECT_TRUE(Page().Rows().empty());
    EXPECT_EQ(m_desk.ImportFrom(QString::fromStdString(strExport)),
              QStringLiteral("2 markers added, 0 already here."));
    EXPECT_EQ(Markers(), arrMarked);
    EXPECT_EQ(Page().Rows().size(), 2u);
    // Importing the same file again adds nothing and counts both markers as already there.
    EXPECT_EQ(m_desk.ImportFrom(QString::fromStdString(strExport)),
              QStringLiteral("0 markers added, 2 already here."));
    // Kept in B's own review.
    m_desk.OpenPackage({});
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    EXPECT_EQ(Markers(), arrMarked);

    // Printed by B to a PDF file, never into the package.
    const QString strInside = QString::fromStdString(QuickDemoPackage() + "/review.pdf");
    // Printing into the package is refused, with a message that mentions evidence, and no file is
    // created.
    EXPECT_TRUE(m_desk.PrintTo(strInside, QStringLiteral("Reviewer B")).contains(QStringLiteral("evidence")));
    EXPECT_FALSE(std::filesystem::exists(strInside.toStdString()));
    const std::string strPdf = outputs.Path("review.pdf");
    ASSERT_EQ(m_desk.PrintTo(QString::fromStdString(strPdf), QStringLiteral("Reviewer B")), QString());
    // With - as its output, pdftotext writes the PDF's text to standard output, which is searched
    // for the reviewer and each marker's heading.
    const ProgramRun text = RunProgram("pdftotext", {strPdf, "-"});
    EXPECT_NE(text.out.find("Reviewer: Reviewer B"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Marker 1 of 2: moment 3"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Marker 2 of 2: moment 17"), std::string::npos) << text.out;
    WaitForDisclosures();
    // B's record has only the print, because A's two exports were recorded in A's data folder.
    const CDisclosureRecord record(CReviewStore::ReviewsFolder(),
                                   PackageReviewIdentity(QuickDemoPackage()).sha256, "demo");
    ASSERT_EQ(record.Entries().size(), 1u) << record.Problem();
    EXPECT_EQ(record.Entries()[0].kind, DisclosureKind::reviewReport);
    EXPECT_EQ(record.Entries()[0].who, "Reviewer B");
    ASSERT_EQ(record.Entries()[0].files.size(), 1u);
    EXPECT_EQ(record.Entries()[0].files[0].sha256, RunProgram("sha256sum", {strPdf}).out.substr(0, 64));
}

TEST_F(MarkersTest, ARangeMarkerIsTakenAsTheClipsInAndOutInItsOwnVideo)
{
    DataHome home;
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    ASSERT_NO_FATAL_FAILURE(Play(Video()));
    m_view.OnPause();
    // A range from frame 6 to 12, and a single moment at frame 20.
    for (const int nFrame : {5, 11}) {
        ASSERT_NO_FATAL_FAILURE(ShowFrame(nFrame));
        Key(Qt::Key_M, Qt::ShiftModifier);
    }
    ASSERT_NO_FATAL_FAILURE(ShowFrame(19));
    Key(Qt::Key_M);
    ASSERT_EQ(Page().Rows().size(), 2u);
    EXPECT_TRUE(Page().Rows()[0].bRange);
    EXPECT_FALSE(Page().Rows()[1].bRange);
    auto* pControl = TestFrame().findChild<CClipExportControl*>();
    ASSERT_NE(pControl, nullptr);
    // Emits the page's signal directly with the range row's id. The clip's in and out become
    // indexes 5 and 11, and the clip holds 12 − 6 + 1 = 7 frames.
    emit Page().ClipRangeWanted(Page().Rows()[0].strId);
    EXPECT_EQ(pControl->Marks().In(), 5);
    EXPECT_EQ(pControl->Marks().Out(), 11);
    EXPECT_EQ(StatePane(), QStringLiteral("Clip: frames 6 to 12 of 24 (7 frames)"));
    EXPECT_TRUE(m_arrReports.isEmpty());

    // With another video on screen it says where the range belongs.
    ASSERT_NO_FATAL_FAILURE(Play(QuickDemoPackage() + "/BWC21_20150611_Unit1/BWC21_20150611154500_0001.mp4"));
    emit Page().ClipRangeWanted(Page().Rows()[0].strId);
    ASSERT_EQ(m_arrReports.size(), 1);
    EXPECT_TRUE(m_arrReports[0].contains(QString::fromStdString(kVideo))) << m_arrReports[0].toStdString();
    EXPECT_EQ(pControl->Marks().In(), -1);
}

TEST_F(MarkersTest, SideBySideAMarkerIsTheEventsClockMomentOnEveryCamera)
{
    DataHome home;
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    const GridInView shown;
    CCameraGridView& grid = shown.Grid();
    grid.ShowCameras(kCar12Event, Car12Cameras());
    // The cameras stand still when every tile has a frame time and shows the frame it asked for,
    // and the grid is not playing.
    const auto standing = [&] {
        for (int i = 0; i < grid.CameraCount(); ++i)
            if (!grid.Tile(i)->FrameMediaMs() || grid.Tile(i)->FrameShown() != grid.Tile(i)->FrameWanted())
                return false;
        return !grid.IsPlaying();
    };
    // Waits until the shared time is more than 500 ms past the clock's beginning, so the marked
    // moment lies inside the span.
    ASSERT_TRUE(
        WaitUntil([&] { return grid.IsPlaying() && grid.SharedTime() > grid.Clock().Begin() + 500; }));
    ASSERT_TRUE(grid.Clock().IsClockKnown());

    // M stands the cameras still and marks the focused camera's frame.
    Key(Qt::Key_M);
    ASSERT_TRUE(WaitUntil([&] { return m_desk.Review() != nullptr && Markers().size() == 1; }));
    ASSERT_TRUE(WaitUntil(standing));
    const Marker marker = Markers()[0];
    EXPECT_EQ(marker.scope, MarkerScope::event);
    EXPECT_EQ(marker.event, kCar12Event.toStdString());
    EXPECT_EQ(marker.camera, "1");
    ASSERT_TRUE(marker.start.clockTimeUs.has_value());
    EXPECT_EQ(marker.start.clockSource, "camera clock, from the file name");
    // The marker's clock time in microseconds, divided by 1000, must equal the shared time in ms
    // of tile 0's frame.
    const std::int64_t nMomentMs = *marker.start.clockTimeUs / 1000;
    EXPECT_EQ(grid.Clock().SharedTimeOf(0, *grid.Tile(0)->FrameMediaMs()), nMomentMs);
    EXPECT_EQ(Page().Rows()[0].strCamera, QStringLiteral("1 (all cameras)"));
    // A tick on the span of the cameras.
    ASSERT_EQ(Position().Markers().size(), 1u);
    // The tick is placed on the clock's span, not on one file: (moment − begin) / (end − begin).
    const double fSpan = static_cast<double>(grid.Clock().End() - grid.Clock().Begin());
    EXPECT_NEAR(Position().Markers()[0].fFrom, static_cast<double>(nMomentMs - grid.Clock().Begin()) / fSpan,
                1e-9);

    // Elsewhere, then back to it: both cameras stand on their frames of
    // that clock moment, and their lines give the same clock time.
    grid.SeekTo(grid.Clock().Begin());
    ASSERT_TRUE(WaitUntil([&] { return standing() && grid.SharedTime() == grid.Clock().Begin(); }));
    // Starting from the beginning, Ctrl+Period goes to the marker, and every camera seeks its own
    // frame for that moment.
    Key(Qt::Key_Period, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return standing() && grid.SharedTime() == nMomentMs; }));
    for (int i = 0; i < grid.CameraCount(); ++i) {
        SCOPED_TRACE(i);
        const std::int64_t nShown =
            grid.Clock().SharedTimeOf(static_cast<std::size_t>(i), *grid.Tile(i)->FrameMediaMs());
        EXPECT_LE(nShown, nMomentMs);
        // Each camera shows the last frame at or before the moment. Its time is no later than the
        // moment and less than one frame earlier: 1000 / 12 = 83 ms, plus 1 for the integer
        // division.
        EXPECT_GT(nShown + 1000 / 12 + 1, nMomentMs);
        // Each camera's line to copy must begin with the marker's formatted clock time.
        EXPECT_TRUE(grid.CopyLines()[i].startsWith(
            QString::fromStdString(CClockTime::Format(*marker.start.clockTimeUs))))
            << grid.CopyLines()[i].toStdString();
    }
}

TEST_F(MarkersTest, SideBySideARangeMarkerIsTakenAsTheClipsInAndOutOnTheCamerasClock)
{
    DataHome home;
    ASSERT_NO_FATAL_FAILURE(Open(QuickDemoPackage()));
    auto* pControl = TestFrame().findChild<CClipExportControl*>();
    ASSERT_NE(pControl, nullptr);
    const GridInView shown;
    CCameraGridView& grid = shown.Grid();
    grid.ShowCameras(kCar12Event, Car12Cameras());
    ASSERT_TRUE(WaitUntil([&] { return grid.IsPlaying() && grid.Clock().IsClockKnown(); }));
    // Paused, so each seek below leaves the cameras standing still for Shift+M.
    grid.Pause();
    const auto standing = [&] {
        for (int i = 0; i < grid.CameraCount(); ++i)
            if (!grid.Tile(i)->FrameMediaMs() || grid.Tile(i)->FrameShown() != grid.Tile(i)->FrameWanted())
                return false;
        return !grid.IsPlaying();
    };
    // Shift+M at two moments of the first files: a range of the event.
    for (const int nAfterBegin : {400, 1300}) {
        grid.SeekTo(grid.Clock().Begin() + nAfterBegin);
        ASSERT_TRUE(WaitUntil(standing));
        Key(Qt::Key_M, Qt::ShiftModifier);
    }
    ASSERT_TRUE(WaitUntil([&] { return m_desk.Review() != nullptr && Markers().size() == 1; }));
    const Marker marker = Markers()[0];
    ASSERT_EQ(marker.scope, MarkerScope::event);
    ASSERT_TRUE(marker.end.has_value() && marker.end->clockTimeUs.has_value());
    EXPECT_TRUE(Page().Rows()[0].bRange);

    // For an event-wide range, the clip takes clock moments in ms instead of frame indexes, and
    // both ends must be set.
    emit Page().ClipRangeWanted(Page().Rows()[0].strId);
    ASSERT_TRUE(pControl->Moments().IsComplete());
    EXPECT_EQ(*pControl->Moments().In(), *marker.start.clockTimeUs / 1000);
    EXPECT_EQ(*pControl->Moments().Out(), *marker.end->clockTimeUs / 1000);
    EXPECT_TRUE(StatePane().startsWith(QStringLiteral("Clip of every camera: 2015-06-12 09:30:00.")))
        << StatePane().toStdString();
    EXPECT_TRUE(m_arrReports.isEmpty());
}

TEST(MarkerDialog, EnterKeepsEscDropsAndShiftEnterBeginsANewLineOfTheNote)
{
    // One row per key press: which edit receives it, the key and its modifiers, and the result
    // expected.
    struct Case {
        const char* name;
        QWidget* (*target)(CMarkerDlg&);
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected; // the dialog's result; -1: still open
    };
    const auto title = [](CMarkerDlg& dialog) -> QWidget* { return dialog.TitleEdit(); };
    const auto note = [](CMarkerDlg& dialog) -> QWidget* { return dialog.NoteEdit(); };
    const Case cases[] = {
        {"Enter in the title", title, Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"Enter in the note", note, Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"Shift+Enter in the note", note, Qt::Key_Return, Qt::ShiftModifier, -1},
        {"Esc in the title", title, Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
        {"Esc in the note", note, Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Uses a fresh dialog for each case, so no text or result carries over.
        CMarkerDlg dialog(QStringLiteral("frame 17 of 24"), QString(), QString());
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The title holds markup, which Title() must return exactly as typed.
        QTest::keyClicks(dialog.TitleEdit(), QStringLiteral("Door <b>opens</b>"));
        QTest::keyClicks(dialog.NoteEdit(), QStringLiteral("first"));
        QWidget* pTarget = test.target(dialog);
        pTarget->setFocus();
        QTest::keyClick(pTarget, test.key, test.modifiers);
        // Shift+Enter leaves the dialog open. Typing more then shows that a new line began: first,
        // a line break, then second.
        if (test.expected < 0) {
            EXPECT_TRUE(dialog.isVisible());
            QTest::keyClicks(dialog.NoteEdit(), QStringLiteral("second"));
            EXPECT_EQ(dialog.Note(), QStringLiteral("first\nsecond"));
            continue;
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), test.expected);
        // Whether the dialog was accepted or rejected, the typed title is still readable from it.
        EXPECT_EQ(dialog.Title(), QStringLiteral("Door <b>opens</b>"));
    }
    // The tests after this one find the window active again.
    TestFrame().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&TestFrame()));
}

} // namespace
