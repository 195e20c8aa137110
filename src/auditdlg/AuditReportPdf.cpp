/*
 * Writes an audit report as a PDF by handing WritePdfPages two callbacks into a CAuditReport. One
 * paginates for a page size; the other draws a numbered page.
 */
#include "auditdlg/AuditReportPdf.h"

#include "auditdlg/PdfPages.h"

ReportPrintResult PrintAuditReportPdf(QIODevice& device, const CAuditRowModel& rows,
                                      const std::string& strRecordingEventID, const QPageLayout& layout,
                                      int dotsPerInch, int* pPages, const ReportEventFiles* pFiles)
{
    CAuditReport report(rows, strRecordingEventID, pFiles);
    int pages = 0;
    // Both lambdas hold report by reference, and report lives until WritePdfPages returns; one
    // resolution serves both axes.
    const PdfPageSource source{
        [&report, dotsPerInch](const QSize& page) { return report.Paginate(page, dotsPerInch, dotsPerInch); },
        [&report](CDrawingSurface& surface, const QRect& page, int number) {
            report.PrintReportPage(surface, page, number);
        }};
    const bool bWritten =
        WritePdfPages(device, layout, dotsPerInch, QStringLiteral("AuditLog"), source, &pages);
    // The page count is passed back even when writing failed.
    if (pPages != nullptr)
        *pPages = pages;
    if (!bWritten)
        return ReportPrintResult::cannotStart;
    return pages == 0 ? ReportPrintResult::noPages : ReportPrintResult::printed;
}
