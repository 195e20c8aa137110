// Takes the README's pictures of the player: started on a package as the
// program starts (splash, maximised main window), it plays the first video,
// takes two snapshots, and saves the main window playing, the Snapshots
// page, the SnapShot Notes dialog, the Audit Log dialog expanded and the
// CAR12 event's two cameras side by side as PNG files. Run by tools/make_screenshots.sh on a private display.
//
//   qvv_screenshots PACKAGE.qvplayer OUTPUT_FOLDER

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"
#include "app/StartupArguments.h"
#include "auditdlg/CAuditLogDlg.h"
#include "engine/EngineEnvironment.h"
#include "gui/DialogFace.h"
#include "player/CCameraGridView.h"
#include "player/CCameraTile.h"
#include "player/CControlOutLook.h"
#include "player/CMainFrame.h"
#include "player/COutlookBar.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotPreviewDlg.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <cstdio>
#include <functional>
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
            if (!WaitFor(
                    [&] { return view.Playback().IsStarted() && view.TimeText().contains(QLatin1Char('/')); }))
                return Fail("the video did not play");
            Settle(1200);
            if (!SaveFromScreen(frame, strOut + QStringLiteral("main-window.png")))
                return Fail("cannot write main-window.png");

            for (int i = 1; i <= 2; ++i) {
                view.OnSnapshot();
                if (!WaitFor([&] { return frame.SnapshotPage().GetViewerCount() == i; }))
                    return Fail("a snapshot did not arrive");
                Settle(400);
            }
            // The engine shows each snapshot's name over the video for a moment.
            Settle(2500);
            view.OnPause();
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
            return 0;
        }();
        frame.close();
        theApp.ExitInstance();
    }
    return nStatus;
}
