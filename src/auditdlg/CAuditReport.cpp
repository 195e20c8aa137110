/*
 * Lays a row model out on paper and draws it one page at a time. Paginate must run first. It
 * converts the page size in printer dots into screen pixels inside the margins, collects the rows
 * not hidden, cuts rows and columns into bands, and stores the scale and margins that drawing
 * reuses. Page numbers run row band by row band, each covering every column band, and then come
 * the files pages when they are given. PrintAuditReport drives this on a paged device: it
 * paginates, starts a painter, and draws each page, starting a new device page between them.
 */
#include "auditdlg/CAuditReport.h"

#include "audit/CAuditRowModel.h"
#include "auditdlg/AuditCellDrawing.h"
#include "auditdlg/CPainterSurface.h"
#include "gui/PackageText.h"
#include "gui/TextDrawing.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr double kMmPerInch = 25.4;
// The header lines: "Arial", 100 dots high, 40 dots average width, normal weight.
const CTextFont kHeaderFont{QStringLiteral("Arial"), 100, 40, 400};
// Header positions are in device dots from the page's top and are used without the grid's scaling.
constexpr int kTitleTop = 130;
constexpr int kRecordingLineTop = 300;
// Each line is placed left of the page centre by this amount per character, which centres it
// roughly by its character count.
constexpr int kHeaderCharacterShift = 25;
// The footer line: "Arial", 60 dots high, 24 dots average width, centred in
// the bottom margin.
const CTextFont kFooterFont{QStringLiteral("Arial"), 60, 24, 400};
constexpr int kFooterCharacterShift = 12;

// The width of all columns in screen pixels: the left edge of the column past the last one.
int TotalWidth()
{
    return AuditColumnLeft(CAuditRowModel::kColumnCount);
}

// Cuts sizes into bands that fit `space`, never splitting one; a size larger
// than the space gets a band of its own.
template <typename SizeOf> std::vector<std::pair<int, int>> CutBands(int count, double space, SizeOf sizeOf)
{
    std::vector<std::pair<int, int>> bands;
    int first = 0;
    double used = 0.0;
    for (int i = 0; i < count; ++i) {
        const int size = sizeOf(i);
        // The i > first test keeps every band non-empty, so a size larger than the space starts a
        // band of its own. For sizes 40, 40, 40 in a space of 100, the bands are [0, 2) and [2,
        // 3).
        if (i > first && used + size > space) {
            bands.emplace_back(first, i);
            first = i;
            used = 0.0;
        }
        used += size;
    }
    // Closes the last band; a count of 0 gives no bands.
    if (count > first)
        bands.emplace_back(first, count);
    return bands;
}

} // namespace

CAuditReport::CAuditReport(const CAuditRowModel& rows, std::string strRecordingEventID,
                           const ReportEventFiles* pFiles)
    : m_rows(rows), m_strRecordingEventID(std::move(strRecordingEventID))
{
    if (pFiles != nullptr)
        m_filesPage.emplace(*pFiles);
}

int CAuditReport::Paginate(const QSize& page, double dpiX, double dpiY)
{
    // At 600 dpi, 600 / 25.4 ≈ 23.62 dots per mm, and divided by 3.79 that is about 6.23 dots per
    // screen pixel across.
    m_dDotsPerPixelX = dpiX / kMmPerInch / kPixelsPerMmX;
    m_dDotsPerPixelY = dpiY / kMmPerInch / kPixelsPerMmY;
    // A margin of 25 mm at 600 dpi is about 590.6 dots.
    m_dMarginX = kMarginMm * dpiX / kMmPerInch;
    m_dMarginY = kMarginMm * dpiY / kMmPerInch;
    // The usable size goes back into screen pixels so it can be compared with pixel row heights
    // and column widths. A page 6600 dots wide gives (6600 − 1181.1) / 6.23 ≈ 869 pixels.
    const double width = (page.width() - 2.0 * m_dMarginX) / m_dDotsPerPixelX;
    const double height = (page.height() - 2.0 * m_dMarginY) / m_dDotsPerPixelY;

    m_shownRows.clear();
    m_shownRows.reserve(static_cast<std::size_t>(m_rows.GetRowCount()));
    for (int row = 0; row < m_rows.GetRowCount(); ++row) {
        if (!m_rows.IsRowHidden(row))
            m_shownRows.push_back(row);
    }
    m_rowBands = CutBands(static_cast<int>(m_shownRows.size()), height, [this](int i) {
        return m_rows.GetRowHeight(m_shownRows[static_cast<std::size_t>(i)]);
    });
    m_columnBands = CutBands(CAuditRowModel::kColumnCount, width, &CAuditRowModel::GetColumnWidth);
    // Without rows there are no column bands either, so the grid page count is 0.
    if (m_rowBands.empty())
        m_columnBands.clear();
    // The files end a report; a report without rows is none (nothing is printed).
    m_nFilePages = m_filesPage && GetGridPageCount() > 0 ? m_filesPage->Paginate(page, dpiX, dpiY) : 0;
    return GetPageCount();
}

QString CAuditReport::FormatTitle(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // The time comes first, then month/day/year, each padded to at least two digits.
    return QString::asprintf("Audit Log Report : %02d:%02d:%02d %02d/%02d/%02d", clock.hour(), clock.minute(),
                             clock.second(), date.month(), date.day(), date.year());
}

QString CAuditReport::FormatRecordingLine(const std::string& strRecordingEventID)
{
    return QStringLiteral("Recording Event ID: ") + IsolatedText(strRecordingEventID);
}

void CAuditReport::PrintReportPage(QPainter& painter, const QRect& page, int nPage) const
{
    // Wraps the painter in the drawing-surface interface so both overloads share one drawing path.
    CPainterSurface surface(painter);
    PrintReportPage(surface, page, nPage);
}

void CAuditReport::PrintReportPage(CDrawingSurface& surface, const QRect& page, int nPage) const
{
    const int columnBands = static_cast<int>(m_columnBands.size());
    // Out-of-range pages draw nothing. A report without rows has no pages at all, so this also
    // keeps the division below from ever seeing zero column bands.
    if (nPage < 1 || nPage > GetPageCount())
        return;
    // The footer goes on every page, files pages included.
    DrawFooter(surface, page, nPage);
    // Files pages are numbered from 1 on their own: after 6 grid pages, page 8 is files page 2.
    if (nPage > GetGridPageCount()) {
        m_filesPage->PrintPage(surface, page, nPage - GetGridPageCount());
        return;
    }
    if (nPage == 1)
        DrawHeader(surface, page);
    // With 3 column bands, page 5 (index 4) is row band 1, column band 1.
    DrawGridPage(surface, (nPage - 1) / columnBands, (nPage - 1) % columnBands);
}

void CAuditReport::DrawHeader(CDrawingSurface& surface, const QRect& page) const
{
    // The title reads the clock each time it is drawn, so it shows the moment of printing.
    const QString title = FormatTitle(QDateTime::currentDateTime());
    // A 40-character title on a page 6000 dots wide starts at 3000 − 25 × 40 = 2000.
    surface.DrawTextAt(page.width() / 2 - kHeaderCharacterShift * static_cast<int>(title.size()), kTitleTop,
                       title, kHeaderFont, Qt::black);
    const QString line = FormatRecordingLine(m_strRecordingEventID);
    // The isolates around the identifier take no room.
    const int shown = static_cast<int>(line.size() - line.count(QChar(0x2068)) - line.count(QChar(0x2069)));
    surface.DrawTextAt(page.width() / 2 - kHeaderCharacterShift * shown, kRecordingLineTop, line, kHeaderFont,
                       Qt::black);
}

void CAuditReport::DrawFooter(CDrawingSurface& surface, const QRect& page, int nPage) const
{
    const QString line = FormatPageLine(nPage, GetPageCount());
    // Centres the line in the bottom margin: half the margin up from the page bottom, less half
    // the font height.
    const int top = page.height() - static_cast<int>(m_dMarginY / 2) - kFooterFont.nHeight / 2;
    surface.DrawTextAt(page.width() / 2 - kFooterCharacterShift * static_cast<int>(line.size()), top, line,
                       kFooterFont, Qt::black);
}

QString CAuditReport::FormatPageLine(int nPage, int nPages)
{
    return QStringLiteral("Page %1 of %2").arg(nPage).arg(nPages);
}

void CAuditReport::DrawGridPage(CDrawingSurface& surface, int rowBand, int columnBand) const
{
    const auto [firstColumn, endColumn] = m_columnBands[static_cast<std::size_t>(columnBand)];
    const auto [firstShown, endShown] = m_rowBands[static_cast<std::size_t>(rowBand)];
    const int bandLeft = AuditColumnLeft(firstColumn);
    // bandLeft is the pixel offset of the band's first column, and bandWidth is the width of its
    // columns together.
    const int bandWidth = AuditColumnLeft(endColumn) - bandLeft;

    // Save and Restore bracket the transform and font, so the surface is left as it was found.
    surface.Save();
    // Translating before scaling keeps the margin in dots, while everything after it is drawn in
    // screen pixels.
    surface.Translate(m_dMarginX, m_dMarginY);
    surface.Scale(m_dDotsPerPixelX, m_dDotsPerPixelY);
    surface.SetFont(AuditGridPrintFont());
    const QColor lineColour = AuditGridLineColour();

    int top = 0;
    for (int i = firstShown; i < endShown; ++i) {
        const int rowIndex = m_shownRows[static_cast<std::size_t>(i)];
        const CAuditRow row = m_rows.GetRow(rowIndex);
        const int height = row.m_nHeight;
        const bool joined = row.m_kind == AuditRowKind::heading || row.m_kind == AuditRowKind::detail;
        if (joined) {
            // The joined cell starts at the first column, wherever this band starts.
            const QRect cell(-bandLeft, top, TotalWidth(), height);
            surface.Save();
            // The joined cell is placed at -bandLeft and clipped to the band, so a later column
            // band shows the continuation of its text instead of letting it spill.
            surface.ClipRect(QRect(0, top, bandWidth, height));
            if (row.m_kind == AuditRowKind::heading)
                DrawHeadingCell(surface, cell.adjusted(0, 0, -1, -1), row.m_strText,
                                m_rows.IsGroupOpen(rowIndex), Qt::black);
            else
                DrawDetailCell(surface, cell.adjusted(0, 0, -1, -1), row.m_strText, Qt::black);
            surface.Restore();
            // The joined cell's right border sits at the band's last pixel column.
            surface.DrawLine(QPointF(bandWidth - 1, top), QPointF(bandWidth - 1, top + height - 1),
                             lineColour);
        } else {
            int left = 0;
            for (int column = firstColumn; column < endColumn; ++column) {
                const int width = CAuditRowModel::GetColumnWidth(column);
                // Rows that are neither joined nor entries get grid lines only, with no content.
                if (row.m_kind == AuditRowKind::entry)
                    DrawEntryCell(surface, QRect(left, top, width - 1, height - 1), row, column, Qt::black);
                // Each cell's right border is its own last pixel, which is why the cell rectangle
                // stops one pixel short.
                surface.DrawLine(QPointF(left + width - 1, top), QPointF(left + width - 1, top + height - 1),
                                 lineColour);
                left += width;
            }
        }
        // Each row's bottom border runs across the whole band.
        surface.DrawLine(QPointF(0, top + height - 1), QPointF(bandWidth - 1, top + height - 1), lineColour);
        top += height;
    }

    // The frame along the left and top edges of the printed cells.
    surface.DrawLine(QPointF(0, 0), QPointF(bandWidth, 0), Qt::black);
    // The left frame runs down to the bottom of the last printed row.
    surface.DrawLine(QPointF(0, 0), QPointF(0, top), Qt::black);
    surface.Restore();
}

ReportPrintResult PrintAuditReport(QPagedPaintDevice& device, const CAuditRowModel& rows,
                                   const std::string& strRecordingEventID, int* pPages,
                                   const ReportEventFiles* pFiles)
{
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    const QRect printable = device.pageLayout().paintRectPixels(dpiX);
    // Only the printable area's size is used; page coordinates start at (0, 0).
    const QRect page(0, 0, printable.width(), printable.height());

    CAuditReport report(rows, strRecordingEventID, pFiles);
    const int pages = report.Paginate(page.size(), dpiX, dpiY);
    // The page count is reported even when it is zero or when drawing fails later.
    if (pPages != nullptr)
        *pPages = pages;
    // With no pages the painter is never begun, so no blank page is made.
    if (pages == 0)
        return ReportPrintResult::noPages;

    QPainter painter;
    if (!painter.begin(&device))
        return ReportPrintResult::cannotStart;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int number = 1; number <= pages; ++number) {
        // A new page is started only between pages; if that fails, the painter is ended and
        // printing stops there.
        if (number > 1 && !device.newPage()) {
            painter.end();
            return ReportPrintResult::pageFailed;
        }
        report.PrintReportPage(painter, page, number);
    }
    // Whether the painter ends cleanly decides between printed and cannotStart.
    return painter.end() ? ReportPrintResult::printed : ReportPrintResult::cannotStart;
}
