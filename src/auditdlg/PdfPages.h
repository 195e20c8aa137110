#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class CDrawingSurface;
class QIODevice;
class QPageLayout;

// A report as the PDF writer takes it: its layout for a page size in dots
// (the page count), and the drawing of one page (from 1) into the page
// rectangle (0, 0, W, H).
struct PdfPageSource {
    std::function<int(const QSize& page)> paginate;
    std::function<void(CDrawingSurface& surface, const QRect& page, int nPage)> drawPage;
};

// Writes the report as a PDF document titled strTitle onto the device: each
// page the layout's full size, drawn in dots of the resolution from the
// layout's margins, then the faces and pictures the pages share. Stops
// drawing at the first write that fails. True when the device took every
// byte; *pPages receives the page count.
bool WritePdfPages(QIODevice& device, const QPageLayout& layout, int nDotsPerInch, const QString& strTitle,
                   const PdfPageSource& source, int* pPages = nullptr);
