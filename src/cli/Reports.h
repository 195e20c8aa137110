#pragma once

#include "audit/CAuditLogFile.h"
#include "audit/CAuditRowModel.h"

#include "library/VideoLibrary.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Exit statuses of qvvinspect.
constexpr int kExitOk = 0;
constexpr int kExitInputError = 2; // missing or unreadable package or log, unknown filter label
constexpr int kExitUsage = 64;

// Prints the library that the player would list for a package folder, and
// every other file of the package with why the list does not show it. Each
// folder the scan could not read gets a line on `err` and an entry in the
// JSON document's "unreadable" array; the rest is listed all the same.
int InspectLibrary(const std::string& packageDir, bool json, std::ostream& out, std::ostream& err);

// Why a package folder cannot be listed, or empty when it can.
std::string PackageFolderProblem(const std::string& packageDir);

// Writes more members into an event's JSON object (each starting with a comma).
using EventJsonMembers = std::function<void(const ParentFolder& event, std::ostream& out)>;

// The library as the JSON document of InspectLibrary, with the files of the
// package it does not list ("unlisted", the first UnlistedFiles::kMostListed
// of them, and "unlistedCount", all of them).
void PrintLibraryJson(const std::string& packageDir, const VideoLibrary& library,
                      const std::vector<UnreadableFolder>& unreadable, const UnlistedFiles& unlisted,
                      std::ostream& out, const EventJsonMembers& eventMembers = {});

// Prints an audit log's recording event ID, availability, shown groups and grid rows.
int InspectAudit(const std::string& logFile, const std::optional<std::string>& filterLabel, bool printHeights,
                 bool json, std::ostream& out, std::ostream& err);

// An audit log file laid out as grid rows under a Display label, the way the
// Audit Log dialog shows it. `failure` says why the log is not shown (it did
// not load, or memory ran out filtering it or laying it out); the rows are
// then empty.
struct ShownAuditLog {
    CAuditLogFile record;
    CAuditRowModel rows;
    std::string failure;
};

// Loads and lays out `logFile` into `shown`. Returns kExitOk, or
// kExitInputError after a line on `err` for an unknown label or a file that
// cannot be read at all.
int ShowAuditLog(const std::string& logFile, const std::optional<std::string>& filterLabel, bool printHeights,
                 ShownAuditLog& shown, std::ostream& err);
