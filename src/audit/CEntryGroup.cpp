#include "audit/CEntryGroup.h"

#include "audit/AuditActionKeys.h"
#include "audit/AuditEntryOrder.h"
#include "audit/CLocalClock.h"

#include <utility>
#include <vector>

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
    SortEntries();
}

CEntryGroup& CEntryGroup::operator=(const CEntryGroup& other)
{
    if (this != &other) {
        CEntryGroup copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CEntryGroup::AddEntry(const CAuditEntry& entry)
{
    CLocalClock clock;
    const DateTimeValue time = TimeAfterEntry(m_dtTime, entry, clock);
    m_arrEntries.Add(entry);
    m_dtTime = time;
}

void CEntryGroup::SortEntries()
{
    std::vector<const CAuditEntry*> entries;
    entries.reserve(static_cast<std::size_t>(m_arrEntries.GetSize()));
    for (const CAuditEntry& entry : m_arrEntries)
        entries.push_back(&entry);
    const std::vector<std::uint32_t> order = StableEntryOrder(entries);
    bool inOrder = true;
    for (std::size_t i = 0; i < order.size() && inOrder; ++i)
        inOrder = order[i] == i;
    if (inOrder)
        return;

    CSortedArray<CAuditEntry> sorted;
    sorted.Reserve(m_arrEntries.GetSize());
    for (std::uint32_t position : order)
        sorted.Add(std::move(m_arrEntries[static_cast<int>(position)]));
    m_arrEntries = std::move(sorted);
}

DateTimeValue CEntryGroup::TimeAfterEntry(const DateTimeValue& groupTime, const CAuditEntry& entry,
                                          CLocalClock& clock)
{
    if (entry.GetAction() == kViewAction)
        return clock.Now().AddDays(1);
    if (entry.GetAction() == kModificationAction)
        return clock.Now().AddDays(2);
    if (entry.GetDateTime() < groupTime)
        return entry.GetDateTime();
    return groupTime;
}
