// The Disclosures page: the package's record newest first, "Check Again"
// telling each output's state, names shown as plain text, and a double
// click asking for the output's folder, or for its source at its frame.

#include "PlayerTestSupport.h"
#include "app/CQVVPlayerDoc.h"
#include "library/CPackage.h"
#include "library/CVideoFile.h"
#include "player/CControlOutLook.h"
#include "player/CDisclosuresPage.h"
#include "player/CMainFrame.h"
#include "player/COutlookBar.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
#include "review/CDisclosureRecord.h"
#include "review/DisclosureOutput.h"
#include "review/PackageReviewIdentity.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using qvvtest::TempFolder;

// Polls done every 10 ms, letting Qt handle events between checks, for at most 1000 tries (about
// ten seconds); the last call decides, so a condition met during the final wait still counts.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

TEST(DisclosuresPage, ListsNewestFirstAndCheckAgainTellsEachOutputsState)
{
    TempFolder folder{"qvvdisclosepage"};
    // Keeps the earlier value, or an empty string when unset, to put back at the end; the next
    // line points the variable at the temp folder so what the program stores under it stays there.
    const std::string strOld = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const std::string strPackage = folder.Folder("package");
    const std::string strVideo = folder.File("package/EVENT1/front.mp4", "front video");
    const std::string strRear = folder.File("package/EVENT1/rear.mp4", "rear video");
    folder.File("package/export.qvplayer");
    // Each call writes one output under out/ and records one disclosure of it from one source; an
    // empty string from RecordDisclosure is the success expected. The reviewer's name carries
    // markup so the table can be seen to show it as text.
    auto Record = [&](DisclosureKind kind, const std::string& strName, const std::string& strSource,
                      const std::string& strFrames = {}) {
        DisclosureRequest request;
        request.kind = kind;
        request.frames = strFrames;
        request.packageDir = strPackage;
        request.outputs = {folder.File("out/" + strName, "made as " + strName)};
        request.sources = {strSource};
        request.who = "Reviewer <b>A</b>";
        request.program = "qvvplayer test";
        EXPECT_EQ(RecordDisclosure(request), "");
        return request.outputs[0];
    };
    // Recorded in this order, so newest first the rows are the markers, "<i>gone.png", changed.mp4
    // and kept.mp4, rows 0 to 3, as the checks below assume.
    Record(DisclosureKind::clipExact, "kept.mp4", strVideo);
    const std::string strChanged =
        Record(DisclosureKind::clipCaptioned, "changed.mp4", strVideo, "frames 101 to 250");
    const std::string strGone = Record(DisclosureKind::snapshot, "<i>gone.png", strVideo);
    Record(DisclosureKind::markers, "markers.json", strRear);
    // Same length, other bytes: only the output's content differs from what was recorded.
    folder.File("out/changed.mp4", "MADE as changed.mp4");
    std::filesystem::remove(strGone);
    // Same size: without a checksum list the package is known by its paths and sizes.
    folder.File("package/EVENT1/rear.mp4", "REAR VIDEO");

    CDisclosuresPage page;
    // The spies exist before SetPackage and CheckAgain, so a signal sent during either call is not
    // missed.
    QSignalSpy loaded(&page, &CDisclosuresPage::Loaded);
    QSignalSpy checked(&page, &CDisclosuresPage::CheckFinished);
    // The package as the window hands it: its folder and its identity.
    CPackage package;
    package.SetFolder(strPackage);
    // SetPackage starts a load that ends with Loaded; rows are read only after it.
    ASSERT_TRUE(package.KeepIdentity(strPackage, PackageReviewIdentity(strPackage)));
    page.SetPackage(&package);
    ASSERT_TRUE(WaitFor([&] { return !loaded.isEmpty(); }));
    const QAbstractItemModel& model = *page.Table().model();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(0, CDisclosuresPage::Kind).data().toString(), QStringLiteral("exported markers"));
    EXPECT_EQ(model.index(3, CDisclosuresPage::Kind).data().toString(), QStringLiteral("clip, exact copy"));
    // The name's tags come back unchanged as display text.
    EXPECT_EQ(model.index(1, CDisclosuresPage::Output).data().toString(), QStringLiteral("<i>gone.png"));
    EXPECT_EQ(model.index(1, CDisclosuresPage::Who).data().toString(), QStringLiteral("Reviewer <b>A</b>"));
    EXPECT_EQ(model.index(3, CDisclosuresPage::State).data().toString(), QStringLiteral("not checked"));

    // The check ends later, with CheckFinished, so states are read only once the spy has caught
    // it.
    page.CheckAgain();
    ASSERT_TRUE(WaitFor([&] { return !checked.isEmpty(); }));
    std::vector<DisclosureState> states;
    for (int nRow = 0; nRow < 4; ++nRow)
        states.push_back(page.RowCheck(nRow).state);
    // Row 0 changed source because rear.mp4, the markers' source, was rewritten; row 1 is gone
    // because its file was removed; row 2's bytes differ; row 3 is untouched.
    EXPECT_EQ(states, (std::vector<DisclosureState>{DisclosureState::sourceChanged, DisclosureState::gone,
                                                    DisclosureState::changed, DisclosureState::unchanged}));
    EXPECT_EQ(model.index(2, CDisclosuresPage::State).data().toString(),
              QStringLiteral("changed since it was made"));
    // The tool tip is markup made from the plain text, escaped.
    EXPECT_TRUE(model.index(1, CDisclosuresPage::Output)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("&lt;i&gt;gone.png")));

    // On the output's name or hash: its folder. Elsewhere: its source, at
    // its first frame (from 0), or alone for an output of no frames.
    QSignalSpy folderWanted(&page, &CDisclosuresPage::FolderWanted);
    QSignalSpy sourceWanted(&page, &CDisclosuresPage::SourceWanted);
    // Row 2 is changed.mp4 with "frames 101 to 250": its Output cell asks for the out folder, its
    // When cell for strVideo at frame 100, the first frame counted from 0. Row 0, the markers with
    // no frames, asks for rear.mp4 with -1.
    emit page.Table().doubleClicked(model.index(2, CDisclosuresPage::Output));
    emit page.Table().doubleClicked(model.index(2, CDisclosuresPage::When));
    emit page.Table().doubleClicked(model.index(0, CDisclosuresPage::Frames));
    ASSERT_EQ(folderWanted.size(), 1);
    EXPECT_EQ(folderWanted[0][0].toString(), QString::fromStdString(folder / "out"));
    ASSERT_EQ(sourceWanted.size(), 2);
    EXPECT_EQ(sourceWanted[0][0].toString(), QString::fromStdString(strVideo));
    EXPECT_EQ(sourceWanted[0][1].toInt(), 100);
    EXPECT_EQ(sourceWanted[1][0].toString(), QString::fromStdString(strRear));
    EXPECT_EQ(sourceWanted[1][1].toInt(), -1);
    ::setenv("XDG_DATA_HOME", strOld.c_str(), 1);
}

// In the window: a double click on a clip's row plays its recording and
// stops on the clip's first frame; on a printed review's row, which names
// no frame, its file is selected on the Videos page.
TEST(DisclosuresPage, InTheWindowADoubleClickGoesToTheSourceFrameOrSelectsTheFile)
{
    TempFolder folder{"qvvdisclosewin"};
    const std::string strOld = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const std::string strPackage = qvvtest::QuickDemoPackage();
    const std::string strClipped = strPackage + "/BWC21_20150611_Unit1/BWC21_20150611154500_0002.mp4";
    const std::string strReviewed = strPackage + "/BWC21_20150611_Unit1/BWC21_20150611154500_0001.mp4";
    auto Record = [&](DisclosureKind kind, const std::string& strName, const std::string& strSource,
                      const std::string& strFrames) {
        DisclosureRequest request;
        request.kind = kind;
        request.packageDir = strPackage;
        request.outputs = {folder.File("out/" + strName, "made as " + strName)};
        request.sources = {strSource};
        request.frames = strFrames;
        request.program = "qvvplayer test";
        EXPECT_EQ(RecordDisclosure(request), "");
    };
    // The review is recorded first, so newest first the clip is row 0 and the review row 1; "1
    // marker" names no frame.
    Record(DisclosureKind::reviewReport, "review.pdf", strReviewed, "1 marker");
    Record(DisclosureKind::clipExact, "clip.mp4", strClipped, "frames 8 to 12");

    CMainFrame& frame = qvvtest::TestFrame();
    qvvtest::TestDocument().OpenChosenPath(strPackage + "/export.qvplayer");
    // The list must have finished filling and hold the clip, or a double click could not find its
    // file there.
    ASSERT_TRUE(qvvtest::WaitUntil([&] {
        return !frame.PlayListTree().IsFilling() && frame.PlayListTree().FindVideo(strClipped) != nullptr;
    }));
    auto& page = *frame.findChild<CDisclosuresPage*>(QStringLiteral("DisclosuresPage"));
    QSignalSpy loaded(&page, &CDisclosuresPage::Loaded);
    // Reload reads the records written above; the spy was made first so its Loaded is caught.
    page.Reload();
    ASSERT_TRUE(WaitFor([&] { return !loaded.isEmpty(); }));
    const QAbstractItemModel& model = *page.Table().model();
    ASSERT_EQ(model.rowCount(), 2);

    emit page.Table().doubleClicked(model.index(0, CDisclosuresPage::Kind));
    CPlayback& playback = qvvtest::TestView().Playback();
    // "frames 8 to 12" counts from 1: the frame shown, counted from 0, is 7, while the time pane
    // below says "frame 8 of 24".
    ASSERT_TRUE(qvvtest::WaitUntil([&] {
        return playback.Item().strPath == strClipped && playback.Frames().FrameShown() == 7 &&
               playback.EngineState() == PlayerState::Paused;
    })) << playback.Item().strPath
        << " " << playback.Frames().FrameShown();
    EXPECT_TRUE(qvvtest::TimePane().endsWith(QStringLiteral("frame 8 of 24")))
        << qvvtest::TimePane().toStdString();

    // The review row names no frame: its file is selected on the Videos page, tab 0, and playback
    // stays on the clip.
    emit page.Table().doubleClicked(model.index(1, CDisclosuresPage::Frames));
    const CVideoFile* pSelected = frame.PlayListTree().CurrentVideo();
    ASSERT_NE(pSelected, nullptr);
    EXPECT_EQ(pSelected, frame.PlayListTree().FindVideo(strReviewed));
    EXPECT_EQ(frame.NavigationBar().GetUnderlyingWindow()->GetActiveTab(), 0);
    // Going there plays nothing else.
    EXPECT_EQ(playback.Item().strPath, strClipped);
    // Stops playback so the next test starts with nothing playing.
    qvvtest::TestView().OnStop();
    ::setenv("XDG_DATA_HOME", strOld.c_str(), 1);
}

} // namespace
