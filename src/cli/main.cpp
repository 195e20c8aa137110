#include "cli/Reports.h"
#ifdef QVV_HAVE_REPORT_PDF
#include "cli/ReportPdf.h"
#endif

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: qvvinspect [--json] PACKAGE_DIR\n"
           "       qvvinspect --audit FILE.qvva [--filter LABEL] [--print] [--json]\n"
#ifdef QVV_HAVE_REPORT_PDF
           "       qvvinspect --audit FILE.qvva [--filter LABEL] --report OUT.pdf\n"
#endif
        ;
}

int UsageError(std::string_view message)
{
    std::cerr << "qvvinspect: " << message << "\n";
    PrintUsage(std::cerr);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    bool json = false;
    bool print = false;
    std::optional<std::string> auditFile;
    std::optional<std::string> filter;
    std::optional<std::string> report;
    std::vector<std::string> operands;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return kExitOk;
        }
        if (arg == "--json") {
            json = true;
        } else if (arg == "--print") {
            print = true;
        } else if (arg == "--audit" || arg == "--filter" || arg == "--report") {
            if (i + 1 >= argc)
                return UsageError(std::string(arg) + " needs a value");
            (arg == "--audit" ? auditFile : arg == "--filter" ? filter : report) = argv[++i];
        } else if (arg == "--") {
            for (++i; i < argc; ++i)
                operands.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + std::string(arg));
        } else {
            operands.emplace_back(arg);
        }
    }

    if (auditFile) {
        if (!operands.empty())
            return UsageError("--audit takes no package folder");
        if (report) {
#ifdef QVV_HAVE_REPORT_PDF
            if (print || json)
                return UsageError("--report takes neither --print nor --json");
            return WriteAuditReportPdf(*auditFile, filter, *report, std::cout, std::cerr);
#else
            return UsageError("--report is not built into this qvvinspect (it needs Qt)");
#endif
        }
        return InspectAudit(*auditFile, filter, print, json, std::cout, std::cerr);
    }
    if (filter || print || report)
        return UsageError("--filter, --print and --report go with --audit");
    if (operands.size() != 1)
        return UsageError("one package folder is needed");
    return InspectLibrary(operands.front(), json, std::cout, std::cerr);
}
