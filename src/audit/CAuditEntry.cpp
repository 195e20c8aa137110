/*
 * Maps the value names of an entry element to its text members, gives each member's starting text,
 * looks up action display names and icons in one fixed table, and orders and compares entries.
 * SetValue sends "dateTime" to ParseEntryDateTime and every other name through FieldOf to SetText.
 * ActionName and ActionImage share the linear FindAction lookup and fall back to "Unknown" and
 * icon 0 for keys not in the table.
 */
#include "audit/CAuditEntry.h"

#include "audit/AuditDateTime.h"

#include <array>

namespace {

// Key is the action text stored on an entry, name the text shown for it, and image its icon index.
struct ActionKind {
    std::string_view key;
    const char* name;
    int image;
};

// Only the first eight actions have icons of their own.
constexpr std::array<ActionKind, 27> kActions{{
    {"ImportRE", "Import", 0},
    {"RecoverRE", "Recover", 1},
    {"ExportRE", "Export", 2},
    {"ArchiveRE", "Archive", 3},
    {"DeleteRE", "Deleted", 4},
    {"RestoreRE", "Restore", 5},
    {"REViewUser", "View", 6},
    {"Modification", "Modified", 7},
    {"BulkImport", "Bulk Import", 0},
    {"Created", "Created", 0},
    {"Uploaded", "Uploaded", 0},
    {"Shared", "Shared", 0},
    {"Concatenated", "Concatenated", 0},
    {"Transcoded", "Transcoded", 0},
    {"Edited", "Edited", 0},
    {"Enabled", "Enabled", 0},
    {"Disabled", "Disabled", 0},
    {"Downloaded", "Downloaded", 0},
    {"Forwarded", "Forwarded", 0},
    {"Played", "Played", 0},
    {"Started", "Started", 0},
    {"Unshared", "Unshared", 0},
    {"Logout", "Logout", 0},
    {"Lockout", "Lockout", 0},
    {"PasswordReset", "Password Reset", 0},
    {"CloudUploaded", "Cloud Uploaded", 0},
    {"General", "General", 0},
}};

// A linear scan of the 27 kinds where the first equal key wins; any key not listed, the empty one
// included, gives nullptr.
const ActionKind* FindAction(std::string_view key)
{
    for (const ActionKind& action : kActions)
        if (action.key == key)
            return &action;
    return nullptr;
}

} // namespace

EntryField CAuditEntry::FieldOf(std::string_view name)
{
    // Names are told apart by length first: every entry element carries
    // nine of them, and a log may hold millions of entries.
    switch (name.size()) {
    case 4:
        if (name == "reid")
            return EntryField::reid;
        if (name == "type")
            return EntryField::type;
        if (name == "user")
            return EntryField::user;
        break;
    case 5:
        if (name == "event")
            return EntryField::event;
        if (name == "user2")
            return EntryField::user2;
        break;
    case 6:
        if (name == "action")
            return EntryField::action;
        break;
    case 8:
        if (name == "userName")
            return EntryField::userName;
        break;
    case 9:
        if (name == "user2Name")
            return EntryField::user2Name;
        break;
    default:
        break;
    }
    // Any name not matched above lands here, so "detail", "dateTime" and a near miss such as
    // "users" (length 5, neither "event" nor "user2") all select the detail.
    return EntryField::detail;
}

// These agree with the member initializers of the class, so a fresh entry and these defaults hold
// the same texts.
std::string_view CAuditEntry::DefaultText(EntryField field)
{
    switch (field) {
    case EntryField::reid:
    case EntryField::action:
    case EntryField::type:
        return "Unknown";
    case EntryField::user:
    case EntryField::userName:
    case EntryField::user2:
    case EntryField::user2Name:
        return "N/A";
    case EntryField::event:
    case EntryField::detail:
        break;
    }
    return {};
}

void CAuditEntry::SetValue(std::string_view name, std::string_view value)
{
    // Checked before FieldOf, which would file "dateTime" as the detail; if the parse throws, the
    // stored time is left as it was.
    if (name == "dateTime")
        m_dtDateTime = ParseEntryDateTime(value);
    else
        SetText(FieldOf(name), value);
}

const char* CAuditEntry::ActionName(std::string_view actionKey)
{
    const ActionKind* action = FindAction(actionKey);
    // For example "DeleteRE" gives "Deleted", while any key not in the table gives "Unknown".
    return action ? action->name : "Unknown";
}

int CAuditEntry::ActionImage(std::string_view actionKey)
{
    const ActionKind* action = FindAction(actionKey);
    // Keys not in the table share icon 0 with "ImportRE" and every action after the first eight.
    return action ? action->image : 0;
}

bool CAuditEntry::operator<(const CAuditEntry& other) const
{
    // Each compare runs once and serves both the "not equal" test and the direction.
    if (const int byAction = m_strAction.compare(other.m_strAction); byAction != 0)
        return byAction < 0;
    if (const int byEvent = m_strEvent.compare(other.m_strEvent); byEvent != 0)
        return byEvent < 0;
    return m_dtDateTime < other.m_dtDateTime;
}

bool CAuditEntry::operator==(const CAuditEntry& other) const
{
    // All ten members are compared, so two entries can be unordered by operator< yet unequal when
    // only users, type, reid or detail differ.
    return m_strReid == other.m_strReid && m_strAction == other.m_strAction && m_strType == other.m_strType &&
           m_strEvent == other.m_strEvent && m_dtDateTime == other.m_dtDateTime &&
           m_strUser == other.m_strUser && m_strUserName == other.m_strUserName &&
           m_strUser2 == other.m_strUser2 && m_strUser2Name == other.m_strUser2Name &&
           m_strDetail == other.m_strDetail;
}
