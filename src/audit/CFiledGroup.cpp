/*
 * Keeps a group's entries as positions into a CEntryStore, so grouping and ordering move only
 * integers. Positions arrive through AddPosition one at a time, through AddSortedPositions in
 * batches, or through Assign all at once. SortPositions puts all of them in entry order, while
 * SortLastPosition places just the newest one. Both compare the entries found at two positions and
 * keep equal entries in filing order. Renumber maps positions after the store has been compacted.
 */
#include "audit/CFiledGroup.h"

#include "audit/AuditEntryOrder.h"
#include "audit/CEntryGroup.h"

#include <algorithm>
#include <utility>

namespace {

// Up to this size, sorting the positions in place is cheaper than making keys.
constexpr std::size_t kSmallGroup = 32;

} // namespace

CFiledGroup::CFiledGroup(std::string key, std::string action, const DateTimeValue& created)
    : m_strKey(std::move(key)), m_strAction(std::move(action)), m_dtTime(created)
{
}

void CFiledGroup::AddPosition(int position, const CAuditEntry& entry, CLocalClock& clock)
{
    // The new position goes on the end unordered; a later SortLastPosition or SortPositions call
    // puts it in place.
    m_arrPositions.push_back(position);
    NoteEntryTime(entry, clock);
}

void CFiledGroup::NoteEntryTime(const CAuditEntry& entry, CLocalClock& clock)
{
    // The group time is whatever CEntryGroup::TimeAfterEntry derives from the current time and the
    // entry.
    m_dtTime = CEntryGroup::TimeAfterEntry(m_dtTime, entry, clock);
}

void CFiledGroup::AddSortedPositions(std::vector<int> positions, const CEntryStore& filed, bool sorted)
{
    // An empty group can take a sorted batch as it stands. In every other case, including an
    // unsorted batch, the positions are appended and the whole group is sorted again.
    if (m_arrPositions.empty() && sorted) {
        m_arrPositions = std::move(positions);
        return;
    }
    m_arrPositions.insert(m_arrPositions.end(), positions.begin(), positions.end());
    SortPositions(filed);
}

void CFiledGroup::SortPositions(const CEntryStore& filed)
{
    // Positions grow in filing order, so listing them in position order
    // makes "keep their order" mean "in the order they were filed".
    if (!std::is_sorted(m_arrPositions.begin(), m_arrPositions.end()))
        std::sort(m_arrPositions.begin(), m_arrPositions.end());
    const auto entryLess = [&filed](int a, int b) { return filed[a] < filed[b]; };
    // A group already in entry order, such as one that only ever received sorted batches, costs a
    // single pass here.
    if (std::is_sorted(m_arrPositions.begin(), m_arrPositions.end(), entryLess))
        return;
    if (m_arrPositions.size() <= kSmallGroup) {
        // An insertion sort, stable as only a strict "less" moves a position.
        for (std::size_t k = 1; k < m_arrPositions.size(); ++k) {
            const int moving = m_arrPositions[k];
            std::size_t slot = k;
            for (; slot > 0 && entryLess(moving, m_arrPositions[slot - 1]); --slot)
                m_arrPositions[slot] = m_arrPositions[slot - 1];
            m_arrPositions[slot] = moving;
        }
        return;
    }

    // The entries are gathered as pointers, and the indexes that StableEntryOrder returns point
    // into this list. They map back to positions through m_arrPositions, which is still in
    // position order.
    std::vector<const CAuditEntry*> entries;
    entries.reserve(m_arrPositions.size());
    for (int position : m_arrPositions)
        entries.push_back(&filed[position]);
    const std::vector<std::uint32_t> order = StableEntryOrder(entries);
    std::vector<int> sorted;
    sorted.reserve(order.size());
    for (std::uint32_t index : order)
        sorted.push_back(m_arrPositions[index]);
    m_arrPositions = std::move(sorted);
}

void CFiledGroup::SortLastPosition(const CEntryStore& filed)
{
    if (m_arrPositions.size() < 2)
        return;
    const auto last = m_arrPositions.end() - 1;
    const auto entryLess = [&filed](int a, int b) { return filed[a] < filed[b]; };
    // When the new entry is not less than its neighbour it is already in place, which is the
    // common case for entries filed in order.
    if (!entryLess(*last, *(last - 1)))
        return;
    // upper_bound finds the first position whose entry is greater than the new one, so the new
    // entry goes after any equal entries. With entries 1, 3, 5 and a new 3, the new position lands
    // between 3 and 5; rotate shifts 5 one place right.
    const auto slot = std::upper_bound(m_arrPositions.begin(), last, *last, entryLess);
    std::rotate(slot, last, m_arrPositions.end());
}

void CFiledGroup::Assign(std::string key, std::string action, const DateTimeValue& time,
                         std::vector<int> positions)
{
    m_strKey = std::move(key);
    m_strAction = std::move(action);
    m_dtTime = time;
    m_arrPositions = std::move(positions);
}

// newPositions must hold an index for every old position in this group.
void CFiledGroup::Renumber(const std::vector<int>& newPositions)
{
    for (int& position : m_arrPositions)
        position = newPositions[static_cast<std::size_t>(position)];
}
