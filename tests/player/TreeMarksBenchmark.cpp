// The benchmark of the play list tree's marks on an event of many files, run
// by tools/bench_tree_marks.sh (disabled in the test suite): an event of
// QVV_BENCH_ROWS numbered files is selected in the shown tree, and the
// longest time the UI thread went without handling its events, from the
// selection until every file's row shows its mark, is printed with the rows
// and the time it took.

#include "ShellFixture.h"
#include "UiStallMeter.h"

#include "player/CIntegrityTreeMarks.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qvvtest;

namespace {

class TreeMarksBenchmark : public ShellFixture {};

TEST_F(TreeMarksBenchmark, DISABLED_LongestStallWhileAnEventsFilesAreMarked)
{
    const char* szRows = std::getenv("QVV_BENCH_ROWS");
    const int nRows = szRows != nullptr ? std::max(1, std::atoi(szRows)) : 8000;
    Tree().window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Tree().window()));
    for (int i = 1; i <= nRows; ++i) {
        char szName[96];
        std::snprintf(szName, sizeof szName, "pkg/CAR09_20150612_093000/1/CAR09_20150612093000_%05d.ts", i);
        m_folder.File(szName);
    }
    m_app.LoadVideoLibrary();
    Tree().Populate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Tree().IsFilling(); }, 600000));
    QTreeWidgetItem* pEvent = nullptr;
    for (int e = 0; e < Tree().topLevelItemCount(); ++e)
        if (Tree().topLevelItem(e)->text(0).contains("CAR09"))
            pEvent = Tree().topLevelItem(e);
    ASSERT_NE(pEvent, nullptr);
    std::vector<QTreeWidgetItem*> arrRows;
    for (int c = 0; c < pEvent->childCount(); ++c)
        for (int v = 0; v < pEvent->child(c)->childCount(); ++v)
            arrRows.push_back(pEvent->child(c)->child(v));
    ASSERT_EQ(arrRows.size(), static_cast<std::size_t>(nRows));
    // What the fill left to do is let settle first.
    for (int nTry = 0; nTry < 50; ++nTry) {
        UiStallMeter quiet;
        QTest::qWait(200);
        if (quiet.LongestMs() < 20)
            break;
    }

    QElapsedTimer took;
    took.start();
    UiStallMeter stall;
    Tree().setCurrentItem(pEvent);
    const qint64 nSelectMs = took.elapsed();
    const bool bMarked = QTest::qWaitFor(
        [&] {
            return std::all_of(arrRows.begin(), arrRows.end(), [](const QTreeWidgetItem* pRow) {
                return pRow->text(CIntegrityTreeMarks::kMarkColumn) == QStringLiteral("#");
            });
        },
        600000);
    const qint64 nStallMs = stall.LongestMs();
    ASSERT_TRUE(bMarked) << "the rows were not all marked";
    std::printf(
        "rows: %d\nlongest UI stall: %lld ms\nthe selection itself: %lld ms\nall marked after: %lld ms\n",
        nRows, static_cast<long long>(nStallMs), static_cast<long long>(nSelectMs),
        static_cast<long long>(took.elapsed()));
}

} // namespace
