#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// Exit status of qvvinspect --report when the PDF cannot be written.
constexpr int kExitOutputError = 1;

// Writes the printed audit log report of a log file (landscape, 600 dots per
// inch, the same pages as the dialog's Print button, under the filter label
// when one is given) to a PDF file, replacing it only once the whole report
// is written. No window is opened. A log that cannot be read completely gets
// no report (the dialog is never opened for it): status 0 with a note.
//
// The report ends with the pages "Files of this recording event": the
// files of the log's event, hashed now, found in `packageDir` or, without
// it, in the folder one or two above the log that holds a package marker or
// a checksum list.
//
// A report of an event of a package is entered in that package's disclosure
// record unless bRecord is false (an output that is not disclosed).
int WriteAuditReportPdf(const std::string& logFile, const std::optional<std::string>& filterLabel,
                        const std::string& outFile, std::ostream& out, std::ostream& err,
                        const std::optional<std::string>& packageDir = std::nullopt, bool bRecord = true);
