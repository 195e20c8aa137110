#pragma once

#include "audit/CAuditEntry.h"
#include "audit/DateTimeValue.h"
#include "common/CSortedArray.h"

#include <string>
#include <string_view>

class CLocalClock;

// The entries of a log that are shown together under one heading: those of
// one recording event, or all views ("REViewUser"), or all modifications
// ("Modification"). Groups are ordered by m_dtTime: the earliest time among
// an event's entries (or the moment the group was made, if that is earlier),
// one day after the last view was added for the view group and two days
// after the last modification for the modification group.
//
// A copy (construction or assignment) has its entries sorted. Sorting is
// stable: entries that compare equal keep the order in which they were added.
class CEntryGroup {
  public:
    // An empty group made now.
    CEntryGroup();
    CEntryGroup(std::string key, std::string action, const DateTimeValue& time,
                CSortedArray<CAuditEntry> entries = {});

    CEntryGroup(const CEntryGroup& other);
    CEntryGroup& operator=(const CEntryGroup& other);
    // Moves carry the entries over as they are: the sorted array moves its
    // elements around while sorting, and that must stay cheap.
    CEntryGroup(CEntryGroup&&) noexcept = default;
    CEntryGroup& operator=(CEntryGroup&&) noexcept = default;
    ~CEntryGroup() = default;

    // Updates the group's time and appends the entry at the end (not in
    // sorted position).
    void AddEntry(const CAuditEntry& entry);
    // Puts the entries in entry order (stable); nothing to do when they are.
    void SortEntries();

    // A group's time after an entry (its action and time) joins it: the
    // current time plus one day for a view, plus two days for a
    // modification, else the earlier of the two times (when both are valid).
    static DateTimeValue TimeAfterEntry(const DateTimeValue& groupTime, std::string_view action,
                                        const DateTimeValue& entryTime, CLocalClock& clock);

    const std::string& GetKey() const { return m_strKey; }
    const std::string& GetAction() const { return m_strAction; }
    const DateTimeValue& GetTime() const { return m_dtTime; }
    const CSortedArray<CAuditEntry>& GetEntries() const { return m_arrEntries; }

    // By time (DateTimeValue order).
    bool operator<(const CEntryGroup& other) const { return m_dtTime < other.m_dtTime; }
    // Same group key.
    bool operator==(const CEntryGroup& other) const { return m_strKey == other.m_strKey; }

  private:
    std::string m_strKey;
    std::string m_strAction;
    DateTimeValue m_dtTime;
    CSortedArray<CAuditEntry> m_arrEntries;
};
