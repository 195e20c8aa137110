#pragma once

#include "audit/DateTimeValue.h"

#include <string>
#include <string_view>

// The text members of an audit entry, in the order the entry holds them.
enum class EntryField { reid, action, type, event, user, userName, user2, user2Name, detail };
inline constexpr int kEntryFieldCount = 9;

// One audit log entry: who did what to a recording event, and when. A plain
// copyable value; strings are compared exactly and ordered byte-wise.
class CAuditEntry {
  public:
    // The text member a value name stores into: "reid", "action", "type",
    // "event", "user", "userName", "user2" and "user2Name" their own, any
    // other name the detail. ("dateTime" is not a text member: SetValue reads it.)
    static EntryField FieldOf(std::string_view name);
    // The text a new entry holds in a member.
    static std::string_view DefaultText(EntryField field);

    // Stores one named value of the entry element: "reid", "action", "type",
    // "event", "dateTime" (read by ParseEntryDateTime, which may throw
    // CEntryTimeError), "user", "userName", "user2", "user2Name". Any other
    // name, "detail" among them, stores the value as the detail text.
    void SetValue(std::string_view name, std::string_view value);
    void SetText(EntryField field, std::string_view value);
    const std::string& GetText(EntryField field) const;
    void SetDateTime(const DateTimeValue& value) { m_dtDateTime = value; }

    // Display name and icon index (0 to 7) of the action key.
    const char* GetActionName() const { return ActionName(m_strAction); }
    int GetActionImage() const { return ActionImage(m_strAction); }
    static const char* ActionName(std::string_view actionKey);
    static int ActionImage(std::string_view actionKey);

    const std::string& GetReid() const { return m_strReid; }
    const std::string& GetAction() const { return m_strAction; }
    const std::string& GetType() const { return m_strType; }
    const std::string& GetEvent() const { return m_strEvent; }
    const DateTimeValue& GetDateTime() const { return m_dtDateTime; }
    const std::string& GetUser() const { return m_strUser; }
    const std::string& GetUserName() const { return m_strUserName; }
    const std::string& GetUser2() const { return m_strUser2; }
    const std::string& GetUser2Name() const { return m_strUser2Name; }
    const std::string& GetDetail() const { return m_strDetail; }

    // By action key, then event, then time.
    bool operator<(const CAuditEntry& other) const;
    // Every member equal; times by DateTimeValue equality.
    bool operator==(const CAuditEntry& other) const;

  private:
    // The member of a field, for a const or a changeable entry.
    template <class Entry> static auto& TextOf(Entry& entry, EntryField field)
    {
        switch (field) {
        case EntryField::reid:
            return entry.m_strReid;
        case EntryField::action:
            return entry.m_strAction;
        case EntryField::type:
            return entry.m_strType;
        case EntryField::event:
            return entry.m_strEvent;
        case EntryField::user:
            return entry.m_strUser;
        case EntryField::userName:
            return entry.m_strUserName;
        case EntryField::user2:
            return entry.m_strUser2;
        case EntryField::user2Name:
            return entry.m_strUser2Name;
        case EntryField::detail:
            break;
        }
        return entry.m_strDetail;
    }

    std::string m_strReid = "Unknown";
    std::string m_strAction = "Unknown";
    std::string m_strType = "Unknown";
    std::string m_strEvent;
    DateTimeValue m_dtDateTime;
    std::string m_strUser = "N/A";
    std::string m_strUserName = "N/A";
    std::string m_strUser2 = "N/A";
    std::string m_strUser2Name = "N/A";
    std::string m_strDetail;
};

inline void CAuditEntry::SetText(EntryField field, std::string_view value)
{
    TextOf(*this, field).assign(value);
}

inline const std::string& CAuditEntry::GetText(EntryField field) const
{
    return TextOf(*this, field);
}
