#pragma once

#include "reviewreport/CReviewReport.h"

#include <string>

class QIODevice;
class QPageLayout;
class QPagedPaintDevice;

// The content of a package's printed review: its markers (clock order),
// the marked files hashed now, each against the checksum list's entry where
// the package carries one, and the cover's lines. Reads the marked files
// whole; writes nothing.
ReviewReportContent MakeReviewReportContent(const std::string& strPackageDir, std::vector<Marker> markers,
                                            const std::string& strIdentity, const QString& strReviewer);

// Writes the printed review as a PDF document onto the device, the layout's
// page in dots of the resolution; the pictures are decoded from the package
// by the project's own decoder. False when the device did not take every
// byte; *pPages receives the page count.
bool WriteReviewReportPdf(QIODevice& device, const ReviewReportContent& content,
                          const std::string& strPackageDir, const QPageLayout& layout, int nDotsPerInch,
                          int* pPages = nullptr);

// The same pages onto a printer (or the toolkit's own PDF writer) at its
// own resolution, in its printable area. False when printing could not
// start or a page could not be begun.
bool PrintReviewReport(QPagedPaintDevice& device, const ReviewReportContent& content,
                       const std::string& strPackageDir, int* pPages = nullptr);
