#pragma once

#include "auditdlg/CAuditReport.h"

#include <string>

class CAuditRowModel;
class QIODevice;
class QPageLayout;

// Writes the report's pages (those PrintAuditReport prints) as a PDF
// document onto the device, the page of the layout in dots of the
// resolution, the drawing starting at the layout's margins. A report
// without rows gives a document without pages (noPages); cannotStart when
// the device did not take every byte. *pPages receives N.
ReportPrintResult PrintAuditReportPdf(QIODevice& device, const CAuditRowModel& rows,
                                      const std::string& strRecordingEventID, const QPageLayout& layout,
                                      int dotsPerInch, int* pPages = nullptr,
                                      const ReportEventFiles* pFiles = nullptr);
