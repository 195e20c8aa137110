#pragma once

#include <QString>

#include <string>

// The name proposed for a PDF of a recording event's audit report:
// "<recording event ID>-audit-report.pdf", or "audit-report.pdf" when the
// log names no event. The ID comes from the package, so it is made a plain
// file name first: separators, control characters and the characters other
// file systems refuse become '_', leading dots and spaces and trailing ones
// go, and at most 100 characters of it are kept.
QString AuditReportFileName(const std::string& strRecordingEventId);
