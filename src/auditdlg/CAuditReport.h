#pragma once

#include "auditdlg/CEventFilesPage.h"

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CAuditRowModel;
class CDrawingSurface;
class QPagedPaintDevice;
class QPainter;

// The printed audit log report: on page 1 a title with the time of printing
// and the recording event ID, and on every page a part of the grid as the
// dialog shows it (icons, joined heading and detail cells, wrapped details)
// and, in the bottom margin, "Page N of M".
//
// The grid is printed in screen pixels mapped onto paper at 3.79 pixels per
// millimetre across and 3.78 down, inside margins of 25 mm, without column or
// row headings, with a frame along the left and top edges of the printed
// cells. Columns are cut into bands that fit the width between the margins
// and the shown rows into bands that fit the height, never splitting a row or
// a column (a row or column larger than a page gets a page of its own).
// Pages run band by band, all column bands of the first row band first.
// When the event's files are given, their pages ("Files of this recording
// event") end the report; a report without rows stays without pages.
class CAuditReport {
  public:
    static constexpr double kMarginMm = 25.0;
    static constexpr double kPixelsPerMmX = 3.79;
    static constexpr double kPixelsPerMmY = 3.78;

    // Refers to the rows (which must outlive the report); hidden rows are not printed.
    CAuditReport(const CAuditRowModel& rows, std::string strRecordingEventID,
                 const ReportEventFiles* pFiles = nullptr);

    // Lays the grid out for pages of this size in device units (printer
    // dots) at this resolution; returns the page count N, which is 0 when
    // no row is shown.
    int Paginate(const QSize& page, double dpiX, double dpiY);
    int GetPageCount() const { return GetGridPageCount() + m_nFilePages; }
    int GetGridPageCount() const { return static_cast<int>(m_rowBands.size() * m_columnBands.size()); }

    // Draws page nPage (from 1) into the page rectangle (0, 0, W, H) in
    // device units. Page 1 starts with the title, which carries the current
    // local time, and the recording event ID line.
    void PrintReportPage(QPainter& painter, const QRect& page, int nPage) const;
    void PrintReportPage(CDrawingSurface& surface, const QRect& page, int nPage) const;

    static QString FormatTitle(const QDateTime& time);
    static QString FormatRecordingLine(const std::string& strRecordingEventID);
    // The footer of every page: "Page N of M".
    static QString FormatPageLine(int nPage, int nPages);

  private:
    void DrawHeader(CDrawingSurface& surface, const QRect& page) const;
    void DrawFooter(CDrawingSurface& surface, const QRect& page, int nPage) const;
    void DrawGridPage(CDrawingSurface& surface, int rowBand, int columnBand) const;

    const CAuditRowModel& m_rows;
    std::string m_strRecordingEventID;
    std::optional<CEventFilesPage> m_filesPage;
    int m_nFilePages = 0;
    // The shown rows, in order, and the bands cut from them: [first, end)
    // positions in m_shownRows.
    std::vector<int> m_shownRows;
    std::vector<std::pair<int, int>> m_rowBands;
    // Column bands: [first, end) columns.
    std::vector<std::pair<int, int>> m_columnBands;
    double m_dDotsPerPixelX = 1.0;
    double m_dDotsPerPixelY = 1.0;
    double m_dMarginX = 0.0;
    double m_dMarginY = 0.0;
};

enum class ReportPrintResult {
    printed,     // every page drawn
    noPages,     // nothing to print: the painter was never started, no page made
    cannotStart, // the device cannot be painted on (an unwritable file, for one)
    pageFailed,  // a new page could not be started; printing stopped there
};

// Prints the whole report onto a printer or PDF writer at its own resolution,
// in its printable area; *pPages receives N.
ReportPrintResult PrintAuditReport(QPagedPaintDevice& device, const CAuditRowModel& rows,
                                   const std::string& strRecordingEventID, int* pPages = nullptr,
                                   const ReportEventFiles* pFiles = nullptr);
