/*
 * Prints a package's disclosure record for the command line and reports disclosure problems line
 * by line. ListDisclosures takes the package's identity hash and finds its record in the user's
 * review folder. It parses that record and, with checking on, has CheckDisclosure look at each
 * entry, passing one SourceHashes to all of them. It then writes the entries newest first through
 * PrintText or PrintJson. No record file means an empty record. A record that is there but cannot
 * be read, or that belongs to another package, ends with an input-error status.
 */
#include "cli/DisclosureReport.h"

#include "cli/Reports.h"
#include "common/JsonText.h"
#include "common/TerminalText.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/DisclosureOutput.h"
#include "review/PackageReviewIdentity.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

namespace {

// One entry as an indented block: a heading with time, kind, maker and program, and the check
// state when checked. Then printer, outputs, frames, times and sources follow; empty frames or
// times lines are left out.
void PrintText(const DisclosureEntry& entry, const DisclosureCheck* pCheck, std::ostream& out)
{
    out << entry.when << "  " << DisclosureKindName(entry.kind) << "  by " << TerminalText(entry.who) << "  ("
        << TerminalText(entry.program) << ")";
    if (pCheck != nullptr)
        out << "  [" << DisclosureStateText(pCheck->state) << "]";
    out << "\n";
    if (pCheck != nullptr && !pCheck->detail.empty())
        out << "  found: " << TerminalText(pCheck->detail) << "\n";
    if (entry.IsPrint())
        out << "  printed on " << TerminalText(entry.printer) << ", " << entry.pages
            << (entry.pages == 1 ? " page\n" : " pages\n");
    for (const DisclosedFile& file : entry.files)
        out << "  output: " << TerminalText(file.path) << "\n"
            << "    sha256 " << TerminalText(file.sha256) << ", " << file.size << " bytes\n";
    if (!entry.frames.empty())
        out << "  " << TerminalText(entry.frames) << "\n";
    if (!entry.times.empty())
        out << "  " << TerminalText(entry.times) << "\n";
    for (const DisclosureSource& source : entry.sources)
        out << "  source: " << TerminalText(source.file) << "\n"
            << "    sha256 " << (source.sha256.empty() ? "not known" : TerminalText(source.sha256)) << ", "
            << TerminalText(source.checksumList) << "\n";
}

// Printer and pages appear only for print entries, state and found only when the entry was
// checked; otherwise every member is always present.
void PrintJson(const DisclosureEntry& entry, const DisclosureCheck* pCheck, std::ostream& out)
{
    out << "{\"kind\":" << JsonQuote(DisclosureKindKey(entry.kind)) << ",\"files\":[";
    for (std::size_t i = 0; i < entry.files.size(); ++i)
        out << (i == 0 ? "" : ",") << "{\"path\":" << JsonQuote(entry.files[i].path)
            << ",\"sha256\":" << JsonQuote(entry.files[i].sha256) << ",\"size\":" << entry.files[i].size
            << "}";
    out << "],\"sources\":[";
    for (std::size_t i = 0; i < entry.sources.size(); ++i)
        out << (i == 0 ? "" : ",") << "{\"file\":" << JsonQuote(entry.sources[i].file)
            << ",\"sha256\":" << JsonQuote(entry.sources[i].sha256)
            << ",\"checksumList\":" << JsonQuote(entry.sources[i].checksumList) << "}";
    out << "],\"frames\":" << JsonQuote(entry.frames) << ",\"times\":" << JsonQuote(entry.times)
        << ",\"who\":" << JsonQuote(entry.who) << ",\"when\":" << JsonQuote(entry.when)
        << ",\"program\":" << JsonQuote(entry.program);
    if (entry.IsPrint())
        out << ",\"printer\":" << JsonQuote(entry.printer) << ",\"pages\":" << entry.pages;
    if (pCheck != nullptr)
        out << ",\"state\":" << JsonQuote(DisclosureStateText(pCheck->state))
            << ",\"found\":" << JsonQuote(pCheck->detail);
    out << "}";
}

} // namespace

int ListDisclosures(const std::string& packageDir, bool bJson, bool bCheck, std::ostream& out,
                    std::ostream& err)
{
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as no package
    // folder.
    if (!std::filesystem::is_directory(packageDir, error)) {
        err << "qvvinspect: " << TerminalText(packageDir) << ": not a package folder\n";
        return kExitInputError;
    }
    const ReviewIdentity identity = PackageReviewIdentity(packageDir);
    // An empty hash means the identity could not be made, and its error says why.
    if (identity.sha256.empty()) {
        err << "qvvinspect: " << TerminalText(packageDir) << ": " << TerminalText(identity.error) << "\n";
        return kExitInputError;
    }
    const std::string strFolder = CReviewStore::ReviewsFolder();
    // Empty when neither XDG_DATA_HOME nor HOME gives a place.
    if (strFolder.empty()) {
        err << "qvvinspect: no review folder: neither XDG_DATA_HOME nor HOME names one\n";
        return kExitInputError;
    }
    // Read as it is: a record that cannot be read is left for the player
    // to keep aside and report.
    DisclosureDocument record;
    const std::string strPath = CDisclosureRecord::PathFor(strFolder, identity.sha256);
    // symlink_status looks at the path itself, so a symbolic link there, even a dangling one,
    // counts as present and goes on to be read.
    if (std::filesystem::exists(std::filesystem::symlink_status(strPath, error))) {
        std::string strText;
        std::string strWhy = ReadDisclosureText(strPath, strText);
        // The package test runs only once the text was read and parsed, so a reason from either
        // step is kept as given.
        if (strWhy.empty() && DisclosuresFromJson(strText, record, strWhy) &&
            record.packageIdentity != identity.sha256)
            strWhy = "it is the record of another package";
        if (!strWhy.empty()) {
            err << "qvvinspect: " << TerminalText(strPath) << " cannot be read: " << TerminalText(strWhy)
                << "\n";
            return kExitInputError;
        }
    }

    std::vector<DisclosureCheck> checks;
    bool bAnyChanged = false;
    if (bCheck) {
        SourceHashes sourceHashes;
        for (const DisclosureEntry& entry : record.entries) {
            checks.push_back(CheckDisclosure(entry, packageDir, sourceHashes));
            // Only changed or gone outputs set the distinct status; other states leave it OK.
            bAnyChanged = bAnyChanged || checks.back().state == DisclosureState::changed ||
                          checks.back().state == DisclosureState::gone;
        }
    }
    if (bJson)
        out << "{\"record\":" << JsonQuote(strPath) << ",\"entries\":[";
    else if (record.entries.empty())
        out << "No output made from this package is recorded (" << TerminalText(strPath) << ").\n";
    // Newest first.
    for (std::size_t n = record.entries.size(); n-- > 0;) {
        const DisclosureCheck* pCheck = bCheck ? &checks[n] : nullptr;
        if (bJson) {
            // The first entry printed, which is the last stored, has no leading comma.
            out << (n + 1 == record.entries.size() ? "\n" : ",\n");
            PrintJson(record.entries[n], pCheck, out);
        } else {
            PrintText(record.entries[n], pCheck, out);
        }
    }
    if (bJson)
        out << "\n]}\n";
    // Checking can set this status in text output as well as in JSON.
    return bAnyChanged ? kExitDisclosureChanged : kExitOk;
}

void ReportDisclosureProblem(const std::string& msg, std::ostream& err)
{
    // Each newline-separated piece gets its own prefixed line: "a\nb\n" gives two lines with no
    // trailing empty one, while "a\n\nb" gives an empty middle line.
    std::size_t nStart = 0;
    while (nStart < msg.size()) {
        // find returns npos on the last piece, and min turns it into the string's end.
        const std::size_t nEnd = std::min(msg.find('\n', nStart), msg.size());
        err << "qvvinspect: " << TerminalText(std::string_view(msg).substr(nStart, nEnd - nStart)) << "\n";
        nStart = nEnd + 1;
    }
}
