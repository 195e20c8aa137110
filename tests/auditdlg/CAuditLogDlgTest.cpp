// The Audit Log dialog and its grid, driven as a user drives them.

#include "auditdlg/CAuditLogDlg.h"
#include "AuditDialogTestSupport.h"
#include "audit/CDisplayFilterList.h"
#include "auditdlg/AuditCellDrawing.h"
#include "auditdlg/CAuditGrid.h"
#include "auditdlg/CDrawingSurface.h"
#include "auditdlg/CPainterSurface.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/PackageReviewIdentity.h"
#include "support/FolderState.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace auditdlg_test;

namespace {

// The kinds of the grid's rows, as letters: h heading, e entry, d detail, - empty.
std::string Kinds(const CAuditGrid& grid)
{
    // Each grid row adds one letter, so "heded" is heading, entry, detail, entry, detail.
    std::string kinds;
    const CAuditRowModel& rows = grid.GetRows();
    for (int row = 0; row < rows.GetRowCount(); ++row) {
        switch (rows.GetRow(row).m_kind) {
        case AuditRowKind::heading:
            kinds += 'h';
            break;
        case AuditRowKind::entry:
            kinds += 'e';
            break;
        case AuditRowKind::detail:
            kinds += 'd';
            break;
        case AuditRowKind::empty:
            kinds += '-';
            break;
        }
    }
    return kinds;
}

// Which grid rows the view shows, as letters: o shown, x hidden. The view's
// rows must be exactly the shown grid rows, in order.
std::string Hidden(const CAuditGrid& grid)
{
    std::string hidden;
    int viewRow = 0;
    for (int row = 0; row < grid.GetRows().GetRowCount(); ++row) {
        // ViewRow is negative for a grid row the view hides.
        const int shownAt = grid.ViewRow(row);
        hidden += shownAt >= 0 ? 'o' : 'x';
        if (shownAt >= 0) {
            // Each shown grid row must have the next view row, with no gaps and nothing out of
            // order.
            EXPECT_EQ(shownAt, viewRow++) << "grid row " << row;
        }
    }
    // The view holds no rows beyond the shown grid rows.
    EXPECT_EQ(grid.model()->rowCount(), viewRow);
    return hidden;
}

// What the view shows in a cell of a grid row (which must be shown).
QString Text(const CAuditGrid& grid, int row, int column)
{
    const int viewRow = grid.ViewRow(row);
    // A hidden row's view row is negative, and index() then gives an empty string, so the failure
    // names the row.
    EXPECT_GE(viewRow, 0) << "grid row " << row << " is hidden";
    return grid.model()->index(viewRow, column).data().toString();
}

// The height of a grid row in the view.
int Height(const CAuditGrid& grid, int row)
{
    // The row must be shown; a hidden row's negative view row has no height to read.
    return grid.rowHeight(grid.ViewRow(row));
}

std::vector<std::string> ExportAndImport()
{
    return {Entry("ImportRE", "EV-1", "2015-06-01T08:00:00Z", "Imported from the car", "Alice", "N/A"),
            Entry("ExportRE", "EV-1", "2015-06-02T09:15:00Z", "Exported to disc", "Bob", "Carol")};
}

// A surface that keeps the one-line texts drawn on it and draws nothing.
class TextRecorder : public CDrawingSurface {
  public:
    // These lines come only from DrawTextLine; wrapped and placed text is ignored.
    QStringList m_lines;

    void Save() override {}
    void Restore() override {}
    void Translate(double, double) override {}
    void Scale(double, double) override {}
    void ClipRect(const QRect&) override {}
    void SetFont(const QFont&) override {}
    void DrawLine(const QPointF&, const QPointF&, const QColor&) override {}
    void DrawBox(const QRect&, const QColor&, const QColor&) override {}
    void DrawImage(const QRect&, const QImage&) override {}
    void DrawTextLine(const QRect&, const QString& text, Qt::Alignment, const QColor&) override
    {
        m_lines.push_back(text);
    }
    void DrawTextWrapped(const QRectF&, const QString&, const QColor&) override {}
    void DrawTextAt(int, int, const QString&, const CTextFont&, const QColor&) override {}
};

// Shows the dialog for as long as this object lives and hides it at the end. Mouse and key events
// need an exposed window, so the constructor waits for one.
class ShownDialog {
  public:
    explicit ShownDialog(CAuditLogDlg& dialog) : m_dialog(dialog)
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    ~ShownDialog() { m_dialog.hide(); }

  private:
    CAuditLogDlg& m_dialog;
};

} // namespace

TEST(AuditLogDialog, ShowsTheIdentifierTheLabelsAndTheControlsAtTheirPlaces)
{
    const CAuditLog log = LoadLog(ExportAndImport(), "RE-CAR12-0001");
    CAuditLogDlg dialog(log);

    EXPECT_EQ(dialog.windowTitle(), "Audit Log");
    EXPECT_EQ(dialog.GetRecordingID(), "RE-CAR12-0001");
    EXPECT_EQ(dialog.findChild<QLabel*>("recordingID")->text(),
              QString::fromUtf8("\u2068RE-CAR12-0001\u2069"));
    // The dialog's size and every control's geometry are fixed pixel values, not left to the
    // layout.
    EXPECT_EQ(dialog.size(), QSize(687, 458));
    EXPECT_EQ(dialog.GetGrid().geometry(), QRect(10, 42, 666, 372));
    EXPECT_EQ(dialog.GetExpandButton().geometry(), QRect(10, 422, 100, 24));
    EXPECT_EQ(dialog.GetPrintButton().geometry(), QRect(517, 424, 75, 22));
    EXPECT_EQ(dialog.GetCloseButton().geometry(), QRect(601, 424, 75, 22));
    EXPECT_EQ(dialog.GetDisplayList().geometry().topLeft(), QPoint(573, 11));
    EXPECT_EQ(dialog.GetDisplayList().width(), 103);

    QComboBox& display = dialog.GetDisplayList();
    // There are 28 entries, in the label order of CDisplayFilterList, and the first is selected.
    ASSERT_EQ(display.count(), 28);
    for (int i = 0; i < display.count(); ++i)
        EXPECT_EQ(display.itemText(i).toStdString(), CDisplayFilterList::GetLabel(i));
    EXPECT_EQ(display.currentIndex(), 0);
    EXPECT_FALSE(display.isEditable());

    const CAuditGrid& grid = dialog.GetGrid();
    const QStringList headings{" ", "Event", "Time", "User", "User2"};
    // The five widths add up to 645 pixels, the grid width that the PDF test measures on paper.
    const int widths[] = {20, 100, 101, 212, 212};
    ASSERT_EQ(grid.model()->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(grid.model()->headerData(column, Qt::Horizontal).toString(), headings[column]);
        EXPECT_EQ(grid.columnWidth(column), widths[column]);
    }
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
}

TEST(AuditLogDialog, TheIconColumnKeepsItsWidthUnderAStyledMainWindow)
{
    // The main window styles its bars with a style sheet, which the dialog
    // inherits; its heading sections then default to a minimum wider than
    // the 20-pixel icon column. The joined heading and detail cells are drawn
    // from the exact widths, so a wider icon column draws their text twice.
    QWidget styledWindow;
    styledWindow.setStyleSheet(QStringLiteral("QStatusBar { background: white; }"));
    const CAuditLog log = LoadLog(ExportAndImport());
    CAuditLogDlg dialog(log, &styledWindow);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(dialog.GetGrid().columnWidth(column), CAuditRowModel::GetColumnWidth(column));
}

TEST(AuditLogDialog, OneEventWithAnExportAndAnImportOpensWithItsHeadingClosed)
{
    const CAuditLog log = LoadLog(ExportAndImport());
    CAuditLogDlg dialog(log);
    CAuditGrid& grid = dialog.GetGrid();

    // The single group opens closed: its heading is the only row shown.
    EXPECT_EQ(Kinds(grid), "heded");
    EXPECT_EQ(Hidden(grid), "oxxxx");
    EXPECT_FALSE(grid.IsExpanded());
    EXPECT_EQ(dialog.GetExpandButton().text(), "Expand All");

    grid.FlipExpansion();
    // The export, though second in the log, is the first entry row, and the heading names it. Its
    // time 2015-06-02T09:15Z shows as 06/02/2015 09:15.
    EXPECT_EQ(Text(grid, 0, 0), "Export : 06/02/2015 09:15");
    EXPECT_EQ(Text(grid, 1, 1), "Export");
    EXPECT_EQ(Text(grid, 1, 2), "06/02/2015 09:15");
    EXPECT_EQ(Text(grid, 1, 3), "Bob");
    EXPECT_EQ(Text(grid, 1, 4), "Carol");
    EXPECT_EQ(Text(grid, 2, 0), "Exported to disc");
    EXPECT_EQ(Text(grid, 3, 1), "Import");
    EXPECT_EQ(Text(grid, 4, 0), "Imported from the car");
    // Icons: export 2, import 0.
    EXPECT_EQ(grid.GetRows().GetRow(1).m_nIcon, 2);
    EXPECT_EQ(grid.GetRows().GetRow(3).m_nIcon, 0);
    // Heading and detail rows are one joined cell: its text is in the first
    // column only; entry rows have five cells.
    EXPECT_EQ(Text(grid, 0, 1), "");
    EXPECT_EQ(Text(grid, 2, 4), "");
    EXPECT_EQ(Text(grid, 1, 0), "");
    // On entry rows the first column has no text but holds the icon as its decoration.
    EXPECT_FALSE(grid.model()->index(grid.ViewRow(1), 0).data(Qt::DecorationRole).value<QImage>().isNull());

    // Paper shows in each cell what the screen shows, and a column past the
    // grid's draws nothing.
    for (int column = 1; column <= CAuditRowModel::kColumnCount; ++column) {
        TextRecorder paper;
        DrawEntryCell(paper, QRect(0, 0, 200, 20), grid.GetRows().GetRow(1), column, Qt::black);
        EXPECT_EQ(paper.m_lines,
                  column < CAuditRowModel::kColumnCount ? QStringList{Text(grid, 1, column)} : QStringList{})
            << "column " << column;
    }
}

namespace {

// Two groups of one entry each: rows "hedhed".
CAuditLog ImportGroupAndExportGroup()
{
    return LoadLog({Entry("ImportRE", "EV-1", "2015-06-01T08:00:00Z", "a"),
                    Entry("ExportRE", "EV-2", "2015-06-03T08:00:00Z", "b")});
}

} // namespace

TEST(AuditLogDialog, ExpandAllOpensAndClosesEveryGroupAndNamesTheNextStep)
{
    const CAuditLog log = ImportGroupAndExportGroup();
    CAuditLogDlg dialog(log);
    const ShownDialog shown(dialog);
    QPushButton& button = dialog.GetExpandButton();
    const CAuditGrid& grid = dialog.GetGrid();
    ASSERT_EQ(Kinds(grid), "hedhed");

    // Each click changes every group at once, and the button's text names what the next click will
    // do.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(Hidden(grid), "oooooo");
    EXPECT_EQ(button.text(), "Collapse All");
    EXPECT_TRUE(button.isChecked());

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(Hidden(grid), "oxxoxx");
    EXPECT_EQ(button.text(), "Expand All");
    EXPECT_FALSE(button.isChecked());
}

TEST(AuditLogDialog, AHeadingsExpandBoxOpensAndClosesItsOwnGroup)
{
    const CAuditLog log = ImportGroupAndExportGroup();
    CAuditLogDlg dialog(log);
    const ShownDialog shown(dialog);
    CAuditGrid& grid = dialog.GetGrid();

    // Grid row 3 is the second heading. Its expand box centre is the point clicked.
    const QPoint box = ExpandBoxRect(grid.visualRect(grid.model()->index(grid.ViewRow(3), 0))).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box);
    // Only the second group opens; the first stays closed.
    EXPECT_EQ(Hidden(grid), "oxxooo");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(Hidden(grid), "oxxoxx");
    // A click on the heading's text selects it and opens nothing.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(1, 2)).center());
    EXPECT_EQ(Hidden(grid), "oxxoxx");

    // So do the keys on a heading that has the focus.
    grid.setCurrentIndex(grid.model()->index(grid.ViewRow(3), 0));
    // Space flips the group, Minus and Left close it, and Right opens it.
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    EXPECT_EQ(Hidden(grid), "oxxooo");
    QTest::keyClick(grid.viewport(), Qt::Key_Minus);
    EXPECT_EQ(Hidden(grid), "oxxoxx");
    QTest::keyClick(grid.viewport(), Qt::Key_Right);
    EXPECT_EQ(Hidden(grid), "oxxooo");
    QTest::keyClick(grid.viewport(), Qt::Key_Left);
    EXPECT_EQ(Hidden(grid), "oxxoxx");

    // A double click anywhere on the heading does the same.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       grid.visualRect(grid.model()->index(0, 0)).center());
    EXPECT_EQ(Hidden(grid), "ooooxx");
}

TEST(AuditLogDialog, CellsAreReadOnly)
{
    const CAuditLog log = LoadLog(ExportAndImport());
    CAuditLogDlg dialog(log);
    const ShownDialog shown(dialog);
    CAuditGrid& grid = dialog.GetGrid();
    QTest::mouseClick(&dialog.GetExpandButton(), Qt::LeftButton);

    // No cell in any row or column can be edited.
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_FALSE(grid.model()->flags(grid.model()->index(row, column)) & Qt::ItemIsEditable);
    const QModelIndex user = grid.model()->index(grid.ViewRow(1), 3);
    // A double click, typing and F2 on a user cell all leave it as it was, with no editor widget.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(user).center());
    grid.setCurrentIndex(user);
    QTest::keyClick(grid.viewport(), Qt::Key_X);
    QTest::keyClick(grid.viewport(), Qt::Key_F2);
    EXPECT_TRUE(grid.viewport()->findChildren<QWidget*>().isEmpty()) << "an editor opened";
    EXPECT_EQ(Text(grid, 1, 3), "Bob");
}

TEST(AuditLogDialog, AFirstGroupWithoutEventValueGetsNoHeadingAndLeavesTheLastRowEmpty)
{
    const CAuditLog log = LoadLog({Entry("ImportRE", "", "2015-06-01T08:00:00Z", "no event"),
                                   Entry("ExportRE", "EV-2", "2015-06-03T08:00:00Z", "b")});
    CAuditLogDlg dialog(log);
    const CAuditGrid& grid = dialog.GetGrid();

    // An entry with no event value starts no group, so it has no heading. The last row is an empty
    // row.
    EXPECT_EQ(Kinds(grid), "edhed-");
    EXPECT_EQ(Text(grid, 1, 0), "no event");
    // Rows above the first heading belong to no group and stay shown.
    EXPECT_EQ(Hidden(grid), "oooxxx");
}

TEST(AuditLogDialog, DisplayListFiltersAWorkingCopyAndFlipsTheExpansionEachTime)
{
    const CAuditLog log = LoadLog({Entry("ImportRE", "EV-1", "2015-06-01T08:00:00Z", "imported"),
                                   Entry("REViewUser", "EV-1", "2015-06-02T08:00:00Z", "viewed once"),
                                   Entry("REViewUser", "EV-2", "2015-06-03T08:00:00Z", "viewed twice"),
                                   Entry("ExportRE", "EV-1", "2015-06-04T08:00:00Z", "exported")});
    CAuditLogDlg dialog(log);
    const CAuditGrid& grid = dialog.GetGrid();
    QComboBox& display = dialog.GetDisplayList();
    // The first view entry has the event value of the row above it, so it
    // joins that heading; the second view entry starts "All Views".
    ASSERT_EQ(Kinds(grid), "hedededhed");
    EXPECT_EQ(grid.GetRows().GetRow(5).m_strAction, "View");
    EXPECT_EQ(grid.GetRows().GetRow(7).m_strText, "All Views");

    // Filtering keeps only the two views, now under one "All Views" heading.
    display.setCurrentIndex(CDisplayFilterList::FindLabel("Viewed"));
    EXPECT_EQ(Kinds(grid), "heded");
    EXPECT_EQ(Text(grid, 0, 0), "All Views");
    EXPECT_EQ(Text(grid, 1, 1), "View");
    EXPECT_EQ(Text(grid, 3, 1), "View");
    // The first fill closed every group; this one opened them.
    EXPECT_EQ(Hidden(grid), "ooooo");
    EXPECT_TRUE(grid.IsExpanded());
    EXPECT_EQ(dialog.GetExpandButton().text(), "Expand All");

    // No entry matches, so the view has no rows at all, not even a heading.
    display.setCurrentIndex(CDisplayFilterList::FindLabel("Lockout"));
    EXPECT_EQ(grid.model()->rowCount(), 0);

    display.setCurrentIndex(CDisplayFilterList::FindLabel("Export"));
    EXPECT_EQ(grid.model()->rowCount(), 0); // the event group was made by its import

    display.setCurrentIndex(0);
    // The dialog filters its own copy of the log; going back to index 0 gives all four entries
    // again.
    EXPECT_EQ(dialog.GetLog().GetEntryCount(), 4);
    // The stored log is untouched by the dialog's filtering.
    EXPECT_EQ(log.GetFilter(), "");
    EXPECT_EQ(log.GetEntryCount(), 4);
}

TEST(AuditLogDialog, LongDetailsGetTheModelsHeightsOnScreenAndForPrinting)
{
    const CAuditLog log = LoadLog({Entry("ImportRE", "EV-1", "2015-06-01T08:00:00Z", std::string(250, 'a')),
                                   Entry("ImportRE", "EV-1", "2015-06-01T09:00:00Z", std::string(100, 'b'))});
    CAuditLogDlg dialog(log);
    CAuditGrid& grid = dialog.GetGrid();
    ASSERT_EQ(Kinds(grid), "heded");
    grid.FlipExpansion();
    // On screen the 250-character detail is 45 pixels high, and the 100-character one fits in the
    // 20-pixel row height.
    EXPECT_EQ(Height(grid, 2), 45);
    EXPECT_EQ(Height(grid, 4), 20);
    EXPECT_EQ(Height(grid, 1), 20);

    // Printing heights take effect only once the rows are refreshed. A refresh can change the
    // expansion, so the groups are opened again.
    grid.SetPrinting(true);
    grid.Refresh();
    if (!grid.IsExpanded())
        grid.FlipExpansion();
    // With printing widths the long detail needs only 36 pixels.
    EXPECT_EQ(Height(grid, 2), 36);
    EXPECT_EQ(Height(grid, 4), 20);
}

// Cell drawing keeps to the cell whatever the text holds.
TEST(AuditCellDrawing, TextNeverLeavesItsCell)
{
    // The texts are control characters with 40 newlines, a 600-character word, and mixed UTF-8
    // text with direction controls.
    const std::string cases[] = {
        std::string("bell\x07 tab\t cr\r lf\n nul-free \x01\x02\x1b[31m escape ") + std::string(40, '\n') +
            "end",
        std::string(600, 'W'),
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d " + std::string(20, 'x') +
            " \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
            "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85 "
            "\xe2\x80\xae reversed \xe2\x80\xac",
    };
    const QRect cell(40, 30, 200, 20);
    for (const std::string& text : cases) {
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(AuditGridFont());
            CPainterSurface surface(painter);
            DrawDetailCell(surface, cell, text, Qt::black);
            CAuditRow row;
            row.m_kind = AuditRowKind::entry;
            row.m_strUser = text;
            // The entry cell is 100 wide, narrower than the 200 allowed, and draws the text as
            // column 3, the user.
            DrawEntryCell(surface, QRect(cell.left(), cell.bottom() + 1, 100, 20), row, 3, Qt::black);
            DrawHeadingCell(surface, QRect(cell.left(), cell.bottom() + 21, 200, 20), text, false, Qt::black);
        }
        // The three cells stack from y 30 to 89, so ink is allowed only in that 200 by 60 area.
        const QRect allowed(cell.left(), cell.top(), cell.width(), 60);
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Any pixel that is not pure white counts as ink, including anti-aliased edges.
                const bool ink = image.pixel(x, y) != qRgb(255, 255, 255);
                if (ink && !allowed.contains(x, y))
                    ADD_FAILURE() << "ink at " << x << "," << y << " for text of " << text.size() << " bytes";
                inside += ink ? 1 : 0;
            }
        }
        EXPECT_GT(inside, 50) << "nothing drawn for text of " << text.size() << " bytes";
        // The loop stops after the first case that fails, so one bad text does not flood the
        // output.
        if (HasFailure())
            break;
    }
}

namespace {

// The Print button with the print dialog answered: a PDF file, or cancel.
class PrintingDialog : public CAuditLogDlg {
  public:
    PrintingDialog(const CAuditLog& log, QString output, bool accept)
        : CAuditLogDlg(log), m_output(std::move(output)), m_accept(accept)
    {
    }
    QStringList m_errors;
    bool m_asked = false;

  protected:
    bool ChoosePrinter(QPrinter& printer) override
    {
        m_asked = true;
        // What the print dialog sees: the printing heights, every group open.
        m_heightsWhenAsked = GetGrid().rowHeight(GetGrid().ViewRow(2));
        m_expandedWhenAsked = GetGrid().IsExpanded();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_output);
        // The paper qvvinspect takes.
        printer.setPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                                ? QPageSize(QPageSize::Letter)
                                : QPageSize(QPageSize::A4));
        // Returning false acts as Cancel.
        return m_accept;
    }
    void ShowPrintError(const QString& message) override { m_errors << message; }

  public:
    int m_heightsWhenAsked = 0;
    bool m_expandedWhenAsked = false;

  private:
    QString m_output;
    bool m_accept;
};

std::vector<std::string> LogForPrinting()
{
    return {Entry("ImportRE", "EV-1", "2015-06-01T08:00:00Z", std::string(250, 'a')),
            Entry("ExportRE", "EV-2", "2015-06-03T08:00:00Z", "exported")};
}

} // namespace

TEST(AuditLogPrinting, PrintsEveryGroupOpenAndLeavesShowAllWithGroupsClosed)
{
    const qvvtest::TempFolder folder;
    const QString pdf = QString::fromStdString(folder.Path("report.pdf"));
    const CAuditLog log = LoadLog(LogForPrinting());
    PrintingDialog dialog(log, pdf, true);
    // The Export filter leaves one group, but printing must reset the list and the grid.
    dialog.GetDisplayList().setCurrentIndex(CDisplayFilterList::FindLabel("Export"));
    ASSERT_EQ(Kinds(dialog.GetGrid()), "hed");

    QTest::mouseClick(&dialog.GetPrintButton(), Qt::LeftButton);

    ASSERT_TRUE(dialog.m_asked);
    // When the printer is chosen, the rows already have printing heights, 36 pixels, and every
    // group is open.
    EXPECT_EQ(dialog.m_heightsWhenAsked, 36);
    EXPECT_TRUE(dialog.m_expandedWhenAsked);
    EXPECT_TRUE(dialog.m_errors.isEmpty());
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_TRUE(PdfIsLandscape(pdf));

    const CAuditGrid& grid = dialog.GetGrid();
    // After printing the list is back to show-all, the log unfiltered, the groups closed, and the
    // screen heights back (45 pixels).
    EXPECT_EQ(dialog.GetDisplayList().currentIndex(), 0);
    EXPECT_EQ(dialog.GetLog().GetFilter(), "");
    EXPECT_EQ(Kinds(grid), "hedhed");
    EXPECT_FALSE(grid.IsPrinting());
    EXPECT_FALSE(grid.IsExpanded());
    EXPECT_EQ(Hidden(grid), "oxxoxx");
    EXPECT_EQ(grid.GetRows().GetRow(2).m_nHeight, 45);
    EXPECT_EQ(dialog.GetExpandButton().text(), "Collapse All");
}

// A PDF inside the package is never written, whatever brings its name.
TEST(AuditLogPrinting, AReportFileInsideThePackageIsRefused)
{
    const qvvtest::TempFolder folder;
    const std::string logFile = folder.File("pkg/EVT/EVT.qvva", Document(ManyImports(3)));
    CAuditLogFile record;
    record.Load(logFile);
    const std::string inside = folder.Path("pkg/EVT/report.pdf");
    PrintingDialog dialog(record.m_log, QString::fromStdString(inside), true);
    // The evidence folder covers the log's package, so a report path under it is refused before
    // anything is written.
    dialog.SetEvidenceFolders({QString::fromStdString(folder.Path("pkg"))});
    dialog.OnPrint();
    ASSERT_EQ(dialog.m_errors.size(), 1);
    EXPECT_TRUE(dialog.m_errors.front().contains(QStringLiteral("inside the open package folder")));
    EXPECT_FALSE(std::filesystem::exists(inside));
    // The event folder still holds only the log file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("pkg/EVT")), {}), 1);
    EXPECT_FALSE(dialog.GetGrid().IsPrinting());
}

TEST(AuditLogPrinting, APdfFileGetsThePagesQvvinspectWrites)
{
    const qvvtest::TempFolder folder;
    const std::string logFile = folder.File("pkg/event.qvva", Document(ManyImports(150)));
    const std::string fromDialog = folder.Path("dialog.pdf");
    const std::string fromInspect = folder.Path("inspect.pdf");
    CAuditLogFile record;
    {
        // The log is loaded in UTC, matching qvvinspect's TZ=UTC, so both reports print the same
        // times.
        const audit_test::ScopedTimeZone utc("UTC");
        record.Load(logFile);
    }
    PrintingDialog dialog(record.m_log, QString::fromStdString(fromDialog), true);
    // A log in no package: the files pages list the log alone, as qvvinspect does.
    dialog.SetEventFiles([&] {
        // Only the audit log is checked, with no package folder, as qvvinspect does for a log in
        // no package.
        return ReportEventFiles{
            {CheckFile({logFile, EventFileKind::auditLog}, folder.Path("pkg"), nullptr, HashFile(logFile))}, {}};
    });
    dialog.OnPrint();
    ASSERT_TRUE(dialog.m_errors.isEmpty());

    const qvvtest::ProgramRun inspect =
        qvvtest::RunProgram(QVV_BIN_DIR "/qvvinspect", {"--audit", logFile, "--report", fromInspect},
                            {{{"TZ", "UTC"}}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
    ASSERT_EQ(inspect.status, 0) << inspect.err;

    // Page for page the same text but the title's time of printing.
    const int pages = PdfPageCount(QString::fromStdString(fromDialog));
    EXPECT_GT(pages, 3);
    EXPECT_EQ(PdfPageCount(QString::fromStdString(fromInspect)), pages);
    std::string dialogText = PdfText(fromDialog, 1, pages);
    std::string inspectText = PdfText(fromInspect, 1, pages);
    // The first page opens with its page line, then the title.
    const auto dropTitle = [](std::string& text) {
        const std::size_t title = text.find("Audit Log Report : ");
        if (title == std::string::npos)
            return false;
        // Everything up to the end of the title line goes, including the page line before it. Only
        // the time of printing differs between the reports.
        text.erase(0, text.find('\n', title));
        return true;
    };
    EXPECT_TRUE(dropTitle(dialogText));
    EXPECT_TRUE(dropTitle(inspectText));
    EXPECT_EQ(dialogText, inspectText);
}

// A report of an event of the open package is entered in its disclosure
// record: the PDF with the hash sha256sum prints, made from the event's
// files; the package stays as it was.
TEST(AuditLogPrinting, AReportOfThePackagesEventIsOneEntryOfItsRecord)
{
    const qvvtest::TempFolder folder;
    const std::string video = folder.File("pkg/EVT/1/EVT_0001.mp4", "video");
    const std::string logFile = folder.File("pkg/EVT/EVT.qvva", Document(ManyImports(3)));
    const std::string pdf = folder.Path("out/report.pdf");
    folder.Folder("out");
    const auto before = qvvtest::FolderState(folder.Path("pkg"));
    CAuditLogFile record;
    record.Load(logFile);
    PrintingDialog dialog(record.m_log, QString::fromStdString(pdf), true);
    dialog.SetEvidenceFolders({QString::fromStdString(folder.Path("pkg"))});
    dialog.SetEventFiles([&] {
        ReportEventFiles files{
            {CheckFile({video, EventFileKind::video}, folder.Path("pkg"), nullptr, HashFile(video)),
             CheckFile({logFile, EventFileKind::auditLog}, folder.Path("pkg"), nullptr, HashFile(logFile))},
            {}};
        files.packageDir = folder.Path("pkg");
        return files;
    });
    dialog.OnPrint();
    ASSERT_TRUE(dialog.m_errors.isEmpty());
    // The disclosure entry may be written after OnPrint returns, so the record is read only after
    // that wait.
    WaitForDisclosures();

    const CDisclosureRecord disclosures(CReviewStore::ReviewsFolder(),
                                        PackageReviewIdentity(folder.Path("pkg")).sha256, "pkg");
    ASSERT_EQ(disclosures.Entries().size(), 1u) << disclosures.Problem();
    const DisclosureEntry& entry = disclosures.Entries()[0];
    EXPECT_EQ(entry.kind, DisclosureKind::auditReport);
    ASSERT_EQ(entry.files.size(), 1u);
    EXPECT_EQ(entry.files[0].path, pdf);
    // The recorded hash matches the first 64 characters of sha256sum's output, the hex digest.
    EXPECT_EQ(entry.files[0].sha256, qvvtest::RunProgram("sha256sum", {pdf}).out.substr(0, 64));
    EXPECT_EQ(entry.files[0].size, static_cast<std::int64_t>(std::filesystem::file_size(pdf)));
    // Both source files appear, in the order given, with paths relative to the package.
    ASSERT_EQ(entry.sources.size(), 2u);
    EXPECT_EQ(entry.sources[0].file, "EVT/1/EVT_0001.mp4");
    EXPECT_EQ(entry.sources[1].file, "EVT/EVT.qvva");
    EXPECT_EQ(entry.sources[1].checksumList, "no checksum list in the package");
    EXPECT_EQ(entry.program.rfind("qvvplayer ", 0), 0u) << entry.program;
    // The package folder is unchanged; the report went to a folder outside it.
    EXPECT_EQ(qvvtest::FolderState(folder.Path("pkg")), before);
}

TEST(AuditLogPrinting, CancelPrintsNothingAndGoesBackToScreenHeights)
{
    const qvvtest::TempFolder folder;
    const QString pdf = QString::fromStdString(folder.Path("report.pdf"));
    const CAuditLog log = LoadLog(LogForPrinting());
    PrintingDialog dialog(log, pdf, false);

    dialog.OnPrint();

    EXPECT_TRUE(dialog.m_asked);
    // Cancel writes no file and shows no error. The grid goes back to screen heights, 45 pixels
    // for the long detail.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(dialog.m_errors.isEmpty());
    EXPECT_FALSE(dialog.GetGrid().IsPrinting());
    EXPECT_EQ(dialog.GetGrid().GetRows().GetRow(2).m_nHeight, 45);
}

TEST(AuditLogPrinting, AnUnwritableFileIsReportedInTheWindow)
{
    const qvvtest::TempFolder folder;
    const std::string notAFolder = folder.File("plain.txt", "x");
    // A path under a plain file cannot be created, so the write fails.
    const QString pdf = QString::fromStdString(notAFolder + "/report.pdf");
    const CAuditLog log = LoadLog(LogForPrinting());
    PrintingDialog dialog(log, pdf, true);

    dialog.OnPrint();

    ASSERT_EQ(dialog.m_errors.size(), 1);
    // Exactly one message is shown, and it names the file that could not be written.
    EXPECT_TRUE(dialog.m_errors.front().contains(pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(dialog.GetGrid().IsPrinting());
}
