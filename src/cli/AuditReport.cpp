#include "cli/Reports.h"

#include "audit/CAuditLogFile.h"
#include "audit/CAuditRowModel.h"
#include "audit/CDisplayFilterList.h"
#include "cli/JsonText.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

namespace {

// Why a log file cannot be inspected at all, or empty when it can be read.
// A file that can be read but is not a usable log is not a tool error: the
// player shows such a log as not available, and so does the report.
std::string UnreadableReason(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "no such file";
    if (error)
        return error.message();
    if (status.type() != std::filesystem::file_type::regular)
        return "not a regular file";
    if (!std::ifstream(path, std::ios::binary))
        return "cannot be opened for reading";
    return {};
}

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

void WriteJson(const CAuditLog& log, bool loaded, const CAuditRowModel& rows, std::ostream& out)
{
    out << "{\"recordingEventID\":" << JsonQuote(log.GetRecordingEventID())
        << ",\"loaded\":" << (loaded ? "true" : "false") << ",\"shownGroups\":" << log.GetShownGroups()
        << ",\"rows\":[";
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        if (i > 0)
            out << ",";
        WriteJsonRow(rows.GetRow(i), out);
    }
    out << "]}\n";
}

// Texts are quoted so that line breaks and odd bytes inside them stay visible.
void WriteText(const CAuditLog& log, bool loaded, const CAuditRowModel& rows, std::ostream& out)
{
    out << "Recording event ID: " << log.GetRecordingEventID() << "\n"
        << "Loaded: " << (loaded ? "yes" : "no (the audit log is not available)") << "\n"
        << "Shown groups: " << log.GetShownGroups() << "\n"
        << "Rows: " << rows.GetRowCount() << "\n";
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const CAuditRow& row = rows.GetRow(i);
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

int InspectAudit(const std::string& logFile, const std::optional<std::string>& filterLabel, bool printHeights,
                 bool json, std::ostream& out, std::ostream& err)
{
    int filterIndex = 0;
    if (filterLabel) {
        filterIndex = CDisplayFilterList::FindLabel(*filterLabel);
        if (filterIndex < 0) {
            err << "qvvinspect: unknown filter label " << JsonQuote(*filterLabel)
                << " (use one of the Display labels, such as \"Show All\" or \"Export\")\n";
            return kExitInputError;
        }
    }
    if (const std::string reason = UnreadableReason(logFile); !reason.empty()) {
        err << "qvvinspect: " << logFile << ": " << reason << "\n";
        return kExitInputError;
    }

    CAuditLogFile record;
    record.Load(logFile);

    // Shown the way the Audit Log dialog shows it: a copy of the stored log
    // under the chosen filter.
    CAuditLog log = record.m_log;
    CAuditRowModel rows;
    if (record.m_bLoaded) {
        log.SetFilter(CDisplayFilterList::GetActionKey(filterIndex));
        rows.Populate(log, printHeights);
    }

    if (json)
        WriteJson(log, record.m_bLoaded, rows, out);
    else
        WriteText(log, record.m_bLoaded, rows, out);
    return kExitOk;
}
