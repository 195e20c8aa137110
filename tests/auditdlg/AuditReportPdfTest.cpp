// The report written as PDF: a file other readers take as it is, the same
// header as the printed pages, every entry's text in the grid's order,
// hostile text kept inside its cell, and writes that fail reported.

#include "auditdlg/AuditReportPdf.h"
#include "AuditDialogTestSupport.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QIODevice>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace auditdlg_test;

namespace {

constexpr int kDpi = 600;

// Writes the log's printed rows as a PDF file; the result and the page count.
ReportPrintResult WritePdf(const CAuditLog& log, const std::string& path, int& pages)
{
    const CAuditRowModel rows = PrintedRows(log);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return PrintAuditReportPdf(file, rows, log.GetRecordingEventID(), A4Landscape(), kDpi, &pages);
}

QImage RenderPage(const std::string& path, int page, int dpi, const qvvtest::TempFolder& folder)
{
    const std::string stem = folder.Path("page" + std::to_string(page) + "-" + std::to_string(dpi));
    Poppler("pdftoppm", {"-gray", "-png", "-singlefile", "-r", std::to_string(dpi), "-f",
                         std::to_string(page), "-l", std::to_string(page), path, stem});
    // A page at 600 dots per inch is larger than the toolkit reads by default.
    QImageReader reader(QString::fromStdString(stem + ".png"));
    reader.setAllocationLimit(1024);
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// A device that takes `room` bytes and then refuses every write.
class FullDevice : public QIODevice {
  public:
    explicit FullDevice(qint64 room) : m_nRoom(room) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        if (length > m_nRoom)
            return -1;
        m_nRoom -= length;
        return length;
    }

  private:
    qint64 m_nRoom;
};

} // namespace

TEST(AuditReportPdf, EveryObjectAndStreamLiesWhereTheFileSaysAndReadersTakeItWithoutComplaint)
{
    const qvvtest::TempFolder folder;
    const std::string path = folder.Path("report.pdf");
    int pages = 0;
    ASSERT_EQ(WritePdf(LoadLog(ManyImports(300)), path, pages), ReportPrintResult::printed);
    const std::string pdf = qvvtest::ReadFile(path);

    // The cross-reference table: every object in use starts at its offset.
    const std::size_t startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const std::size_t table = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(table, 7, "xref\n0 "), 0);
    const int count = std::stoi(pdf.substr(table + 7));
    std::size_t at = pdf.find('\n', table + 7) + 1 + 20; // past object 0's line
    int used = 0;
    for (int number = 1; number < count; ++number, at += 20) {
        ASSERT_EQ(pdf[at + 17], 'n') << "object " << number << " is not in use";
        const std::size_t offset = std::stoul(pdf.substr(at, 10));
        EXPECT_EQ(pdf.compare(offset, std::to_string(number).size() + 6, std::to_string(number) + " 0 obj"),
                  0)
            << "object " << number;
        ++used;
    }
    EXPECT_GT(used, pages);

    // Every stream ends where its length says.
    const QRegularExpression stream(QStringLiteral("/Length (\\d+) >>\\nstream\\n"));
    const QString latin = QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size()));
    int streams = 0;
    for (auto matches = stream.globalMatch(latin); matches.hasNext(); ++streams) {
        const auto match = matches.next();
        const std::size_t end =
            static_cast<std::size_t>(match.capturedEnd()) + match.captured(1).toULongLong();
        EXPECT_EQ(pdf.compare(end, 10, "\nendstream"), 0) << "stream at " << match.capturedStart();
    }
    EXPECT_GT(streams, pages);

    const std::string info = Poppler("pdfinfo", {path});
    EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
}

TEST(AuditReportPdf, PagesCarryTheHeaderOfThePrintedReportAndEveryEntryInTheGridsOrder)
{
    const qvvtest::TempFolder folder;
    const std::string path = folder.Path("report.pdf");
    const std::string id(40, 'R');
    std::vector<std::string> entries = ManyImports(100);
    entries.push_back(Entry("REViewUser", "EV-2", "2015-07-01T10:00:00Z", "viewed", "Zoë Ångström"));
    entries.push_back(Entry("ExportRE", "EV-3", "2015-07-02T10:00:00Z", "to disc", "Officer 7"));
    const CAuditLog log = LoadLog(entries, id);
    int pages = 0;
    ASSERT_EQ(WritePdf(log, path, pages), ReportPrintResult::printed);
    ASSERT_GE(pages, 2);

    // The same places as the pages a printer gets.
    ExpectHeaderOnPageOneOnly(RenderPage(path, 1, kDpi, folder), RenderPage(path, 2, kDpi, folder),
                              id.size());

    // Headings, then each entry's action, time and user, in the grid's order.
    const CAuditRowModel rows = PrintedRows(log);
    std::vector<std::string> expected;
    for (int row = 0; row < rows.GetRowCount(); ++row) {
        const CAuditRow shown = rows.GetRow(row);
        if (shown.m_kind == AuditRowKind::heading)
            expected.push_back(shown.m_strText);
        if (shown.m_kind == AuditRowKind::entry)
            expected.insert(expected.end(), {shown.m_strAction, shown.m_strTime, shown.m_strUser});
    }
    ASSERT_GT(expected.size(), 300u);
    const std::string text = PdfText(path, 1, pages);
    // The identifier is set apart from the program's words (FSI ... PDI).
    EXPECT_NE(PdfText(path, 1, 1).find("Recording Event ID: \u2068" + id + "\u2069"), std::string::npos);
    EXPECT_EQ(PdfText(path, 2, pages).find("Audit Log Report"), std::string::npos);
    std::size_t at = 0;
    for (const std::string& item : expected) {
        const std::size_t found = text.find(item, at);
        ASSERT_NE(found, std::string::npos) << "\"" << item << "\" after byte " << at;
        at = found + item.size();
    }
}

TEST(AuditReportPdf, HostileTextStaysInsideItsCellsAndKeepsItsCharacters)
{
    const qvvtest::TempFolder folder;
    const std::string path = folder.Path("report.pdf");
    const std::string arabic = "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD9\x84\xD9\x8A";
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const CAuditLog log =
        LoadLog({Entry("ExportRE", "EV-1", "2019-01-02T03:04:05Z",
                       "control &#1;&#27;[2J here and " + std::string(700, 'w') + " after", arabic,
                       std::string(300, 'M')),
                 Entry("ImportRE", "EV-1", "2019-01-02T03:05:05Z", hebrew + " mixed with English " + hebrew,
                       hebrew, "user2 &#27;]0;title&#7;")},
                "RE-&#27;[31m-" + hebrew);
    int pages = 0;
    ASSERT_EQ(WritePdf(log, path, pages), ReportPrintResult::printed);
    ASSERT_EQ(pages, 1);

    // Nothing right of the grid, whose right edge lies 25 mm + 645 pixels at
    // 3.79 pixels per millimetre from the page's left edge, below the header.
    const int dpi = 150;
    const auto dots = [dpi](double mm) { return static_cast<int>(mm * dpi / 25.4); };
    const QImage page = RenderPage(path, 1, dpi, folder);
    ASSERT_FALSE(page.isNull());
    const int gridRight = dots(25 + 645 / 3.79);
    EXPECT_EQ(DarkPixels(page, QRect(gridRight + 3, dots(20), page.width() - gridRight - 3,
                                     page.height() - dots(20))),
              0);
    // The right-to-left name is drawn in its cell: the user column (from
    // pixel 221, 211 wide) of the first entry row (from pixel 20, 19 high).
    EXPECT_GT(DarkPixels(page, QRect(dots(25 + 223 / 3.79), dots(25 + 22 / 3.78), dots(207 / 3.79),
                                     dots(15 / 3.78))),
              10);
    const std::string text = PdfText(path, 1, 1);
    for (const std::string& item :
         {std::string("control"), std::string(" here and"), std::string("after"),
          std::string("mixed with English"), std::string(40, 'w'), std::string(40, 'M')})
        EXPECT_NE(text.find(item), std::string::npos) << item;
}

TEST(AuditReportPdf, AWriteThatFailsEndsTheReportAsNotWritten)
{
    const CAuditLog log = LoadLog(ManyImports(300));
    const CAuditRowModel rows = PrintedRows(log);
    for (const qint64 room : {0LL, 100LL, 20000LL}) {
        FullDevice device(room);
        int pages = 0;
        EXPECT_EQ(PrintAuditReportPdf(device, rows, "RE-42", A4Landscape(), kDpi, &pages),
                  ReportPrintResult::cannotStart)
            << room;
        EXPECT_GT(pages, 10);
    }
    FullDevice roomy(1LL << 30);
    EXPECT_EQ(PrintAuditReportPdf(roomy, rows, "RE-42", A4Landscape(), kDpi), ReportPrintResult::printed);

    const CAuditLog empty = LoadLog({});
    FullDevice forEmpty(1LL << 30);
    int pages = -1;
    EXPECT_EQ(PrintAuditReportPdf(forEmpty, PrintedRows(empty), "RE-42", A4Landscape(), kDpi, &pages),
              ReportPrintResult::noPages);
    EXPECT_EQ(pages, 0);
}
