/*
 * Paginates the source for the printable area in dots, then draws each page on a PDF surface whose
 * dot origin sits at the layout's margin, and finally writes the shared resources and closes the
 * document.
 */
#include "auditdlg/PdfPages.h"

#include "auditdlg/CPdfDocument.h"
#include "auditdlg/CPdfSurface.h"

#include <QPageLayout>

bool WritePdfPages(QIODevice& device, const QPageLayout& layout, int nDotsPerInch, const QString& strTitle,
                   const PdfPageSource& source, int* pPages)
{
    // The page rectangle starts at (0, 0), so the source draws in its own coordinates; the margin
    // comes from the surface's origin.
    const QRect printable = layout.paintRectPixels(nDotsPerInch);
    const QRect page(0, 0, printable.width(), printable.height());
    const int nPages = source.paginate(page.size());
    if (pPages != nullptr)
        *pPages = nPages;

    CPdfDocument document(device);
    CPdfSurface surface(document, nDotsPerInch);
    const QSizeF size = layout.fullRect(QPageLayout::Point).size();
    const QPointF origin = layout.paintRect(QPageLayout::Point).topLeft();
    for (int nPage = 1; nPage <= nPages && document.IsGood(); ++nPage) {
        surface.BeginPage(size, origin);
        source.drawPage(surface, page, nPage);
        surface.EndPage();
    }
    // Must follow the last page, since the resources gather every face and picture the pages used.
    surface.GetResources().Write();
    return document.Finish(strTitle, QStringLiteral("QVV Player"));
}
