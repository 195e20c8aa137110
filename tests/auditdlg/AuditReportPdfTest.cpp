// The report written as PDF: a file other readers take as it is, the same
// header as the printed pages, every entry's text in the grid's order,
// hostile text kept inside its cell, and writes that fail reported.

#include "auditdlg/AuditReportPdf.h"
#include "AuditDialogTestSupport.h"
#include "auditdlg/EventTimelines.h"
#include "integrity/CSha256.h"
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

// Every report in this file is laid out at 600 dots per inch.
constexpr int kDpi = 600;

// Writes the log's printed rows as a PDF file; the result and the page count.
ReportPrintResult WritePdf(const CAuditLog& log, const std::string& path, int& pages)
{
    // The rows are laid out the way the Print button lays them out: printing heights, with every
    // group open.
    const CAuditRowModel rows = PrintedRows(log);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The device is used even if the open fails. The expectation only records that failure.
    return PrintAuditReportPdf(file, rows, log.GetRecordingEventID(), A4Landscape(), kDpi, &pages);
}

QImage RenderPage(const std::string& path, int page, int dpi, const qvvtest::TempFolder& folder)
{
    // pdftoppm with -singlefile writes exactly one file, the stem plus ".png", for the one page
    // asked for.
    const std::string stem = folder.Path("page" + std::to_string(page) + "-" + std::to_string(dpi));
    Poppler("pdftoppm", {"-gray", "-png", "-singlefile", "-r", std::to_string(dpi), "-f",
                         std::to_string(page), "-l", std::to_string(page), path, stem});
    // A page at 600 dots per inch is larger than the toolkit reads by default.
    QImageReader reader(QString::fromStdString(stem + ".png"));
    // A4 at 600 dpi is about 7017 by 4958 pixels, so the reader's limit is raised to 1024
    // megabytes.
    reader.setAllocationLimit(1024);
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    // Grayscale8 gives one byte per pixel, which DarkPixels and LeftmostDark read straight from
    // the scan lines.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Asserts that the texts occur in the document in this order.
void ExpectInOrder(const std::string& document, const std::vector<std::string>& texts)
{
    // Each search starts just past the previous match, so repeated texts must each occur again
    // further on.
    std::size_t at = 0;
    for (const std::string& text : texts) {
        const std::size_t found = document.find(text, at);
        // An ASSERT in a void helper ends only this helper; the calling test goes on.
        ASSERT_NE(found, std::string::npos) << "\"" << text << "\" after byte " << at;
        at = found + text.size();
    }
}

// A device that takes `room` bytes and then refuses every write.
class FullDevice : public QIODevice {
  public:
    // The device opens itself for writing so writers accept it at once.
    explicit FullDevice(qint64 room) : m_nRoom(room) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // A write that does not fit is refused whole, with no partial write. With 100 bytes left,
        // a 150-byte write fails and the room stays 100.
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
    // "startxref\n" is 10 bytes. The number after it is the byte offset of the cross-reference
    // table.
    const std::size_t table = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(table, 7, "xref\n0 "), 0);
    // The subsection header reads "0 <count>": it lists objects 0 up to count - 1.
    const int count = std::stoi(pdf.substr(table + 7));
    // Each cross-reference entry is exactly 20 bytes, so skipping one entry past the header line
    // reaches object 1.
    std::size_t at = pdf.find('\n', table + 7) + 1 + 20; // past object 0's line
    int used = 0;
    for (int number = 1; number < count; ++number, at += 20) {
        // An entry is a 10-digit offset, a space, a 5-digit generation and a space, so byte 17
        // holds the flag: 'n' for in use, 'f' for free.
        ASSERT_EQ(pdf[at + 17], 'n') << "object " << number << " is not in use";
        const std::size_t offset = std::stoul(pdf.substr(at, 10));
        // The prefix compared is "<number> 0 obj", which is the digits plus six characters long.
        EXPECT_EQ(pdf.compare(offset, std::to_string(number).size() + 6, std::to_string(number) + " 0 obj"),
                  0)
            << "object " << number;
        ++used;
    }
    // Pages are objects too, alongside their content streams and fonts, so objects in use
    // outnumber pages.
    EXPECT_GT(used, pages);

    // Every stream ends where its length says.
    const QRegularExpression stream(QStringLiteral("/Length (\\d+) >>\\nstream\\n"));
    // Latin-1 maps each byte to one character, so match positions in the string equal byte offsets
    // in the file.
    const QString latin = QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size()));
    int streams = 0;
    for (auto matches = stream.globalMatch(latin); matches.hasNext(); ++streams) {
        const auto match = matches.next();
        // The stream's data starts right after "stream\n". Its end is that offset plus /Length,
        // and "\nendstream" must follow there.
        const std::size_t end =
            static_cast<std::size_t>(match.capturedEnd()) + match.captured(1).toULongLong();
        EXPECT_EQ(pdf.compare(end, 10, "\nendstream"), 0) << "stream at " << match.capturedStart();
    }
    EXPECT_GT(streams, pages);

    const std::string info = Poppler("pdfinfo", {path});
    // pdfinfo pads its "Pages:" field with spaces to a fixed column, as written here.
    EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << info;
    // A4 landscape is 842 by 595 points.
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
}

// A checked file as the files pages get it.
FileCheck Checked(const std::string& relativePath, EventFileKind kind, Verification verification,
                  const std::string& sha256, const std::string& expected = {})
{
    FileCheck check;
    check.path = "/package/" + relativePath;
    check.relativePath = relativePath;
    check.kind = kind;
    check.verification = verification;
    // An empty hash stands for a file whose hash could not be taken because it changed while it
    // was read.
    check.hash.outcome = sha256.empty() ? HashOutcome::changedWhileReading : HashOutcome::hashed;
    check.hash.sha256 = sha256;
    check.hasIdentity = true;
    check.identity.size = 123456;
    check.identity.modifiedNs = 1434101400LL * 1'000'000'000; // 2015-06-12 09:30:00 UTC
    check.expected = expected;
    return check;
}

// A hashed video gets one timeline line that starts with "Timeline: not checked, the file cannot
// be read (". The video that was not hashed and the audit log get no entry at all.
TEST(AuditReportPdf, OnlyTheHashedVideosGetATimeline)
{
    const std::string a(64, 'a');
    ReportEventFiles files;
    files.files = {Checked("CAR12/1/gone.mp4", EventFileKind::video, Verification::verified, a),
                   Checked("CAR12/2/unread.mp4", EventFileKind::video, Verification::notHashed, ""),
                   Checked("CAR12/CAR12.qvva", EventFileKind::auditLog, Verification::verified, a)};
    ReadEventTimelines(files);
    ASSERT_EQ(files.timelines.size(), 1u);
    const auto& lines = files.timelines["/package/CAR12/1/gone.mp4"];
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Timeline: not checked, the file cannot be read (", 0), 0u) << lines[0];
}

TEST(AuditReportPdf, TheFilesOfTheEventEndTheReport)
{
    const qvvtest::TempFolder folder;
    const CAuditLog log = LoadLog(ManyImports(3));
    const CAuditRowModel rows = PrintedRows(log);
    const std::string a(64, 'a'), b(64, 'b'), c(64, 'c');
    ReportEventFiles files;
    files.manifestName = "manifest-sha256.txt";
    files.files = {Checked("CAR12/1/CAR12_0001.mp4", EventFileKind::video, Verification::verified, a),
                   Checked("CAR12/2/<b>bold</b>.mp4", EventFileKind::video, Verification::differs, b, c),
                   Checked("CAR12/2/CAR12_0003.mp4", EventFileKind::video, Verification::notHashed, ""),
                   Checked("CAR12/CAR12.qvva", EventFileKind::auditLog, Verification::notListed, c)};
    // A video's timeline follows its hash.
    files.timelines["/package/CAR12/1/CAR12_0001.mp4"] = {
        "Frames: 200    Length: 10.000 s    Usual rate: 25.000 frames a second", "Timeline: 1 finding",
        "    gap: frames 100 to 101 at 00:00:03.960, 2.040 s (51 steps of 40.000 ms)"};
    // Enough files for a second page of them.
    for (int i = 0; i < 30; ++i)
        files.files.push_back(Checked("CAR12/more/" + std::to_string(i) + ".xml", EventFileKind::metadata,
                                      Verification::verified, a));

    const std::string path = folder.Path("report.pdf");
    int pages = 0;
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(
            PrintAuditReportPdf(file, rows, log.GetRecordingEventID(), A4Landscape(), kDpi, &pages, &files),
            ReportPrintResult::printed);
    }
    // The same rows without files give the number of grid pages, so the files pages can be found
    // after them.
    int gridPages = 0;
    {
        QFile file(QString::fromStdString(folder.Path("grid.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PrintAuditReportPdf(file, rows, log.GetRecordingEventID(), A4Landscape(), kDpi, &gridPages);
    }
    // The 30 extra metadata files push the list onto a second files page.
    ASSERT_GE(pages, gridPages + 2);
    // The grid pages carry no part of the files list.
    EXPECT_EQ(PdfText(path, 1, gridPages).find("Files of this recording event"), std::string::npos);

    // The first files page follows the last grid page.
    const std::string first = PdfText(path, gridPages + 1, gridPages + 1);
    const std::vector<std::string> expected = {
        "Files of this recording event",
        "1. CAR12/1/CAR12_0001.mp4 (video)",
        "Size: 123456 bytes Modified: 2015-06-12 09:30:00 UTC verified against manifest-sha256.txt",
        "SHA-256: " + a,
        "Frames: 200 Length: 10.000 s Usual rate: 25.000 frames a second",
        "Timeline: 1 finding",
        "gap: frames 100 to 101 at 00:00:03.960, 2.040 s (51 steps of 40.000 ms)",
        "2. CAR12/2/<b>bold</b>.mp4 (video)",
        "DIFFERS from manifest-sha256.txt",
        "SHA-256: " + b,
        "Listed SHA-256: " + c,
        "3. CAR12/2/CAR12_0003.mp4 (video)",
        "changed while reading",
        "SHA-256: none",
        "4. CAR12/CAR12.qvva (audit log)",
        "not listed in manifest-sha256.txt",
    };
    ExpectInOrder(first, expected);
    // There are 4 named files plus 30 metadata files, so the last one is number 34 and lies on the
    // last page.
    EXPECT_NE(PdfText(path, pages, pages).find("34. CAR12/more/29.xml (metadata)"), std::string::npos);
}

TEST(AuditReportPdf, EveryPageCarriesItsNumberAndTheCountInItsFooter)
{
    const qvvtest::TempFolder folder;
    folder.File("pkg/EVT_20150101_1/1/EVT_20150101_0001.mp4", "video");
    const std::string logFile = folder.File("pkg/EVT_20150101_1/EVT.qvva", Document(ManyImports(120)));
    const std::string pdf = folder.Path("report.pdf");
    // qvvinspect writes the report itself, with the display variables listed, from a log in a
    // package that holds one video.
    const qvvtest::ProgramRun run =
        qvvtest::RunProgram(QVV_BIN_DIR "/qvvinspect", {"--audit", logFile, "--report", pdf},
                            {{}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
    ASSERT_EQ(run.status, 0) << run.err;
    const int pages = PdfPageCount(QString::fromStdString(pdf));
    ASSERT_GT(pages, 2);
    // The grid's pages and the files page alike.
    for (int page = 1; page <= pages; ++page) {
        const std::string text = PdfText(pdf, page, page);
        const std::string footer = "Page " + std::to_string(page) + " of " + std::to_string(pages);
        // Each footer counts the files page too, so every page shows "Page N of <total>".
        EXPECT_NE(text.find(footer), std::string::npos) << "page " << page << ":\n" << text;
        // No page carries the next page's footer, so each page's text is its own.
        EXPECT_EQ(text.find("Page " + std::to_string(page + 1) + " of"), std::string::npos) << text;
    }
    EXPECT_NE(PdfText(pdf, pages, pages).find("Files of this recording event"), std::string::npos);
}

TEST(AuditReportPdf, QvvinspectEndsTheReportWithTheFilesOfTheLogsEvent)
{
    const qvvtest::TempFolder folder;
    const std::string video(5000, 'v');
    folder.File("pkg/EVT_20150101_1/1/EVT_20150101_0001.mp4", video);
    folder.File("pkg/EVT_20150101_1/1/EVT_20150101_0002.mp4", "changed later");
    const std::string logFile = folder.File("pkg/EVT_20150101_1/EVT.qvva", Document(ManyImports(2)));
    const qvvtest::ProgramRun listed = qvvtest::RunProgram(
        "/bin/bash",
        {"-c", "cd \"$1\" && sha256sum EVT_20150101_1/1/*.mp4 EVT_20150101_1/EVT.qvva >manifest-sha256.txt",
         "bash", folder.Path("pkg")});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Rewritten after the manifest was made, this file's hash no longer matches its listed one.
    folder.File("pkg/EVT_20150101_1/1/EVT_20150101_0002.mp4", "changed after the export");
    // Files of the event that the list does not show end the pages, each
    // with why; a hostile name shows escaped, on its own line.
    folder.File("pkg/EVT_20150101_1/1/EVT_20150101_0003.mkv");
    // A name with a newline and U+202E tests how unreadable names are shown.
    folder.File("pkg/EVT_20150101_1/1/notes\n\u202Egpj.txt");

    const std::string pdf = folder.Path("report.pdf");
    const qvvtest::ProgramRun run =
        qvvtest::RunProgram(QVV_BIN_DIR "/qvvinspect", {"--audit", logFile, "--report", pdf},
                            {{}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
    ASSERT_EQ(run.status, 0) << run.err;
    const int pages = PdfPageCount(QString::fromStdString(pdf));
    const std::string last = PdfText(pdf, pages, pages);
    const std::vector<std::string> expected = {
        "Files of this recording event",
        "1. EVT_20150101_1/1/EVT_20150101_0001.mp4 (video)",
        "verified against manifest-sha256.txt",
        "SHA-256: " + CSha256::OfText(video),
        "2. EVT_20150101_1/1/EVT_20150101_0002.mp4 (video)",
        "DIFFERS from manifest-sha256.txt",
        "SHA-256: " + CSha256::OfText("changed after the export"),
        "Listed SHA-256: " + CSha256::OfText("changed later"),
        "3. EVT_20150101_1/EVT.qvva (audit log)",
        "verified against manifest-sha256.txt",
        "Not in the list of videos: 2 files of this event's folders",
        "EVT_20150101_1/1/EVT_20150101_0003.mkv (a video of another type)",
        "EVT_20150101_1/1/notes\\n\\342\\200\\256gpj.txt (a file no player reads)",
    };
    ExpectInOrder(last, expected);
    // The right-to-left override never reaches the text in raw form; only its escaped octal bytes
    // do.
    EXPECT_EQ(last.find("\u202E"), std::string::npos) << last;
}

TEST(AuditReportPdf, PagesCarryTheHeaderOfThePrintedReportAndEveryEntryInTheGridsOrder)
{
    const qvvtest::TempFolder folder;
    const std::string path = folder.Path("report.pdf");
    // A 40-character ID moves the ID line's left edge, which ExpectHeaderOnPageOneOnly computes
    // from idLength.
    const std::string id(40, 'R');
    std::vector<std::string> entries = ManyImports(100);
    // This entry has a non-ASCII user name, which must come through text extraction unchanged.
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
        // A heading row gives one expected text, and an entry row gives its action, time and user,
        // in that order. Detail rows are not checked.
        if (shown.m_kind == AuditRowKind::heading)
            expected.push_back(shown.m_strText);
        if (shown.m_kind == AuditRowKind::entry)
            expected.insert(expected.end(), {shown.m_strAction, shown.m_strTime, shown.m_strUser});
    }
    // The 102 entries alone give 306 texts, before any headings are counted.
    ASSERT_GT(expected.size(), 300u);
    const std::string text = PdfText(path, 1, pages);
    // The identifier is set apart from the program's words (FSI ... PDI).
    EXPECT_NE(PdfText(path, 1, 1).find("Recording Event ID: \u2068" + id + "\u2069"), std::string::npos);
    // Only page 1 has the title, while the page size and count stay the same.
    EXPECT_EQ(PdfText(path, 2, pages).find("Audit Log Report"), std::string::npos);
    ExpectInOrder(text, expected);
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
    // Two entries fit on one page even with a 700-character word in a detail.
    ASSERT_EQ(pages, 1);

    // Nothing right of the grid, whose right edge lies 25 mm + 645 pixels at
    // 3.79 pixels per millimetre from the page's left edge, below the header.
    const int dpi = 150;
    // This converts millimetres to dots at 150 dpi. For example, 20 mm is 118 dots.
    const auto dots = [dpi](double mm) { return static_cast<int>(mm * dpi / 25.4); };
    const QImage page = RenderPage(path, 1, dpi, folder);
    ASSERT_FALSE(page.isNull());
    // 25 mm of margin plus 645 pixels is about 195.2 mm, which is 1152 dots. 645 is the sum of the
    // five column widths.
    const int gridRight = dots(25 + 645 / 3.79);
    // The area checked starts 3 dots right of the grid and 20 mm from the top. It runs to the
    // page's right and bottom edges.
    EXPECT_EQ(DarkPixels(page, QRect(gridRight + 3, dots(20), page.width() - gridRight - 3,
                                     page.height() - dots(20))),
              0);
    // The right-to-left name is drawn in its cell: the user column (from
    // pixel 221, 211 wide) of the first entry row (from pixel 20, 19 high).
    EXPECT_GT(DarkPixels(page, QRect(dots(25 + 223 / 3.79), dots(25 + 22 / 3.78), dots(207 / 3.79),
                                     dots(15 / 3.78))),
              10);
    const std::string text = PdfText(path, 1, 1);
    // Long runs of one letter must keep at least 40 of their characters, whether wrapped or cut at
    // the cell's edge.
    for (const std::string& item :
         {std::string("control"), std::string(" here and"), std::string("after"),
          std::string("mixed with English"), std::string(40, 'w'), std::string(40, 'M')})
        EXPECT_NE(text.find(item), std::string::npos) << item;
}

TEST(AuditReportPdf, AWriteThatFailsEndsTheReportAsNotWritten)
{
    const CAuditLog log = LoadLog(ManyImports(300));
    const CAuditRowModel rows = PrintedRows(log);
    // At each room size, from no bytes to 20000, the writer fails before it finishes the document.
    for (const qint64 room : {0LL, 100LL, 20000LL}) {
        FullDevice device(room);
        int pages = 0;
        EXPECT_EQ(PrintAuditReportPdf(device, rows, "RE-42", A4Landscape(), kDpi, &pages),
                  ReportPrintResult::cannotStart)
            << room;
        // The page count is still filled in when a write fails: 300 entries lay out to more than
        // 10 pages.
        EXPECT_GT(pages, 10);
    }
    FullDevice roomy(1LL << 30);
    EXPECT_EQ(PrintAuditReportPdf(roomy, rows, "RE-42", A4Landscape(), kDpi), ReportPrintResult::printed);

    const CAuditLog empty = LoadLog({});
    FullDevice forEmpty(1LL << 30);
    // Starting at -1 shows that an empty report sets the count to 0 itself.
    int pages = -1;
    EXPECT_EQ(PrintAuditReportPdf(forEmpty, PrintedRows(empty), "RE-42", A4Landscape(), kDpi, &pages),
              ReportPrintResult::noPages);
    EXPECT_EQ(pages, 0);
}
