// How the play list answers clicks while a whole package is hashed: opens the
// main window on PACKAGE as the start-up does, asks for every file's hash,
// and clicks a video of the tree every 150 ms until the hashing ends. Each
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
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_hash_window PACKAGE\n");
        return 64;
    }
    QApplication application(argc, argv);
    CQVVApp shell;
    shell.m_strBaseFolder = argv[1];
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
    std::vector<QTreeWidgetItem*> videos;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if ((*it)->data(0, CPlayListTreeCtrl::ItemKindRole).toInt() == CPlayListTreeCtrl::kVideo)
            videos.push_back(*it);
    if (pIntegrity == nullptr || videos.empty()) {
        std::fprintf(stderr, "bench_hash_window: no videos or no hashing in the window\n");
        return 1;
    }
    QTest::qWait(500); // the first selection's hashing and the list's reading start

    constexpr qint64 kIntervalMs = 150;
    QElapsedTimer clock;
    clock.start();
    pIntegrity->RequestAll();
    std::vector<double> answers;
    qint64 planned = kIntervalMs;
    std::size_t next = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 start = clock.nsecsElapsed();
        const double late =
            std::max<double>(0.0, static_cast<double>(start) / 1e6 - static_cast<double>(planned));
        QTreeWidgetItem* pItem = videos[next++ % videos.size()];
        tree.scrollToItem(pItem);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(pItem).center());
        answers.push_back(late + static_cast<double>(clock.nsecsElapsed() - start) / 1e6);
        if (!pIntegrity->IsHashing()) {
            application.quit();
            return;
        }
        planned = clock.elapsed() + kIntervalMs;
        timer.start(static_cast<int>(kIntervalMs));
    });
    timer.setSingleShot(true);
    timer.start(static_cast<int>(kIntervalMs));
    application.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    std::sort(answers.begin(), answers.end());
    const double median = answers[answers.size() / 2];
    const double worst = answers.back();
    std::printf("window while hashing: %zu clicks over %.1f s, answer median %.1f ms, worst %.1f ms "
                "(target worst <= 100 ms: %s)\n",
                answers.size(), seconds, median, worst, worst <= 100.0 ? "met" : "NOT met");
    return 0;
}
