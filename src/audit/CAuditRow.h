#pragma once

#include <string>

// What a row of the audit grid shows.
enum class AuditRowKind {
    heading, // one joined cell: the group's heading text; opens and closes the rows below it
    entry,   // five cells: icon, action name, time, user name, second user name
    detail,  // one joined, word-wrapped cell: the entry's detail text
    empty,   // nothing: the grid has more rows than the shown entries fill
};

// One row of the audit grid, as the dialog's grid and the printed report draw it.
struct CAuditRow {
    AuditRowKind m_kind = AuditRowKind::empty;
    // Heading text or detail text.
    std::string m_strText;
    // Entry cells.
    int m_nIcon = 0;
    std::string m_strAction;
    std::string m_strTime;
    std::string m_strUser;
    std::string m_strUser2;
    // Pixels (screen pixels; the printed report maps them onto paper).
    int m_nHeight = 20;
};
