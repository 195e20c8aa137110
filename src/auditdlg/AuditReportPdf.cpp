#include "auditdlg/AuditReportPdf.h"

#include "auditdlg/CPdfDocument.h"
#include "auditdlg/CPdfSurface.h"

#include <QPageLayout>

ReportPrintResult PrintAuditReportPdf(QIODevice& device, const CAuditRowModel& rows,
                                      const std::string& strRecordingEventID, const QPageLayout& layout,
                                      int dotsPerInch, int* pPages, const ReportEventFiles* pFiles)
{
    const QRect printable = layout.paintRectPixels(dotsPerInch);
    const QRect page(0, 0, printable.width(), printable.height());
    CAuditReport report(rows, strRecordingEventID, pFiles);
    const int pages = report.Paginate(page.size(), dotsPerInch, dotsPerInch);
    if (pPages != nullptr)
        *pPages = pages;

    CPdfDocument document(device);
    CPdfSurface surface(document, dotsPerInch);
    const QSizeF size = layout.fullRect(QPageLayout::Point).size();
    const QPointF origin = layout.paintRect(QPageLayout::Point).topLeft();
    for (int number = 1; number <= pages && document.IsGood(); ++number) {
        surface.BeginPage(size, origin);
        report.PrintReportPage(surface, page, number);
        surface.EndPage();
    }
    surface.GetResources().Write();
    if (!document.Finish(QStringLiteral("AuditLog"), QStringLiteral("QVV Player")))
        return ReportPrintResult::cannotStart;
    return pages == 0 ? ReportPrintResult::noPages : ReportPrintResult::printed;
}
