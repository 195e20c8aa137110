// How the play list answers clicks while a whole package is hashed: opens the
// main window on PACKAGE as the start-up does, clicks the videos of its
// (small) first event every 150 ms with nothing else hashed, then asks for
// every file's hash and clicks every video in turn until the hashing ends. Each
// click's answer time is how late the window's thread took it up plus the
// time it took to handle it (the selection and what hangs on it).
//
//   bench_hash_window PACKAGE        (target: every click answered within 100 ms)
//
// Needs a display; tools/bench_hash.sh runs it.

#include "app/CQVVApp.h"
#include "player/CMainFrame.h"
#include "player/CPackageIntegrity.h"
#include "player/CPlayListTreeCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kIntervalMs = 150;

struct ClickFigures {
    std::size_t clicks = 0;
    double seconds = 0.0;
    double median = 0.0;
    double worst = 0.0;
    double worstLate = 0.0;     // how late the window's thread took a click up
    double worstHandling = 0.0; // how long it took to handle one

    void Print(const char* what) const
    {
        std::printf("%s: %zu clicks over %.1f s, answer median %.1f ms, worst %.1f ms "
                    "(worst wait for the window's thread %.1f ms, worst handling %.1f ms)\n",
                    what, clicks, seconds, median, worst, worstLate, worstHandling);
    }
};

// Clicks the videos in turn every 150 ms while `goOn` says so.
template <typename GoOn>
ClickFigures ClickWhile(CPlayListTreeCtrl& tree, const std::vector<QTreeWidgetItem*>& videos, GoOn goOn)
{
    ClickFigures figures;
    std::vector<double> answers;
    QElapsedTimer clock;
    clock.start();
    qint64 planned = kIntervalMs;
    std::size_t next = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 start = clock.nsecsElapsed();
        const double late =
            std::max<double>(0.0, static_cast<double>(start) / 1e6 - static_cast<double>(planned));
        QTreeWidgetItem* pItem = videos[next++ % videos.size()];
        tree.scrollToItem(pItem);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(pItem).center());
        const double handling = static_cast<double>(clock.nsecsElapsed() - start) / 1e6;
        answers.push_back(late + handling);
        figures.worstLate = std::max(figures.worstLate, late);
        figures.worstHandling = std::max(figures.worstHandling, handling);
        if (!goOn()) {
            loop.quit();
            return;
        }
        planned = clock.elapsed() + kIntervalMs;
        timer.start(static_cast<int>(kIntervalMs));
    });
    timer.start(static_cast<int>(kIntervalMs));
    loop.exec();
    figures.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::sort(answers.begin(), answers.end());
    figures.clicks = answers.size();
    figures.median = answers[answers.size() / 2];
    figures.worst = answers.back();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_hash_window PACKAGE\n");
        return 64;
    }
    QApplication application(argc, argv);
    CQVVApp shell;
    shell.SetBaseFolder(argv[1]);
    shell.LoadVideoLibrary();
    CMainFrame* pFrame = shell.CreateMainFrame();
    if (pFrame == nullptr)
        return 1;
    pFrame->setGeometry(0, 0, 1024, 768);
    pFrame->show();
    if (!QTest::qWaitForWindowExposed(pFrame))
        return 1;
    CPlayListTreeCtrl& tree = pFrame->PlayListTree();
    if (!QTest::qWaitFor([&] { return !tree.IsFilling(); }, 60000))
        return 1;
    auto* pIntegrity = pFrame->findChild<CPackageIntegrity*>();
    // The videos of the first event (small, hashed at once when the fill
    // selects it) and of the whole tree.
    std::vector<QTreeWidgetItem*> first;
    std::vector<QTreeWidgetItem*> videos;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->data(0, CPlayListTreeCtrl::ItemKindRole).toInt() != CPlayListTreeCtrl::kVideo)
            continue;
        videos.push_back(*it);
        const QTreeWidgetItem* pEvent = (*it)->parent() != nullptr ? (*it)->parent()->parent() : nullptr;
        if (pEvent == tree.topLevelItem(0))
            first.push_back(*it);
    }
    if (pIntegrity == nullptr || first.empty() || tree.topLevelItemCount() < 2) {
        std::fprintf(stderr, "bench_hash_window: the package needs a small first event and another one\n");
        return 1;
    }
    QTest::qWait(500); // the first selection's hashing and the list's reading start

    // The same clicks first with nothing hashed, side by side: on a busy
    // machine the window's thread waits for the processor either way.
    const ClickFigures idle = ClickWhile(tree, first, [clicks = 0]() mutable { return ++clicks < 30; });
    pIntegrity->RequestAll();
    const ClickFigures busy = ClickWhile(tree, videos, [pIntegrity] { return pIntegrity->IsHashing(); });
    idle.Print("window, nothing hashed");
    busy.Print("window while hashing");
    std::printf("target: every click while hashing answered within 100 ms: %s\n",
                busy.worst <= 100.0 ? "met" : "NOT met");
    return 0;
}
