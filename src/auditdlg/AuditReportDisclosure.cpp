/*
 * Builds the disclosure request for an audit report from the report's event files and from where
 * the report went.
 */
#include "auditdlg/AuditReportDisclosure.h"

#include "common/ProgramVersion.h"

DisclosureRequest AuditReportDisclosure(const ReportEventFiles& files, const std::string& strFile,
                                        const std::string& strPrinter, int nPages,
                                        const std::string& strProgram)
{
    DisclosureRequest request;
    request.kind = DisclosureKind::auditReport;
    request.packageDir = files.packageDir;
    if (!strFile.empty())
        request.outputs = {strFile};
    for (const FileCheck& file : files.files)
        request.sources.push_back(file.path);
    // A PDF records its file as the output. A print records the printer instead, named "the
    // default printer" when none is given, and the page count.
    if (strFile.empty()) {
        request.printer = strPrinter.empty() ? std::string("the default printer") : strPrinter;
        request.pages = nPages;
    }
    request.program = strProgram + " " + kProgramVersion;
    return request;
}
