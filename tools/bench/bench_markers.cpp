// The Markers page and the position slider with many markers: the page
// filled from a review of COUNT (1,000) markers read from its file (the
// open of the package's review, rows laid into the table, the table
// painted), and the slider painted with their ticks and bands, each beside
// the same with no markers and beside the time of one frame at 30 frames a
// second (33.3 ms). Medians of RUNS (9).
//
//   bench_markers [COUNT [RUNS]]   (needs a display)

#include "app/CQVVApp.h"
#include "library/CPackage.h"
#include "markers/CMarkerDesk.h"
#include "player/CMainFrame.h"
#include "player/CMarkersPage.h"
#include "player/CPositionSlider.h"
#include "player/CQVVPlayerView.h"
#include "player/CTransportStrip.h"
#include "review/CReviewStore.h"
#include "review/PackageReviewIdentity.h"

#include "BenchMedian.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameMs = 1000.0 / 30.0;

// A package of one (empty) video and its checksum list, and a review of it
// with nCount markers, in private folders under strRoot.
std::string MakePackage(const std::string& strRoot, int nCount)
{
    const std::string strPackage = strRoot + "/package";
    std::filesystem::create_directories(strPackage + "/Event1/BWC21");
    std::ofstream(strPackage + "/Event1/BWC21/Video-1.mp4") << "video";
    std::ofstream(strPackage + "/manifest-sha256.txt") << "list\n";
    const ReviewIdentity identity = PackageReviewIdentity(strPackage);
    CReviewStore store(CReviewStore::ReviewsFolder(), identity.sha256, identity.source, "package");
    ReviewDocument review{identity.sha256, identity.source, "package", {}};
    for (int i = 0; i < nCount; ++i) {
        Marker marker;
        marker.id = "m" + std::to_string(i);
        marker.file = "Event1/BWC21/Video-1.mp4";
        marker.fileSha256 = std::string(64, 'a');
        marker.camera = "BWC21";
        marker.frameCount = 100000;
        marker.start.frame = 1 + i * 97;
        marker.start.mediaTimeMs = marker.start.frame * 40;
        marker.start.clockTimeUs = 1434037500000000LL + marker.start.mediaTimeMs * 1000;
        marker.start.clockSource = "camera clock, from the file name";
        if (i % 10 == 0) {
            marker.end = marker.start;
            marker.end->frame += 50;
        }
        marker.title = "Marker number " + std::to_string(i);
        marker.note = "A note of some length about what the frame shows, number " + std::to_string(i);
        marker.author = "Reviewer";
        marker.created = "2026-12-14T05:41:23Z";
        review.markers.push_back(std::move(marker));
    }
    // Written as the store writes it: one file, whole.
    std::filesystem::create_directories(CReviewStore::ReviewsFolder());
    std::ofstream(store.FilePath()) << ReviewToJson(review);
    return strPackage;
}

double TimeMs(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    char strRoot[] = "/tmp/qvvbench-markers-XXXXXX";
    if (::mkdtemp(strRoot) == nullptr)
        return 1;
    ::setenv("XDG_DATA_HOME", (std::string(strRoot) + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (std::string(strRoot) + "/config").c_str(), 1);
    QApplication app(argc, argv);
    const int nCount = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int nRuns = argc > 2 ? std::atoi(argv[2]) : 9;

    const std::string strPackage = MakePackage(strRoot, nCount);
    // The package handed to the desk, as the window hands its own.
    CPackage package;
    CQVVApp shell;
    std::unique_ptr<CMainFrame> pFrame(shell.CreateMainFrame());
    pFrame->setGeometry(0, 0, 1280, 900);
    pFrame->show();
    if (!pFrame->IsNavigationShown())
        pFrame->ToggleNavigationBar();
    CMarkerDesk& desk = *shell.GetMarkers();
    desk.SetReport([](const QString& strText) { std::fprintf(stderr, "%s\n", qPrintable(strText)); });
    auto* pPage = pFrame->findChild<CMarkersPage*>(QStringLiteral("MarkersPage"));
    QApplication::processEvents();

    // The page: the review opened and the table painted.
    std::vector<double> arrFill;
    std::vector<double> arrEmpty;
    for (int i = 0; i < nRuns; ++i) {
        desk.OpenPackage({});
        QApplication::processEvents();
        // The time runs from the package's identity read until the review
        // is open and its rows painted.
        const auto open = [&](const std::string& strFolder) {
            package.SetFolder(strFolder);
            package.KeepIdentity(strFolder, PackageReviewIdentity(strFolder));
            desk.OpenPackage(&package);
            while (desk.Review() == nullptr)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            pPage->Table().viewport()->repaint();
        };
        arrEmpty.push_back(TimeMs([&] { open(strRoot); })); // a folder without a review: no rows
        desk.OpenPackage({});
        QApplication::processEvents();
        arrFill.push_back(TimeMs([&] { open(strPackage); }));
    }
    if (pPage->Rows().size() != static_cast<std::size_t>(nCount)) {
        std::fprintf(stderr, "bench_markers: the page holds %zu rows, not %d\n", pPage->Rows().size(),
                     nCount);
        return 1;
    }

    // The slider: its ticks and bands painted.
    auto& slider = pFrame->GetActiveView()->Strip().Position();
    slider.resize(900, slider.height());
    QApplication::processEvents();
    if (!slider.isVisible()) {
        std::fprintf(stderr, "bench_markers: the position slider is not on screen\n");
        return 1;
    }
    std::vector<CPositionSlider::Mark> arrMarks;
    for (int i = 0; i < nCount; ++i) {
        const double fFrom = static_cast<double>(i) / nCount;
        arrMarks.push_back({fFrom, i % 10 == 0 ? fFrom + 0.002 : fFrom, QStringLiteral("Marker %1").arg(i)});
    }
    std::vector<double> arrTicks;
    std::vector<double> arrBare;
    for (int i = 0; i < nRuns; ++i) {
        slider.SetMarkers({});
        arrBare.push_back(TimeMs([&] { slider.repaint(); }));
        slider.SetMarkers(arrMarks);
        arrTicks.push_back(TimeMs([&] { slider.repaint(); }));
    }

    const double fFill = Median(arrFill);
    const double fTicks = Median(arrTicks);
    std::printf("markers: %d\n", nCount);
    std::printf("page fill: %.1f ms (no markers: %.1f ms); target 100 ms: %.2f of it\n", fFill,
                Median(arrEmpty), fFill / 100.0);
    std::printf("slider paint: %.2f ms (no markers: %.2f ms); one frame at 30/s %.1f ms: %.2f of it\n",
                fTicks, Median(arrBare), kFrameMs, fTicks / kFrameMs);
    pFrame.reset();
    std::filesystem::remove_all(strRoot);
    return 0;
}
