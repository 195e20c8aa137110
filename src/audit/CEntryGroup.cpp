/*
 * Builds and copies a log's entry groups and keeps each group's sort time up to date as entries
 * join. Copies sort their entries stably, and AddEntry appends without sorting. TimeAfterEntry
 * decides the new time from a supplied clock and can also be used on its own.
 */
#include "audit/CEntryGroup.h"

#include "audit/AuditActionKeys.h"
#include "audit/CLocalClock.h"

#include <utility>

CEntryGroup::CEntryGroup() : m_dtTime(DateTimeValue::GetCurrentTime()) {}

CEntryGroup::CEntryGroup(std::string key, std::string action, const DateTimeValue& time,
                         CSortedArray<CAuditEntry> entries)
    : m_strKey(std::move(key)), m_strAction(std::move(action)), m_dtTime(time),
      m_arrEntries(std::move(entries))
{
}

CEntryGroup::CEntryGroup(const CEntryGroup& other)
    : m_strKey(other.m_strKey), m_strAction(other.m_strAction), m_dtTime(other.m_dtTime),
      m_arrEntries(other.m_arrEntries)
{
    // Sorting on every copy gives a copy its entries in order, whatever order they were added in.
    SortEntries();
}

CEntryGroup& CEntryGroup::operator=(const CEntryGroup& other)
{
    if (this != &other) {
        // Copying first and then moving in leaves this group unchanged if the copy throws.
        CEntryGroup copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CEntryGroup::AddEntry(const CAuditEntry& entry)
{
    CLocalClock clock;
    // The time is worked out first and stored only after Add returns, so an Add that throws leaves
    // m_dtTime unchanged.
    const DateTimeValue time = TimeAfterEntry(m_dtTime, entry.GetAction(), entry.GetDateTime(), clock);
    m_arrEntries.Add(entry);
    m_dtTime = time;
}

void CEntryGroup::SortEntries()
{
    m_arrEntries.SortStable();
}

DateTimeValue CEntryGroup::TimeAfterEntry(const DateTimeValue& groupTime, std::string_view action,
                                          const DateTimeValue& entryTime, CLocalClock& clock)
{
    if (action == kViewAction)
        return clock.Now().AddDays(1);
    if (action == kModificationAction)
        return clock.Now().AddDays(2);
    // A group at 10:00 moves to 09:00 for an entry at 09:00 and stays at 10:00 for one at 11:00.
    if (entryTime < groupTime)
        return entryTime;
    return groupTime;
}
