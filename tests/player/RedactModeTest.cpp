// Redact mode in the window, on the demo package: a region dragged out on
// the paused, zoomed exact frame is kept in the user's regions file of that
// recording (outside the package), listed on the Redactions page, and the
// picture on screen is covered in its box as the copy will be, on the frame
// stepped to as well; "Outlines only" and leaving the mode show the frame as
// decoded again. The package is not changed.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "markers/CMarkerDesk.h"
#include "picture/CFrameLabel.h"
#include "playback/CPlayerCommands.h"
#include "player/CControlOutLook.h"
#include "player/CMainFrame.h"
#include "player/COutlookBar.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
#include "redactwin/CRedactDesk.h"
#include "redactwin/CRedactionsPage.h"
#include "review/CKeptRedactions.h"
#include "review/CReviewStore.h"
#include "review/PackageReviewIdentity.h"
#include "support/FolderState.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace qvvtest;

namespace {

using Command = CPlayerCommands::Command;

// "Video-1" of the BWC21 event: 24 frames at 12 a second.
const std::string kVideo = "BWC21_20150611_Unit1/BWC21_20150611154500_0003.ts";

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

// The largest difference of any colour of the pixels of box between two
// pictures of the same size, and the largest value in box of the first.
struct BoxCompare {
    int nMostDifference = 0;
    int nBrightest = 0;
};
BoxCompare Compare(const QImage& a, const QImage& b, const QRect& box)
{
    BoxCompare result;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            result.nMostDifference =
                std::max({result.nMostDifference, std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            result.nBrightest = std::max({result.nBrightest, qRed(p), qGreen(p), qBlue(p)});
        }
    return result;
}

QImage Decoded(const CFrameLabel& label)
{
    const auto& pPicture = label.Picture();
    if (!pPicture)
        return {};
    return QImage(pPicture->arrPixels.data(), pPicture->nWidth, pPicture->nHeight, pPicture->nWidth * 4,
                  QImage::Format_RGB32);
}

// A white 48-pixel square moving one pixel right and one down a frame over
// a dark picture, 320x240 at 25 frames a second: its box on each frame.
constexpr int kSquareFrames = 150;
RedactionBox SquareOn(int nFrame)
{
    return {20 + nFrame, 30 + nFrame, 48, 48};
}

std::string MakeMovingSquare(const std::string& strPath)
{
    const ProgramRun run = RunProgram("ffmpeg",
                                      {"-hide_banner",
                                       "-loglevel",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "color=c=0x202020:size=320x240:rate=25:d=6",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "color=c=white:size=48x48:rate=25:d=6",
                                       "-filter_complex",
                                       "[0][1]overlay=x=20+n:y=30+n",
                                       "-frames:v",
                                       std::to_string(kSquareFrames),
                                       "-c:v",
                                       "libx264",
                                       "-preset",
                                       "ultrafast",
                                       "-pix_fmt",
                                       "yuv420p",
                                       "-g",
                                       "25",
                                       strPath},
                                      {}, std::chrono::seconds(60));
    if (run.status != 0)
        throw std::runtime_error("ffmpeg could not make " + strPath + ": " + run.err);
    return strPath;
}

double Iou(const RedactionBox& a, const RedactionBox& b)
{
    const int w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const int h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    const double fShared = w > 0 && h > 0 ? double(w) * h : 0.0;
    return fShared / (double(a.w) * a.h + double(b.w) * b.h - fShared);
}

} // namespace

TEST(RedactMode, ARegionDrawnOnTheZoomedFrameIsKeptAndThePreviewCoversItsBox)
{
    DataHome home;
    CMainFrame& frame = TestFrame();
    CQVVPlayerView& view = TestView();
    CMarkerDesk& markers = TestMarkers();
    CFrameLabel& label = view.FrameLabel();
    auto* pDesk = frame.findChild<CRedactDesk*>(QStringLiteral("RedactDesk"));
    auto* pPage = frame.findChild<CRedactionsPage*>(QStringLiteral("RedactionsPage"));
    ASSERT_NE(pDesk, nullptr);
    ASSERT_NE(pPage, nullptr);
    const std::string strPackage = QuickDemoPackage();
    const auto packageBefore = FolderState(strPackage);

    // The package opened as the reviewer opens it; its review identity read.
    markers.OpenPackage({});
    std::string strMarker;
    for (const auto& entry : std::filesystem::directory_iterator(strPackage))
        if (entry.path().extension() == ".qvplayer")
            strMarker = entry.path().string();
    ASSERT_FALSE(strMarker.empty());
    TestDocument().OpenChosenPath(strMarker);
    ASSERT_TRUE(WaitUntil([&] {
        return !frame.PlayListTree().IsFilling() && markers.PackageDir() == strPackage &&
               markers.Review() != nullptr;
    })) << markers.PackageDir();
    TestDocument().OpenMediaFile(strPackage + "/" + kVideo);
    ASSERT_TRUE(WaitUntil([&] {
        return view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready &&
               view.Playback().EngineState() == PlayerState::Playing;
    })) << StatePane().toStdString();

    // Redact mode from its command, paused on frame 6 (5 from 0).
    view.OnPause();
    ASSERT_TRUE(view.Playback().GoToFrame(5));
    ASSERT_TRUE(
        WaitUntil([&] { return label.Picture() && label.Picture()->nFrame == 5 && label.isVisible(); }));
    QAction& redact = view.Commands().Action(Command::Redact);
    redact.trigger();
    ASSERT_TRUE(pDesk->IsOn()) << StatePane().toStdString();
    EXPECT_TRUE(redact.isChecked());
    EXPECT_FALSE(view.Transport().Shown().bPlaying);

    // Zoomed in twice about the centre: the drag is mapped through the view.
    view.Commands().Action(Command::ZoomIn).trigger();
    view.Commands().Action(Command::ZoomIn).trigger();
    QRect source;
    QRectF target;
    ASSERT_TRUE(label.PictureGeometry(source, target));
    ASSERT_LT(source.width(), label.Picture()->nWidth);
    const QRect wanted(source.center() - QPoint(source.width() / 5, source.height() / 5),
                       QSize(source.width() * 2 / 5, source.height() * 2 / 5));
    const auto onScreen = [&](QPointF at) {
        return QPoint(int(target.x() + (at.x() - source.x()) * target.width() / source.width() + 0.5),
                      int(target.y() + (at.y() - source.y()) * target.height() / source.height() + 0.5));
    };
    const QPoint from = onScreen(wanted.topLeft());
    const QPoint to = onScreen(QPointF(wanted.x() + wanted.width(), wanted.y() + wanted.height()));
    QTest::mousePress(&label, Qt::LeftButton, {}, from);
    QTest::mouseMove(&label, (from + to) / 2);
    QTest::mouseMove(&label, to);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, to);

    // One region, its key on frame 6 (from 1) where it was drawn, its box the
    // one dragged within a screen pixel's worth of the zoom.
    ASSERT_EQ(pDesk->Editor().Count(), 1) << StatePane().toStdString();
    const CRedactionRegion& region = pDesk->Editor().Region(0);
    ASSERT_EQ(region.m_arrKeys.size(), 1u);
    EXPECT_EQ(region.m_arrKeys[0].nFrame, 5);
    const RedactionBox box = region.m_arrKeys[0].box;
    EXPECT_NEAR(box.x, wanted.x(), 1);
    EXPECT_NEAR(box.y, wanted.y(), 1);
    EXPECT_NEAR(box.w, wanted.width(), 2);
    EXPECT_NEAR(box.h, wanted.height(), 2);
    EXPECT_EQ(region.m_nFrom, 5);
    EXPECT_EQ(region.m_nTo, 23);

    // Kept at once in the user's regions file of this recording.
    const std::string strIdentity = CKeptRedactions::RecordingIdentity(
        PackageReviewIdentity(strPackage).sha256, strPackage, strPackage + "/" + kVideo);
    EXPECT_EQ(pDesk->KeptPath(), CKeptRedactions::PathFor(home.Reviews(), strIdentity));
    const CKeptRedactions kept(home.Reviews(), strIdentity);
    ASSERT_EQ(kept.Plan().m_arrRegions.size(), 1u) << kept.Problem();
    EXPECT_EQ(kept.Plan().m_arrRegions[0].m_arrKeys[0].box, box);
    EXPECT_EQ(kept.Plan().m_arrRegions[0].m_effect, RedactionEffect::solid);
    ASSERT_EQ(pPage->Rows().size(), 1u);
    EXPECT_EQ(pPage->Rows()[0].strFrames, QStringLiteral("6 to 24"));
    EXPECT_EQ(pPage->Rows()[0].strState, QStringLiteral("drawn"));

    // The picture on screen is filled black inside the box and is the
    // decoded frame beyond it.
    const QRect inside = QRect(box.x, box.y, box.w, box.h).adjusted(2, 2, -2, -2);
    const QRect beside(0, 0, std::max(box.x - 4, 1), label.Picture()->nHeight);
    const auto expectCovered = [&](const char* szWhen) {
        SCOPED_TRACE(szWhen);
        const QImage shown = label.Image();
        const QImage decoded = Decoded(label);
        ASSERT_EQ(shown.size(), decoded.size());
        EXPECT_GT(Compare(decoded, decoded, inside).nBrightest, 40); // the frame is not black there itself
        EXPECT_LE(Compare(shown, shown, inside).nBrightest, 8);
        EXPECT_EQ(Compare(shown, decoded, beside).nMostDifference, 0);
    };
    expectCovered("drawn");

    // A step on: the next frame is covered as well.
    view.Transport().StepForward();
    ASSERT_TRUE(WaitUntil([&] { return label.Picture() && label.Picture()->nFrame == 6; }));
    expectCovered("stepped");

    // A double click on its row on the Redactions page goes back to its
    // first frame.
    if (!frame.IsNavigationShown())
        frame.ToggleNavigationBar();
    CControlOutLook& pages = *frame.NavigationBar().GetUnderlyingWindow();
    QTableView& table = pPage->Table();
    for (int i = pages.GetTabCount() - 1; i >= 0 && !table.isVisible(); --i) {
        pages.SetActiveTab(i);
        WaitUntil([&] { return table.isVisible(); }, 2000);
    }
    ASSERT_TRUE(table.isVisible());
    QTest::qWait(400); // the page slides in
    const QPoint row = table.visualRect(table.model()->index(0, CRedactionsPage::Frames)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    ASSERT_TRUE(WaitUntil([&] { return label.Picture() && label.Picture()->nFrame == 5; }));
    expectCovered("gone back to its first frame");

    // Its label and effect, edited on the page, are kept; blur comes with
    // its warning.
    QAbstractItemModel& rows = *table.model();
    ASSERT_TRUE(rows.setData(rows.index(0, CRedactionsPage::Label), QStringLiteral("bystander <b>1</b>")));
    ASSERT_TRUE(rows.setData(rows.index(0, CRedactionsPage::Effect), int(RedactionEffect::blur)));
    const CKeptRedactions edited(home.Reviews(), strIdentity);
    ASSERT_EQ(edited.Plan().m_arrRegions.size(), 1u);
    EXPECT_EQ(edited.Plan().m_arrRegions[0].m_strLabel, "bystander <b>1</b>");
    EXPECT_EQ(edited.Plan().m_arrRegions[0].m_effect, RedactionEffect::blur);
    EXPECT_TRUE(pPage->Note().contains(QStringLiteral("weakest"))) << pPage->Note().toStdString();
    ASSERT_TRUE(rows.setData(rows.index(0, CRedactionsPage::Effect), int(RedactionEffect::solid)));
    expectCovered("solid again");

    // Outlines only, and out of Redact mode: the frame as decoded.
    view.Commands().Action(Command::RedactOutlines).trigger();
    EXPECT_EQ(Compare(label.Image(), Decoded(label), inside).nMostDifference, 0);
    view.Commands().Action(Command::RedactOutlines).trigger();
    expectCovered("outlines off");

    // Delete deletes the region chosen, in the file as well.
    ASSERT_EQ(pDesk->Chosen(), 0);
    view.Commands().Action(Command::DeleteRegion).trigger();
    EXPECT_EQ(pDesk->Editor().Count(), 0);
    EXPECT_TRUE(CKeptRedactions(home.Reviews(), strIdentity).Plan().m_arrRegions.empty());
    EXPECT_TRUE(pPage->Rows().empty());
    EXPECT_EQ(Compare(label.Image(), Decoded(label), inside).nMostDifference, 0);
    redact.trigger();
    EXPECT_FALSE(pDesk->IsOn());
    EXPECT_EQ(Compare(label.Image(), Decoded(label), inside).nMostDifference, 0);

    // Stopped, nothing stands on screen to redact: refused, and said.
    view.OnStop();
    WaitUntil([] { return StatePane() == QStringLiteral("Ready"); });
    redact.trigger();
    EXPECT_FALSE(pDesk->IsOn());
    EXPECT_FALSE(redact.isChecked());
    EXPECT_TRUE(StatePane().startsWith(QStringLiteral("Redact mode needs"))) << StatePane().toStdString();
    markers.OpenPackage({});
    EXPECT_EQ(FolderState(strPackage), packageBefore);
}

// Track Forward from the box drawn on frame 1 over a moving square: a
// cancelled run leaves the region as it was; a run to the end gives the
// region tracked keys on the frames after, kept at once, that follow the
// square.
TEST(RedactMode, TrackForwardFollowsTheContentAndCancelChangesNothing)
{
    DataHome home;
    TempFolder folder("qvvtrackwin");
    const std::string strVideo = MakeMovingSquare(folder.Root() + "/square.mp4");
    CMainFrame& frame = TestFrame();
    CQVVPlayerView& view = TestView();
    CMarkerDesk& markers = TestMarkers();
    CFrameLabel& label = view.FrameLabel();
    auto* pDesk = frame.findChild<CRedactDesk*>(QStringLiteral("RedactDesk"));
    ASSERT_NE(pDesk, nullptr);

    TestDocument().OpenMediaFile(strVideo);
    ASSERT_TRUE(WaitUntil([&] {
        return view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready &&
               markers.LoneVideo() == strVideo && markers.Review() != nullptr;
    })) << StatePane().toStdString();
    view.OnPause();
    ASSERT_TRUE(view.Playback().GoToFrame(0));
    ASSERT_TRUE(
        WaitUntil([&] { return label.Picture() && label.Picture()->nFrame == 0 && label.isVisible(); }));
    view.Commands().Action(Command::Fit).trigger();
    view.Commands().Action(Command::Redact).trigger();
    ASSERT_TRUE(pDesk->IsOn()) << StatePane().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return label.Picture() && label.Picture()->nFrame == 0; }));

    // The square's box drawn on frame 1.
    QRect source;
    QRectF target;
    ASSERT_TRUE(label.PictureGeometry(source, target));
    const auto onScreen = [&](double x, double y) {
        return QPoint(int(target.x() + (x - source.x()) * target.width() / source.width() + 0.5),
                      int(target.y() + (y - source.y()) * target.height() / source.height() + 0.5));
    };
    const RedactionBox first = SquareOn(0);
    const QPoint from = onScreen(first.x, first.y);
    const QPoint to = onScreen(first.x + first.w, first.y + first.h);
    QTest::mousePress(&label, Qt::LeftButton, {}, from);
    QTest::mouseMove(&label, to);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, to);
    ASSERT_EQ(pDesk->Editor().Count(), 1) << StatePane().toStdString();
    ASSERT_EQ(pDesk->Chosen(), 0);
    const std::vector<RedactionKey> arrDrawn = pDesk->Editor().Region(0).m_arrKeys;
    ASSERT_EQ(arrDrawn.size(), 1u);
    EXPECT_GT(Iou(arrDrawn[0].box, first), 0.8);
    const std::string strIdentity = CKeptRedactions::RecordingIdentity(
        markers.Review()->Review().packageIdentity, std::string(), strVideo);

    // Cancelled as soon as it starts: nothing changes, in the window or the file.
    QAction& track = view.Commands().Action(Command::TrackForward);
    track.trigger();
    ASSERT_TRUE(pDesk->IsWorking());
    auto* pProgress = view.findChild<QProgressDialog*>(QStringLiteral("RedactWorkProgress"));
    ASSERT_NE(pProgress, nullptr);
    auto* pProgressText = pProgress->findChild<QLabel*>();
    ASSERT_NE(pProgressText, nullptr);
    EXPECT_EQ(pProgressText->textFormat(), Qt::PlainText);
    auto* pCancel = pProgress->findChild<QPushButton*>();
    ASSERT_NE(pCancel, nullptr);
    pCancel->click();
    EXPECT_FALSE(pDesk->IsWorking());
    QTest::qWait(200); // anything the worker posted arrives
    ASSERT_EQ(pDesk->Editor().Count(), 1);
    const CRedactionRegion& region = pDesk->Editor().Region(0);
    ASSERT_EQ(region.m_arrKeys.size(), 1u);
    EXPECT_EQ(region.m_arrKeys[0].box, arrDrawn[0].box);
    ASSERT_EQ(CKeptRedactions(home.Reviews(), strIdentity).Plan().m_arrRegions.size(), 1u);
    EXPECT_EQ(CKeptRedactions(home.Reviews(), strIdentity).Plan().m_arrRegions[0].m_arrKeys.size(), 1u);
    EXPECT_TRUE(StatePane().startsWith(QStringLiteral("Cancelled"))) << StatePane().toStdString();

    // Run to the end: a tracked key on each frame after the drawn one.
    track.trigger();
    ASSERT_TRUE(WaitUntil([&] { return !pDesk->IsWorking(); }, 180000));
    const CKeptRedactions kept(home.Reviews(), strIdentity);
    ASSERT_EQ(kept.Plan().m_arrRegions.size(), 1u) << kept.Problem();
    const CRedactionRegion& tracked = kept.Plan().m_arrRegions[0];
    EXPECT_EQ(tracked.m_arrKeys.front().source, KeySource::drawn);
    int nFollowed = 0;
    int nOver = 0;
    for (const RedactionKey& key : tracked.m_arrKeys) {
        if (key.nFrame == 0 || key.bLost)
            continue;
        EXPECT_EQ(key.source, KeySource::tracked);
        ++nFollowed;
        nOver += Iou(key.box, SquareOn(key.nFrame)) >= 0.5 ? 1 : 0;
    }
    EXPECT_GE(nFollowed, (kSquareFrames - 1) * 9 / 10) << StatePane().toStdString();
    EXPECT_GE(nOver, nFollowed * 9 / 10);
    EXPECT_EQ(pDesk->Editor().Region(0).m_arrKeys.size(), tracked.m_arrKeys.size());
    EXPECT_TRUE(StatePane().contains(QStringLiteral("tracked forward"))) << StatePane().toStdString();

    view.Commands().Action(Command::Redact).trigger();
    EXPECT_FALSE(pDesk->IsOn());
    view.OnStop();
}
