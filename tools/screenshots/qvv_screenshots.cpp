// Takes the README's pictures of the player: started on a package as the
// program starts (splash, maximised main window), it plays the first video,
// takes two snapshots, and saves the main window playing, the Snapshots
// page, the SnapShot Notes dialog, the Audit Log dialog expanded and the
// CAR12 event's two cameras side by side as PNG files; then it marks a
// moment side by side, a range and a frame of the first video, and saves the
// Markers page with the slider's ticks and band, and the marker dialog;
// then it takes the range marker as a clip's In and Out and saves the window
// with the clip's band, the "Export Clip" dialog, and side by side the
// dialog of the cameras' clips and their progress bar. Run by
// tools/make_screenshots.sh on a private display.
//
//   qvv_screenshots PACKAGE.qvplayer OUTPUT_FOLDER

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"
#include "app/StartupArguments.h"
#include "auditdlg/CAuditLogDlg.h"
#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "engine/EngineEnvironment.h"
#include "exportdlg/CClipExportControl.h"
#include "exportdlg/CClipExportRun.h"
#include "exportdlg/CClipMarks.h"
#include "exportdlg/CExportClipDlg.h"
#include "gui/DialogFace.h"
#include "markers/CMarkerDesk.h"
#include "picture/CAdjustPanel.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureView.h"
#include "picture/CPictureViewControl.h"
#include "player/CControlOutLook.h"
#include "player/CMainFrame.h"
#include "player/CMarkerDlg.h"
#include "player/COutlookBar.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"
#include "review/CReviewStore.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotPreviewDlg.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the event loop until the condition holds; false at the deadline.
bool WaitFor(const std::function<bool()>& condition, int nMilliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

void Settle(int nMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    WaitFor([&] { return timer.elapsed() >= nMilliseconds; }, nMilliseconds + 1000);
}

// The window as the screen shows it: the video is drawn by the engine into
// its own native window, which only the screen's pixels hold.
bool SaveFromScreen(const QWidget& window, const QString& strPath)
{
    const QRect rc = window.frameGeometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rc.x(), rc.y(), rc.width(), rc.height())
        .save(strPath);
}

// Runs act on the modal window of that type once it shows (a dialog's
// exec() runs its own event loop).
template <typename Window> void WhenModal(std::function<void(Window&)> act)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(20);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, act = std::move(act)] {
        if (auto* pWindow = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            pTimer->stop();
            pTimer->deleteLater();
            act(*pWindow);
        }
    });
    pTimer->start();
}

int Fail(const char* strWhat)
{
    std::fprintf(stderr, "qvv_screenshots: %s\n", strWhat);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    PointEngineAtPluginsFolder();
    if (argc != 3)
        return Fail("usage: qvv_screenshots PACKAGE.qvplayer OUTPUT_FOLDER");
    const std::vector<std::string> arrArguments{argv[1]};
    const QString strOut = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin Video Player"));
    QCoreApplication::setApplicationName(QStringLiteral("QVVPlayer"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvin Video Player"));
    UseDialogFaceForEveryWindow();

    int nStatus = 0;
    {
        CQVVApp theApp;
        if (!theApp.InitInstance(ReadStartupArguments(arrArguments), arrArguments))
            return Fail("the player did not start");
        CMainFrame& frame = *theApp.GetMainFrame();
        CQVVPlayerView& view = *frame.GetActiveView();
        nStatus = [&] {
            if (!WaitFor(
                    [&] { return !frame.PlayListTree().IsFilling() && frame.GetCurrentVideo() != nullptr; }))
                return Fail("the play list did not fill");
            theApp.GetDocument()->OpenVideo(frame.GetCurrentVideo());
            if (!WaitFor([&] {
                    return view.Playback().IsStarted() && view.TimeText().contains(QLatin1Char('/'));
                }))
                return Fail("the video did not play");
            Settle(1200);
            if (!SaveFromScreen(frame, strOut + QStringLiteral("main-window.png")))
                return Fail("cannot write main-window.png");

            // Examining a frame: paused on it, zoomed 4x about a point of
            // the picture and brightened, with the badge and the overview;
            // then back to the picture as recorded for the snapshots.
            if (!view.Playback().GoToFrame(30) ||
                !WaitFor([&] { return view.Playback().Frames().FrameShown() == 30; }))
                return Fail("the frame to zoom was not shown");
            const QWidget* pPicture = view.findChild<CFrameLabel*>();
            // The burnt-in time in the picture's top left corner.
            view.Playback().View().ZoomAt(QPointF(pPicture->width() * 0.1, pPicture->height() * 0.06), 4.0);
            CPictureAdjust adjust;
            adjust.nBrightness = 15;
            adjust.nContrast = 20;
            view.Playback().View().SetAdjust(adjust);
            view.OnAdjust();
            // The panel over the play list, clear of the picture.
            view.AdjustPanel().move(frame.geometry().left() + 4,
                                    frame.geometry().bottom() - 120 -
                                        view.AdjustPanel().frameGeometry().height());
            Settle(800);
            if (!SaveFromScreen(frame, strOut + QStringLiteral("zoomed-frame.png")))
                return Fail("cannot write zoomed-frame.png");
            // Played on, the zoom and the levels hold, whoever draws the
            // playing picture (the engine cropping, or the player).
            view.Playback().Play();
            if (!WaitFor([&] {
                    return view.Playback().EngineState() == PlayerState::Playing &&
                           view.Playback().Frames().FrameShown() < 0 &&
                           view.Playback().ViewControl().ZoomOnScreen();
                }))
                return Fail("the zoomed video did not play");
            Settle(900);
            if (!SaveFromScreen(frame, strOut + QStringLiteral("zoomed-playing.png")))
                return Fail("cannot write zoomed-playing.png");
            view.Playback().Pause();
            if (!WaitFor([&] { return view.Playback().Frames().FrameShown() >= 0; }))
                return Fail("the zoomed video did not pause");
            view.AdjustPanel().hide();
            view.Playback().View().SetAdjust({});
            view.Playback().View().Fit();
            view.Playback().Play();
            Settle(600);

            // A snapshot while playing stops on its exact frame; playing on
            // between the two gives two frames.
            for (int i = 1; i <= 2; ++i) {
                if (i > 1) {
                    view.Playback().Play(); // resumes
                    Settle(700);
                }
                view.OnSnapshot();
                if (!WaitFor([&] { return frame.SnapshotPage().GetViewerCount() == i; }))
                    return Fail("a snapshot did not arrive");
                Settle(400);
            }
            Settle(2500);
            frame.NavigationBar().GetUnderlyingWindow()->TabButton(1)->click();
            Settle(500);
            if (!SaveFromScreen(frame, strOut + QStringLiteral("snapshots-page.png")))
                return Fail("cannot write snapshots-page.png");

            CSnapShotWnd* pViewer = frame.SnapshotPage().GetViewer(0);
            CSnapShot* pSnapshot = pViewer->Snapshot();
            pSnapshot->SetNotes(QStringLiteral("Vehicle stop, plate visible"), pSnapshot->Details());
            CSnapShotPreviewDlg notes(pSnapshot, pViewer->EvidenceFolders(), &frame);
            notes.show();
            Settle(500);
            if (!notes.grab().save(strOut + QStringLiteral("snapshot-notes.png")))
                return Fail("cannot write snapshot-notes.png");
            notes.hide();

            if (frame.GetCurrentLog() == nullptr)
                return Fail("the first recording event has no audit log");
            CAuditLogDlg audit(*frame.GetCurrentLog(), &frame);
            audit.show();
            audit.OnExpandAll();
            Settle(500);
            if (!audit.grab().save(strOut + QStringLiteral("audit-log.png")))
                return Fail("cannot write audit-log.png");
            audit.hide();

            // The cameras side by side: the demo's event with two cameras.
            frame.NavigationBar().GetUnderlyingWindow()->TabButton(0)->click();
            CPlayListTreeCtrl& tree = frame.PlayListTree();
            const QList<QTreeWidgetItem*> arrEvents =
                tree.findItems(QStringLiteral("CAR12"), Qt::MatchContains | Qt::MatchRecursive);
            if (arrEvents.isEmpty())
                return Fail("the demo package has no CAR12 event");
            tree.setCurrentItem(arrEvents.front());
            frame.CommandAction(ID_PLAY_ALL_CAMERAS)->trigger();
            const auto* pGrid = view.findChild<CCameraGridView*>();
            if (pGrid == nullptr || !WaitFor([&] {
                    return pGrid->CameraCount() == 2 && pGrid->Tile(0)->EngineTime() > 1000 &&
                           pGrid->Tile(1)->EngineTime() > 1000;
                }))
                return Fail("the cameras did not play side by side");
            if (!SaveFromScreen(frame, strOut + QStringLiteral("all-cameras.png")))
                return Fail("cannot write all-cameras.png");

            // Markers: one side by side, then on the first video a range and
            // a frame, named as the dialog would name them.
            CMarkerDesk& desk = *theApp.GetMarkers();
            desk.SetReport([](const QString& strText) { std::fprintf(stderr, "%s\n", qPrintable(strText)); });
            QString strTitle, strNote;
            desk.SetAsk([&](const QString&, const QString&, const QString&) {
                return std::optional(std::make_pair(strTitle, strNote));
            });
            // The reviewer's name, asked at the first mark.
            desk.SetAskReviewer(
                [](const QString&) { return std::optional<QString>(QStringLiteral("A. Reviewer")); });
            const auto markers = [&] { return desk.Review() ? desk.Review()->Markers().size() : 0u; };
            strTitle = QStringLiteral("Second car arrives");
            strNote = QStringLiteral("Both cameras show the second car pulling in behind.");
            view.OnMark(false);
            if (!WaitFor([&] { return markers() == 1; }))
                return Fail("no marker side by side");
            frame.CommandAction(ID_PLAY_ALL_CAMERAS)->trigger();
            // The BWC21 event's first video ("Video-1").
            const QList<QTreeWidgetItem*> arrBwc =
                tree.findItems(QStringLiteral("BWC21"), Qt::MatchContains | Qt::MatchRecursive);
            if (arrBwc.isEmpty())
                return Fail("the demo package has no BWC21 event");
            QTreeWidgetItem* pVideo = arrBwc.front();
            while (pVideo->childCount() > 0)
                pVideo = pVideo->child(0);
            tree.setCurrentItem(pVideo);
            theApp.GetDocument()->OpenVideo(frame.GetCurrentVideo());
            CPlayback& playback = view.Playback();
            if (!WaitFor([&] {
                    return playback.Frames().GetIndexState() == CFrameReview::IndexState::Ready &&
                           playback.EngineState() == PlayerState::Playing;
                }))
                return Fail("the first video did not play");
            const auto showFrame = [&](int nFrame) {
                return playback.GoToFrame(nFrame) &&
                       WaitFor([&] { return playback.Frames().FrameShown() == nFrame; });
            };
            strTitle = QStringLiteral("Officer approaches");
            strNote = QStringLiteral("From the patrol car to the driver's window.");
            if (!showFrame(10))
                return Fail("frame 11 was not shown");
            view.OnMark(true);
            if (!showFrame(24))
                return Fail("frame 25 was not shown");
            view.OnMark(true);
            strTitle = QStringLiteral("Door opens");
            strNote = QStringLiteral("The driver opens the door; the plate is readable.");
            if (!showFrame(40))
                return Fail("frame 41 was not shown");
            view.OnMark(false);
            if (markers() != 3)
                return Fail("the markers were not kept");
            // Off the marked frame, so its tick is not under the handle.
            if (!showFrame(52))
                return Fail("frame 53 was not shown");
            frame.NavigationBar().GetUnderlyingWindow()->TabButton(2)->click();
            // The bar widened, as a reviewer would, to show every column.
            frame.resizeDocks({&frame.NavigationBar()}, {440}, Qt::Horizontal);
            Settle(800);
            if (!SaveFromScreen(frame, strOut + QStringLiteral("markers-page.png")))
                return Fail("cannot write markers-page.png");

            CMarkerDlg dialog(CMarkerDesk::WhereText(desk.Review()->Markers().back()), strTitle, strNote,
                              &frame);
            dialog.show();
            Settle(500);
            if (!dialog.grab().save(strOut + QStringLiteral("marker-dialog.png")))
                return Fail("cannot write marker-dialog.png");
            dialog.hide();

            // The range marker as a clip's In and Out: its band on the slider.
            auto* pClips = frame.findChild<CClipExportControl*>();
            if (pClips == nullptr)
                return Fail("no clip export");
            for (const Marker& marker : desk.Review()->Markers())
                if (marker.end)
                    desk.UseAsClipRange(QString::fromStdString(marker.id));
            if (!pClips->Marks().IsComplete())
                return Fail("the range marker did not become the clip's range");
            Settle(500);
            if (!SaveFromScreen(frame, strOut + QStringLiteral("clip-band.png")))
                return Fail("cannot write clip-band.png");
            bool bSaved = false;
            WhenModal<CExportClipDlg>([&](CExportClipDlg& export_) {
                Settle(300);
                bSaved = export_.grab().save(strOut + QStringLiteral("clip-dialog.png"));
                export_.reject();
            });
            frame.CommandAction(ID_EXPORT_CLIP)->trigger();
            if (!bSaved)
                return Fail("cannot write clip-dialog.png");

            // Side by side: In and Out on the cameras' clock, the dialog of
            // their clips, and the progress of the set with captions.
            tree.setCurrentItem(arrEvents.front());
            frame.CommandAction(ID_PLAY_ALL_CAMERAS)->trigger();
            if (!WaitFor([&] {
                    return pGrid->CameraCount() == 2 && pGrid->Tile(0)->EngineTime() > 500 &&
                           pGrid->Tile(1)->EngineTime() > 500;
                }))
                return Fail("the cameras did not play side by side again");
            const std::int64_t nBegin = pGrid->Clock().Begin();
            pClips->UseMoments(nBegin + 1000, nBegin + 4000);
            const QString strClips = QDir::temp().filePath(QStringLiteral("clips"));
            QDir().mkpath(strClips);
            bSaved = false;
            WhenModal<CExportClipDlg>([&](CExportClipDlg& export_) {
                export_.CaptionsWay()->setChecked(true);
                export_.FileName()->setText(strClips);
                Settle(300);
                bSaved = export_.grab().save(strOut + QStringLiteral("clip-cameras-dialog.png"));
                WhenModal<QMessageBox>([](QMessageBox& box) { box.accept(); });
                export_.accept();
            });
            frame.CommandAction(ID_EXPORT_CLIP)->trigger();
            if (!bSaved)
                return Fail("cannot write clip-cameras-dialog.png");
            CClipExportRun* pRun = pClips->Run();
            if (pRun == nullptr || pRun->Progress() == nullptr)
                return Fail("the cameras' clips were not made");
            // Partway, as the reviewer sees it.
            WaitFor([&] { return !pRun->IsRunning() || pRun->Progress()->value() >= 300; });
            if (!pRun->Progress()->grab().save(strOut + QStringLiteral("clip-progress.png")))
                return Fail("cannot write clip-progress.png");
            if (!WaitFor([&] { return !pRun->IsRunning(); }, 120000))
                return Fail("the cameras' clips did not finish");
            return 0;
        }();
        frame.close();
        theApp.ExitInstance();
    }
    return nStatus;
}
