// The keyed commands reach their actions from every pane of the window: a
// key pressed while the list, the Markers page, the picture or the cameras
// side by side has the focus is the command's, and a text field keeps the
// keys it types with.

#include "PlayerTestSupport.h"
#include "cameras/CCameraGridView.h"
#include "playback/CPlayerCommands.h"
#include "player/CControlOutLook.h"
#include "player/CMainFrame.h"
#include "player/CMarkersPage.h"
#include "player/COutlookBar.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QShortcutEvent>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace qvvtest;

namespace {

using Command = CPlayerCommands::Command;

// Counts each command's shortcuts that reach its action unambiguously and
// keeps them from running, so that the window stays as it is between keys.
class ShortcutCatcher : public QObject {
  public:
    void Watch(QAction& action, Command command)
    {
        m_arrCommands[&action] = command;
        action.installEventFilter(this);
    }
    int Reached(Command command) const
    {
        const auto it = m_arrReached.find(command);
        return it != m_arrReached.end() ? it->second : 0;
    }
    int Total() const
    {
        int nTotal = 0;
        for (const auto& [command, nCount] : m_arrReached)
            nTotal += nCount;
        return nTotal;
    }
    void Clear() { m_arrReached.clear(); }

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Shortcut)
            return false;
        if (!static_cast<QShortcutEvent*>(pEvent)->isAmbiguous())
            ++m_arrReached[m_arrCommands.at(static_cast<QAction*>(pWatched))];
        return true;
    }

  private:
    std::map<QAction*, Command> m_arrCommands;
    std::map<Command, int> m_arrReached;
};

// The page of the navigation bar that holds widget.
void ShowPageOf(QWidget& widget)
{
    CMainFrame& frame = TestFrame();
    if (!frame.IsNavigationShown())
        frame.ToggleNavigationBar();
    CControlOutLook& pages = *frame.NavigationBar().GetUnderlyingWindow();
    for (int i = 0; i < pages.GetTabCount() && !widget.isVisible(); ++i) {
        pages.SetActiveTab(i);
        WaitUntil([&] { return widget.isVisible(); }, 2000);
    }
}

} // namespace

TEST(CommandKeys, EveryCommandWorksFromEveryPaneAndATextFieldKeepsItsKeys)
{
    CMainFrame& frame = TestFrame();
    CQVVPlayerView& view = TestView();
    CCameraGridView& gridView = *frame.findChild<CCameraGridView*>(QStringLiteral("CameraGrid"));
    ASSERT_NE(&gridView, nullptr);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    // The actions are found by their keys where the table puts them: on
    // the view, and on the cameras side by side.
    ShortcutCatcher catcher;
    std::vector<CPlayerCommands::Row> arrRows;
    for (const CPlayerCommands::Row& row : CPlayerCommands::Table()) {
        QWidget& owner = row.owner == CPlayerCommands::Owner::View ? static_cast<QWidget&>(view) : gridView;
        QAction* pFound = nullptr;
        for (QAction* pAction : owner.actions())
            if (pAction->shortcuts() == QList<QKeySequence>(row.arrKeys.begin(), row.arrKeys.end()))
                pFound = pAction;
        ASSERT_NE(pFound, nullptr) << row.strText.toStdString();
        EXPECT_EQ(pFound->shortcutContext(), Qt::WindowShortcut) << row.strText.toStdString();
        catcher.Watch(*pFound, row.command);
        arrRows.push_back(row);
    }

    // Each key of each command, pressed on the widget with the focus.
    const auto pressAll = [&](QWidget& pane, bool bGrid) {
        for (const CPlayerCommands::Row& row : arrRows) {
            if (row.owner == CPlayerCommands::Owner::Grid && !bGrid)
                continue;
            for (const QKeySequence& key : row.arrKeys) {
                SCOPED_TRACE(row.strText.toStdString() + " " + key.toString().toStdString());
                pane.setFocus(Qt::OtherFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), &pane) << pane.metaObject()->className();
                catcher.Clear();
                QTest::keySequence(&pane, key);
                EXPECT_EQ(catcher.Reached(row.command), 1) << pane.metaObject()->className();
                EXPECT_EQ(catcher.Total(), 1);
            }
        }
    };

    CPlayListTreeCtrl& tree = frame.PlayListTree();
    QTableView& markers = frame.findChild<CMarkersPage*>(QStringLiteral("MarkersPage"))->Table();
    const struct {
        const char* szPane;
        QWidget* pPane;
    } arrPanes[] = {{"the list", &tree}, {"the Markers page", &markers}, {"the picture", &view}};
    for (const auto& pane : arrPanes) {
        SCOPED_TRACE(pane.szPane);
        ShowPageOf(*pane.pPane);
        ASSERT_TRUE(pane.pPane->isVisible());
        pressAll(*pane.pPane, false);
    }
    {
        SCOPED_TRACE("the cameras side by side");
        const GridInView shown;
        ASSERT_TRUE(WaitUntil([&] { return gridView.isVisible(); }));
        pressAll(gridView, true);
        ShowPageOf(tree);
        pressAll(tree, true);
    }

    // A text field in the window types the keys that are commands elsewhere.
    QLineEdit edit(&frame);
    edit.show();
    edit.setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    catcher.Clear();
    QTest::keyClicks(&edit, QStringLiteral("Scrim 01 ."));
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.text(), QStringLiteral("Scrim 01 ."));
    EXPECT_EQ(catcher.Total(), 0);
}
