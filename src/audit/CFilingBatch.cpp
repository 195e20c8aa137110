/*
 * Collects the entries of one filing run and hands them to their groups at the end. Note records
 * each entry's group and position, the ids of its action and event, and its time. CStringIds turns
 * strings into dense ids, which HandOver replaces by byte-wise ranks so that comparing numbers
 * gives text order. HandOver counts entries per group, lays out each group's sort keys side by
 * side, sorts those whose times are all valid, and passes the positions to
 * CFiledGroup::AddSortedPositions. Every noted group index must be below groups.GetSize().
 */
#include "audit/CFilingBatch.h"

#include <algorithm>
#include <tuple>

std::uint32_t CFilingBatch::CStringIds::Id(std::string_view text)
{
    // Most logs hold a handful of actions: the last text seen comes first.
    if (!m_arrTexts.empty() && m_arrTexts.back() == text)
        return static_cast<std::uint32_t>(m_arrTexts.size() - 1);
    return Id(text, CGroupKeyIndex::Hash(text));
}

std::uint32_t CFilingBatch::CStringIds::Id(std::string_view text, std::uint64_t hash)
{
    // A hash match is confirmed by comparing the stored string, so colliding hashes still get
    // separate ids.
    const int found =
        m_index.Find(hash, [&](int id) { return m_arrTexts[static_cast<std::size_t>(id)] == text; });
    if (found >= 0)
        return static_cast<std::uint32_t>(found);
    m_arrTexts.emplace_back(text);
    const int id = static_cast<int>(m_arrTexts.size() - 1);
    // If the index cannot take the new id, the string is removed again and the next new string
    // reuses that id.
    try {
        m_index.Insert(hash, id);
    } catch (...) {
        m_arrTexts.pop_back();
        throw;
    }
    return static_cast<std::uint32_t>(id);
}

std::vector<std::uint32_t> CFilingBatch::CStringIds::Ranks() const
{
    // Sorts ids by their strings, then inverts that order, so ranks[id] is the place of that id's
    // string in byte order. The strings are distinct, so the sort has no ties.
    std::vector<std::uint32_t> byText(m_arrTexts.size());
    for (std::uint32_t id = 0; id < byText.size(); ++id)
        byText[id] = id;
    std::sort(byText.begin(), byText.end(),
              [this](std::uint32_t a, std::uint32_t b) { return m_arrTexts[a] < m_arrTexts[b]; });
    std::vector<std::uint32_t> ranks(m_arrTexts.size());
    for (std::uint32_t rank = 0; rank < byText.size(); ++rank)
        ranks[byText[rank]] = rank;
    return ranks;
}

int& CFilingBatch::GroupOfEvent(std::uint32_t event)
{
    if (event >= m_eventGroups.size())
        m_eventGroups.resize(static_cast<std::size_t>(event) + 1, -1);
    return m_eventGroups[event];
}

void CFilingBatch::Note(int position, int group, const CAuditEntry& entry, std::uint32_t event)
{
    const DateTimeValue& time = entry.GetDateTime();
    // The action is turned into an id here; the event id comes from the caller, who already has it
    // from EventId.
    m_arrFiled.push_back(
        {group, position, m_actions.Id(entry.GetAction()), event, time.GetTotalSeconds(), time.IsValid()});
}

void CFilingBatch::HandOver(CSortedArray<CFiledGroup>& groups, const CEntryStore& filed) const
{
    const std::vector<std::uint32_t> actionRanks = m_actions.Ranks();
    const std::vector<std::uint32_t> eventRanks = m_events.Ranks();

    // Group by group, each in filing order (a counting sort, so stable).
    const std::size_t groupCount = static_cast<std::size_t>(groups.GetSize());
    // Each group's count is stored one slot to the right, and the running sum then turns start[g]
    // into the group's first slot. Groups 2, 0, 2 over three groups give counts [0, 1, 0, 2], then
    // [0, 1, 1, 3]: group 0 spans [0, 1), group 1 is empty, and group 2 spans [1, 3).
    std::vector<std::size_t> start(groupCount + 1, 0);
    std::vector<bool> allTimesValid(groupCount, true);
    for (const Filed& entry : m_arrFiled) {
        ++start[static_cast<std::size_t>(entry.group) + 1];
        if (!entry.timeValid)
            allTimesValid[static_cast<std::size_t>(entry.group)] = false;
    }
    for (std::size_t g = 0; g < groupCount; ++g)
        start[g + 1] += start[g];
    // Each entry's sort key, gathered group by group so that every group's
    // keys lie side by side and sort without chasing pointers.
    struct SortKey {
        std::uint32_t action;
        std::uint32_t event;
        long long seconds;
        int position;
        bool operator<(const SortKey& other) const
        {
            // Position is the last tie-breaker, and positions grow in filing order, so equal
            // entries keep their filing order even though std::sort is not stable.
            return std::tie(action, event, seconds, position) <
                   std::tie(other.action, other.event, other.seconds, other.position);
        }
    };
    std::vector<SortKey> byGroup(m_arrFiled.size());
    {
        // One write cursor per group. Walking m_arrFiled in filing order leaves each group's keys
        // in filing order as well.
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (const Filed& entry : m_arrFiled)
            byGroup[next[static_cast<std::size_t>(entry.group)]++] = {
                actionRanks[entry.action], eventRanks[entry.event], entry.seconds, entry.position};
    }

    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto first = byGroup.begin() + static_cast<std::ptrdiff_t>(start[g]);
        const auto last = byGroup.begin() + static_cast<std::ptrdiff_t>(start[g + 1]);
        if (first == last)
            continue;
        // Times that are not valid are unordered: the group then sorts by
        // the entry order itself.
        if (allTimesValid[g])
            std::sort(first, last);
        std::vector<int> positions;
        positions.reserve(static_cast<std::size_t>(last - first));
        for (auto it = first; it != last; ++it)
            positions.push_back(it->position);
        groups[static_cast<int>(g)].AddSortedPositions(std::move(positions), filed, allTimesValid[g]);
    }
}
