#pragma once

// Logs for the dialog and report tests, read from files as the player reads them.

#include "audit/AuditTestSupport.h"
#include "audit/CAuditLogFile.h"
#include "audit/CAuditRowModel.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace auditdlg_test {

using audit_test::Document;
using audit_test::Entry;

// Loads a log written from entry elements, in UTC.
inline CAuditLog LoadLog(const std::vector<std::string>& entries, const std::string& id = "RE-42")
{
    const audit_test::ScopedTimeZone utc("UTC");
    const qvvtest::TempFolder folder;
    CAuditLogFile record;
    record.Load(folder.File("log.qvva", Document(entries, id)));
    EXPECT_TRUE(record.m_bLoaded);
    return record.m_log;
}

// One event of `count` imports with short details, at one-minute steps.
inline std::vector<std::string> ManyImports(int count, const std::string& event = "EV-1")
{
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2015-06-%02dT%02d:%02d:00Z", 1 + i / 1440, i / 60 % 24, i % 60);
        entries.push_back(Entry("ImportRE", event, time, "Imported copy " + std::to_string(i)));
    }
    return entries;
}

// The pages of a PDF file that Qt wrote (or the empty report): its page objects.
inline int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Whether every page of the PDF lies in landscape: its media box is wider than high.
inline bool PdfIsLandscape(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"));
    auto matches = box.globalMatch(QString::fromLatin1(file.readAll()));
    bool any = false;
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.captured(1).toDouble() <= match.captured(2).toDouble())
            return false;
        any = true;
    }
    return any;
}

// Rows as the Print button prints them: printing heights, every group open.
inline CAuditRowModel PrintedRows(const CAuditLog& log)
{
    CAuditRowModel rows;
    rows.Populate(log, true);
    if (!rows.IsExpanded())
        rows.FlipExpansion();
    return rows;
}

inline QPageLayout A4Landscape()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
}

inline int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            dark += line[x] < 128 ? 1 : 0;
    }
    return dark;
}

inline int LeftmostDark(const QImage& image, const QRect& area)
{
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.constScanLine(y)[x] < 128)
                return x;
    return -1;
}

// Pages 1 and 2 of a report at 600 dots per inch, A4 landscape, whose
// recording event ID has `idLength` characters: the title and the ID line
// at their places on page 1, nothing above the grid on page 2, and the
// frame's top edge on the margin on both.
inline void ExpectHeaderOnPageOneOnly(const QImage& first, const QImage& second, std::size_t idLength)
{
    const int margin = static_cast<int>(25 * 600 / 25.4); // 590 dots
    const QRect aboveMargin(0, 0, first.width(), margin - 4);
    const QRect titleBand(0, 130, first.width(), 100);
    const QRect idBand(0, 300, first.width(), 100);

    EXPECT_GT(DarkPixels(first, titleBand), 1000);
    EXPECT_GT(DarkPixels(first, idBand), 1000);
    EXPECT_EQ(DarkPixels(first, QRect(0, 0, first.width(), 125)), 0);
    // Lines start 25 dots per character left of the middle: the title has 38.
    EXPECT_NEAR(LeftmostDark(first, titleBand), first.width() / 2 - 25 * 38, 30);
    EXPECT_NEAR(LeftmostDark(first, idBand), first.width() / 2 - 25 * static_cast<int>(20 + idLength), 30);

    EXPECT_EQ(DarkPixels(second, aboveMargin), 0);
    // The frame's top edge lies on the margin on both pages.
    for (const QImage* image : {&first, &second})
        EXPECT_GT(DarkPixels(*image, QRect(margin, margin - 3, 2000, 12)), 1500);
}

// A poppler tool's run on the file; its standard error must stay empty, as
// it holds the reader's complaints about the file.
inline std::string Poppler(const std::string& tool, std::vector<std::string> arguments)
{
    const qvvtest::ProgramRun run = qvvtest::RunProgram(qvvtest::FindProgram(tool), arguments);
    EXPECT_EQ(run.status, 0) << tool << " (from poppler-utils): " << run.err;
    EXPECT_EQ(run.err, "") << tool;
    return run.out;
}

// The text of pages first to last, in the order it was drawn.
inline std::string PdfText(const std::string& path, int first, int last)
{
    return Poppler("pdftotext", {"-raw", "-enc", "UTF-8", "-f", std::to_string(first), "-l",
                                 std::to_string(last), path, "-"});
}

} // namespace auditdlg_test
