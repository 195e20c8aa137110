#pragma once

#include "auditdlg/CEventFilesPage.h"
#include "review/DisclosureOutput.h"

#include <string>

// A printed audit report as its package's disclosure record is to hold it:
// made from the event's files its closing pages list (the audit log among
// them). strFile is the PDF file written; for a print on a printer it is
// empty and strPrinter and nPages say where and how much. strProgram is
// "qvvplayer" or "qvvinspect". The package is the one the files were found
// in (files.packageDir); without one the report is recorded nowhere.
DisclosureRequest AuditReportDisclosure(const ReportEventFiles& files, const std::string& strFile,
                                        const std::string& strPrinter, int nPages,
                                        const std::string& strProgram);
