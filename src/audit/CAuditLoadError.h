#pragma once

#include <string>

// Why an audit log was not loaded: what was wrong and, when an entry was at
// fault, which one. Kept with the log, so whoever shows the log can tell the
// reason without reading the file again.
struct CAuditLoadError {
    enum class Kind {
        none,        // the log was loaded (or never tried)
        unreadable,  // no such file, not a regular file, or it cannot be opened
        tooLarge,    // larger than a log is allowed to be
        malformed,   // not well-formed XML
        badEntry,    // an entry whose time cannot be read
        outOfMemory, // memory ran out while reading or filing
    };

    Kind m_kind = Kind::none;
    // The entry at fault: its number in document order (from 1) and the byte
    // offset of its element in the file; 0 and -1 when no entry was at fault.
    int m_nEntry = 0;
    // For a malformed file, the byte offset where the parser stopped.
    long long m_nOffset = -1;
    // What was wrong, for a person: "no such file", "Cannot convert dates
    // prior to Jan 1, 1970", ...
    std::string m_strMessage;

    // One line: the message, with the entry and the offset where known, such
    // as "entry 3 at byte 180: Cannot convert dates prior to Jan 1, 1970".
    std::string Describe() const;
};
