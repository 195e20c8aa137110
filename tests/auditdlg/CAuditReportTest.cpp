// The printed report's pages: their number, the header on page 1 only, and
// what qvvinspect --report writes.

#include "auditdlg/CAuditReport.h"
#include "AuditDialogTestSupport.h"
#include "audit/CAuditRowModel.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace auditdlg_test;

namespace {

constexpr int kDpi = 600;

// Pages expected for rows of 20 pixels, worked out from the print settings:
// 25 mm margins and 3.78 screen pixels per millimetre down the page.
int ExpectedPages(int rowCount, int pageHeightDots)
{
    // Worked example: at 600 dots per inch dotsPerMm is about 23.62, so a 4961-dot height leaves
    // 4961 - 1181.1 = 3779.9 dots. Divided by 6.249 dots per screen pixel, that is 604.9 pixels,
    // which holds 30 rows.
    const double dotsPerMm = kDpi / 25.4;
    const double usablePixels = (pageHeightDots - 2 * 25 * dotsPerMm) / (dotsPerMm / 3.78);
    const int rowsPerPage = static_cast<int>(usablePixels / 20);
    // Ceiling division: 601 rows at 30 per page give (601 + 29) / 30 = 21 pages.
    return (rowCount + rowsPerPage - 1) / rowsPerPage;
}

} // namespace

TEST(AuditReport, TitleCarriesTheTimeOfPrinting)
{
    // The example shows the order in the title: hour:minute:second, then month/day/year, so 9 June
    // prints as 06/09.
    EXPECT_EQ(CAuditReport::FormatTitle(QDateTime(QDate(2015, 6, 9), QTime(14, 5, 9))),
              "Audit Log Report : 14:05:09 06/09/2015");
    // The ID sits between the Unicode isolate marks U+2068 and U+2069, so its text direction
    // cannot reorder the label around it.
    EXPECT_EQ(CAuditReport::FormatRecordingLine("RE-7"),
              QString::fromUtf8("Recording Event ID: \u2068RE-7\u2069"));
}

TEST(AuditReport, ManyEntriesGiveOnePagePerRowBandInALandscapePdf)
{
    const CAuditLog log = LoadLog(ManyImports(300));
    const CAuditRowModel rows = PrintedRows(log);
    // This count is pinned because the same 601 is passed to ExpectedPages below.
    ASSERT_EQ(rows.GetRowCount(), 601);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageLayout(A4Landscape());
        // The height comes from the layout's paint rectangle at kDpi, the same resolution the
        // report prints at, so ExpectedPages and the report work from one height.
        const int height = writer.pageLayout().paintRectPixels(kDpi).height();
        EXPECT_EQ(PrintAuditReport(writer, rows, log.GetRecordingEventID(), &pages),
                  ReportPrintResult::printed);
        EXPECT_EQ(pages, ExpectedPages(601, height));
    }
    const auto count =
        QString::fromLatin1(buffer.data()).count(QRegularExpression("/Type\\s*/Page(?![a-z])"));
    EXPECT_EQ(count, pages);
    // This keeps the equality checks above from passing with a trivially small report.
    EXPECT_GT(pages, 10);
}

TEST(AuditReport, ColumnBandsComeFirstWhenTheGridIsWiderThanThePage)
{
    const CAuditLog log = LoadLog(ManyImports(10));
    const CAuditRowModel rows = PrintedRows(log);
    CAuditReport report(rows, "RE-42");
    // 400 pixels between the margins: columns 20+100+101, then 212, then 212.
    const double dotsPerMm = kDpi / 25.4;
    const int width = static_cast<int>(std::ceil(2 * 25 * dotsPerMm + 400 * dotsPerMm / 3.79));
    // With ten imports and a height of 4961 dots, the result is the three column bands in the
    // comment above, one page each.
    EXPECT_EQ(report.Paginate(QSize(width, 4961), kDpi, kDpi), 3);
}

TEST(AuditReport, HeaderOnlyOnPageOneAndPageTwoStartsAtTheTopMargin)
{
    // A 40-character ID gives a long header line, and its length is passed to the header check
    // below.
    const std::string id(40, 'R');
    const CAuditLog log = LoadLog(ManyImports(100), id);
    const CAuditRowModel rows = PrintedRows(log);
    const QRect page(0, 0, 7016, 4961); // A4 landscape at 600 dots per inch
    CAuditReport report(rows, id);
    // Page 2 must exist for the check that page 2 starts at the top margin.
    ASSERT_GE(report.Paginate(page.size(), kDpi, kDpi), 2);

    QImage images[2];
    for (int number = 1; number <= 2; ++number) {
        QImage& image = images[number - 1];
        image = QImage(page.size(), QImage::Format_Grayscale8);
        // 600 / 0.0254 is about 23622 dots per metre, so the image's resolution matches the kDpi
        // given to Paginate.
        image.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
        image.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
        // A white background lets anything the report draws show up as darker pixels.
        image.fill(255);
        QPainter painter(&image);
        report.PrintReportPage(painter, page, number);
    }
    ExpectHeaderOnPageOneOnly(images[0], images[1], id.size());
}

TEST(AuditReport, AnEmptyLogGivesNoPageAndNoDrawing)
{
    const CAuditLog log = LoadLog({});
    const CAuditRowModel rows = PrintedRows(log);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    // Starting at -1 proves the call itself writes 0.
    int pages = -1;
    EXPECT_EQ(PrintAuditReport(writer, rows, "RE-42", &pages), ReportPrintResult::noPages);
    EXPECT_EQ(pages, 0);
    // Not even a PDF header is written here, whereas the command-line run below leaves a PDF file
    // that has no pages.
    EXPECT_EQ(buffer.size(), 0);
}

// qvvinspect --audit LOG --report OUT.pdf, run without any display.
class InspectReport : public ::testing::Test {
  protected:
    qvvtest::ProgramRun Report(const std::vector<std::string>& arguments)
    {
        // TZ is fixed to UTC. The second list names the display variables, matching the class
        // comment that the program runs without a display.
        return qvvtest::RunProgram(QVV_BIN_DIR "/qvvinspect", arguments,
                                   {{{"TZ", "UTC"}}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
    }
    // Each test gets its own folder, so the paths below never collide between tests.
    qvvtest::TempFolder m_folder;
};

TEST_F(InspectReport, WritesTheReportPagesToALandscapePdf)
{
    const std::string log = m_folder.File("pkg/event.qvva", Document(ManyImports(300)));
    const std::string pdf = m_folder.Path("out.pdf");
    const qvvtest::ProgramRun run = Report({"--audit", log, "--report", pdf});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const int pages = PdfPageCount(QString::fromStdString(pdf));
    EXPECT_GT(pages, 10);
    // The program's standard output must state the same page count that the PDF holds.
    EXPECT_NE(run.out.find(std::to_string(pages) + " pages"), std::string::npos) << run.out;
    EXPECT_TRUE(PdfIsLandscape(QString::fromStdString(pdf)));

    // The same output path is reused. The zero-page result shows the earlier file was replaced by
    // the filtered report.
    const qvvtest::ProgramRun filtered = Report({"--audit", log, "--filter", "Export", "--report", pdf});
    EXPECT_EQ(filtered.status, 0);
    EXPECT_EQ(PdfPageCount(QString::fromStdString(pdf)), 0);
}

TEST_F(InspectReport, AnEmptyLogGivesAPdfWithoutPages)
{
    const std::string log = m_folder.File("pkg/empty.qvva", Document({}));
    const std::string pdf = m_folder.Path("out.pdf");
    const qvvtest::ProgramRun run = Report({"--audit", log, "--report", pdf});
    EXPECT_EQ(run.status, 0) << run.err;
    // rfind from position 0 is a starts-with test for the PDF signature.
    EXPECT_EQ(qvvtest::ReadFile(pdf).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(PdfPageCount(QString::fromStdString(pdf)), 0);
}

TEST_F(InspectReport, FailuresLeaveNoFileAndNeverTouchTheLog)
{
    const std::string logText = Document(ManyImports(3));
    const std::string log = m_folder.File("pkg/EVT/event.qvva", logText);
    const std::string plain = m_folder.File("plain.txt", "x");
    const std::string unreadable =
        m_folder.File("pkg/EVT/broken.qvva", "<qvva><entry dateTime='1969-12-31T23:59:59Z'/>");
    // "into" is a link to pkg/EVT, so one case below reaches the log's folder by another path.
    m_folder.Link("into", "pkg/EVT");

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output; // must not exist afterwards
    };
    // Each output holds the resolved place a file would land. For the link and ".." cases that is
    // inside pkg/EVT, not the path that was given.
    const Case cases[] = {
        {{"--audit", log, "--report", plain + "/out.pdf"}, 1, plain + "/out.pdf"},
        {{"--audit", log, "--report", m_folder.Path("no/such/folder/out.pdf")},
         1,
         m_folder.Path("no/such/folder/out.pdf")},
        {{"--audit", m_folder.Path("missing.qvva"), "--report", m_folder.Path("a.pdf")},
         2,
         m_folder.Path("a.pdf")},
        {{"--audit", log, "--filter", "Nonsense", "--report", m_folder.Path("b.pdf")},
         2,
         m_folder.Path("b.pdf")},
        // A log that is not available gets no report, as the dialog never opens for it.
        {{"--audit", unreadable, "--report", m_folder.Path("c.pdf")}, 0, m_folder.Path("c.pdf")},
        {{"--audit", log, "--report", m_folder.Path("d.pdf"), "--json"}, 64, m_folder.Path("d.pdf")},
        // The log's folder is part of the package: no report goes into it,
        // by whatever path.
        {{"--audit", log, "--report", m_folder.Path("pkg/EVT/e.pdf")}, 1, m_folder.Path("pkg/EVT/e.pdf")},
        {{"--audit", log, "--report", m_folder.Path("pkg/EVT/new/f.pdf")}, 1, m_folder.Path("pkg/EVT/new")},
        {{"--audit", log, "--report", m_folder.Path("into/g.pdf")}, 1, m_folder.Path("pkg/EVT/g.pdf")},
        {{"--audit", log, "--report", m_folder.Path("pkg/x/../EVT/h.pdf")},
         1,
         m_folder.Path("pkg/EVT/h.pdf")},
    };
    for (const Case& test : cases) {
        const qvvtest::ProgramRun run = Report(test.arguments);
        EXPECT_EQ(run.status, test.status)
            << test.arguments[1] << " " << test.arguments.back() << ": " << run.err;
        // No case may leave its output behind, whatever its status.
        EXPECT_FALSE(std::filesystem::exists(test.output)) << test.output;
        if (test.status == 1 || test.status == 2) {
            // Statuses 1 and 2 must report their error on exactly one line.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        // The check matches on the resolved output, so the link and ".." cases must also name the
        // log's folder as the reason.
        if (test.output.find("/pkg/EVT/") != std::string::npos) {
            EXPECT_NE(run.err.find("folder of the audit log"), std::string::npos) << run.err;
        }
    }

    // The report never replaces the log it was made from.
    const qvvtest::ProgramRun same = Report({"--audit", log, "--report", log});
    EXPECT_EQ(same.status, 1);
    // The log must be unchanged byte for byte after the refused run.
    EXPECT_EQ(qvvtest::ReadFile(log), logText);
    // No temporary file is left beside the requested one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Root()), {}), 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path("pkg/EVT")), {}), 2);
}

TEST_F(InspectReport, NoReportGoesIntoThePackageOfItsLog)
{
    // A package found above the log's event folder by its marker, and one
    // named with --package that has none; each holds the log's event.
    m_folder.File("marked/case.qvplayer", "");
    m_folder.File("marked/EVT/EVT_0001.mp4", "");
    m_folder.File("named/EVT/EVT_0001.mp4", "");
    const std::string marked = m_folder.File("marked/EVT/EVT.qvva", Document(ManyImports(3)));
    const std::string named = m_folder.File("named/EVT/EVT.qvva", Document(ManyImports(3)));
    // This link lets one case reach the marked package through a path outside it.
    m_folder.Link("into", "marked");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {{"--audit", marked, "--report", m_folder.Path("marked/r.pdf")}, 1, m_folder.Path("marked/r.pdf")},
        {{"--audit", marked, "--report", m_folder.Path("into/s.pdf")}, 1, m_folder.Path("marked/s.pdf")},
        {{"--audit", named, "--report", m_folder.Path("named/t.pdf"), "--package", m_folder.Path("named")},
         1,
         m_folder.Path("named/t.pdf")},
        {{"--audit", named, "--report", m_folder.Path("named/u.pdf"), "--package", m_folder.Path("named/")},
         1,
         m_folder.Path("named/u.pdf")},
        // Beside the packages: written.
        {{"--audit", marked, "--report", m_folder.Path("v.pdf")}, 0, m_folder.Path("v.pdf")},
        {{"--audit", named, "--report", m_folder.Path("w.pdf"), "--package", m_folder.Path("named")},
         0,
         m_folder.Path("w.pdf")},
    };
    for (const Case& test : cases) {
        const qvvtest::ProgramRun run = Report(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.arguments[3] << ": " << run.err;
        // A file must exist exactly when the run succeeded.
        EXPECT_EQ(std::filesystem::exists(test.output), test.status == 0) << test.output;
        if (test.status != 0) {
            // Every refusal here must give the package as its reason.
            EXPECT_NE(run.err.find("package"), std::string::npos) << run.err;
        }
    }
}

TEST_F(InspectReport, ALinkPlantedAtTheReportIsReplacedAndAFifoIsRefused)
{
    m_folder.Folder("pkg");
    const std::string log = m_folder.File("pkg/event.qvva", Document(ManyImports(3)));
    // A shared folder as /tmp is: anyone may put a name in it.
    const std::string shared = m_folder.Folder("shared");
    // Mode 01777 makes the folder writable by everyone, with the sticky bit set.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = m_folder.File("victim.conf", "not to be overwritten");
    // The report path is a link that points at a file outside the shared folder.
    const std::string link = m_folder.Link("shared/report.pdf", victim);

    const qvvtest::ProgramRun run = Report({"--audit", log, "--report", link});
    EXPECT_EQ(run.status, 0) << run.err;
    // The link's target must keep its text, so the link was not written through.
    EXPECT_TRUE(qvvtest::ReadFile(victim) == "not to be overwritten") << "the link was followed";
    // The link itself is replaced by a regular file that holds the PDF.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(qvvtest::ReadFile(link).starts_with("%PDF-"));

    // A FIFO stands in for a device node: it stays what it is.
    const std::string fifo = m_folder.Path("shared/fifo.pdf");
    // The FIFO sits at the report path as a file that is not regular.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const qvvtest::ProgramRun refused = Report({"--audit", log, "--report", fifo});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("not a regular file"), std::string::npos) << refused.err;
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    // Only report.pdf and fifo.pdf remain, so the refusal left no other file in the shared folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 2);
}
