/*
 * Runs the audit-log inspection: ShowAuditLog resolves the filter label, loads the log, filters it
 * and lays out its rows into a ShownAuditLog. InspectAudit then prints that result as JSON or as
 * tab-separated text. Only an unknown label or an unreadable file return an input-error status.
 * Any other load failure, or memory running out while filtering or laying out, is kept as a
 * failure text and printed with status OK. With a failure set, the rows are emptied and shown
 * groups print as 0, so both writers give the same shape either way.
 */
#include "cli/Reports.h"

#include "audit/CAuditLogFile.h"
#include "audit/CAuditRowModel.h"
#include "audit/CDisplayFilterList.h"
#include "common/JsonText.h"
#include "common/TerminalText.h"

#include <new>
#include <ostream>
#include <string>

namespace {

// The last return covers a value outside the listed kinds, which the switch alone would fall out
// of.
const char* KindName(AuditRowKind kind)
{
    switch (kind) {
    case AuditRowKind::heading:
        return "heading";
    case AuditRowKind::entry:
        return "entry";
    case AuditRowKind::detail:
        return "detail";
    case AuditRowKind::empty:
        return "empty";
    }
    return "empty";
}

// One JSON object per row; only the members its kind uses follow "kind", so an empty row prints as
// just its kind.
void WriteJsonRow(const CAuditRow& row, std::ostream& out)
{
    out << "{\"kind\":\"" << KindName(row.m_kind) << "\"";
    switch (row.m_kind) {
    case AuditRowKind::heading:
        out << ",\"text\":" << JsonQuote(row.m_strText);
        break;
    case AuditRowKind::entry:
        out << ",\"icon\":" << row.m_nIcon << ",\"action\":" << JsonQuote(row.m_strAction)
            << ",\"time\":" << JsonQuote(row.m_strTime) << ",\"user\":" << JsonQuote(row.m_strUser)
            << ",\"user2\":" << JsonQuote(row.m_strUser2);
        break;
    case AuditRowKind::detail:
        out << ",\"text\":" << JsonQuote(row.m_strText) << ",\"height\":" << row.m_nHeight;
        break;
    case AuditRowKind::empty:
        break;
    }
    out << "}";
}

// Why the log is not shown; empty when it is.
void WriteJson(const CAuditLog& log, const std::string& failure, const CAuditRowModel& rows,
               std::ostream& out)
{
    out << "{\"recordingEventID\":" << JsonQuote(log.GetRecordingEventID())
        << ",\"loaded\":" << (failure.empty() ? "true" : "false");
    if (!failure.empty())
        out << ",\"error\":" << JsonQuote(failure);
    // A log that failed reports 0 shown groups rather than whatever the unloaded log holds.
    out << ",\"shownGroups\":" << (failure.empty() ? log.GetShownGroups() : 0) << ",\"rows\":[";
    // The comma goes before every row but the first, so zero rows still give a valid empty array.
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        if (i > 0)
            out << ",";
        WriteJsonRow(rows.GetRow(i), out);
    }
    out << "]}\n";
}

// Texts are quoted so that line breaks and odd bytes inside them stay visible.
void WriteText(const CAuditLog& log, const std::string& failure, const CAuditRowModel& rows,
               std::ostream& out)
{
    // Identifier and reason pass through TerminalText, while row fields below are JSON-quoted,
    // keeping control characters from acting on the terminal.
    out << "Recording event ID: " << TerminalText(log.GetRecordingEventID()) << "\n"
        << "Loaded: " << (failure.empty() ? "yes" : "no (the audit log is not available)") << "\n";
    if (!failure.empty())
        out << "Reason: " << TerminalText(failure) << "\n";
    out << "Shown groups: " << (failure.empty() ? log.GetShownGroups() : 0) << "\n"
        << "Rows: " << rows.GetRowCount() << "\n";
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const CAuditRow row = rows.GetRow(i);
        // Each row line starts with its index from 0 and its kind, then tab-separated fields in
        // the same order as the JSON members.
        out << i << "\t" << KindName(row.m_kind);
        switch (row.m_kind) {
        case AuditRowKind::heading:
            out << "\t" << JsonQuote(row.m_strText);
            break;
        case AuditRowKind::entry:
            out << "\ticon " << row.m_nIcon << "\t" << JsonQuote(row.m_strAction) << "\t"
                << JsonQuote(row.m_strTime) << "\t" << JsonQuote(row.m_strUser) << "\t"
                << JsonQuote(row.m_strUser2);
            break;
        case AuditRowKind::detail:
            out << "\theight " << row.m_nHeight << "\t" << JsonQuote(row.m_strText);
            break;
        case AuditRowKind::empty:
            break;
        }
        out << "\n";
    }
}

} // namespace

int ShowAuditLog(const std::string& logFile, const std::optional<std::string>& filterLabel, bool printHeights,
                 ShownAuditLog& shown, std::ostream& err)
{
    // With no label given, the filter at index 0 is used.
    int filterIndex = 0;
    if (filterLabel) {
        filterIndex = CDisplayFilterList::FindLabel(*filterLabel);
        // A negative index means no display label matched.
        if (filterIndex < 0) {
            err << "qvvinspect: unknown filter label " << JsonQuote(*filterLabel)
                << " (use one of the Display labels, such as \"Show All\" or \"Export\")\n";
            return kExitInputError;
        }
    }
    shown.record.Load(logFile);
    const CAuditLoadError& loadError = shown.record.m_log.GetLoadError();
    // Only an unreadable file stops the command here; other load errors fall through and are shown
    // as the log's failure.
    if (loadError.m_kind == CAuditLoadError::Kind::unreadable) {
        err << "qvvinspect: " << TerminalText(logFile) << ": " << TerminalText(loadError.Describe()) << "\n";
        return kExitInputError;
    }

    // Memory running out on the way leaves the log not shown, with the
    // reason, like a log that did not load.
    CAuditLog& log = shown.record.m_log;
    shown.failure = shown.record.m_bLoaded ? std::string() : loadError.Describe();
    if (shown.failure.empty()) {
        try {
            // Filtering may run out of memory; that is caught and turned into the failure text
            // rather than ending the program.
            log.SetFilter(CDisplayFilterList::GetActionKey(filterIndex));
        } catch (const std::bad_alloc&) {
            shown.failure = "not enough memory to filter the log";
        }
    }
    // A false from Populate is reported as memory running out; it is only tried when everything
    // before succeeded.
    if (shown.failure.empty() && !shown.rows.Populate(log, printHeights))
        shown.failure = "not enough memory to lay out the rows";
    // Rows laid out before a failure are dropped so that neither writer prints a partial layout.
    if (!shown.failure.empty())
        shown.rows = CAuditRowModel();
    return kExitOk;
}

int InspectAudit(const std::string& logFile, const std::optional<std::string>& filterLabel, bool printHeights,
                 bool json, std::ostream& out, std::ostream& err)
{
    ShownAuditLog shown;
    // A non-OK status already had its message written to err by ShowAuditLog.
    if (const int status = ShowAuditLog(logFile, filterLabel, printHeights, shown, err); status != kExitOk)
        return status;
    if (json)
        WriteJson(shown.record.m_log, shown.failure, shown.rows, out);
    else
        WriteText(shown.record.m_log, shown.failure, shown.rows, out);
    return kExitOk;
}
