#include "audit/AuditEntryOrder.h"

#include "audit/CGroupKeyIndex.h"

#include <algorithm>
#include <string_view>

namespace {

// The byte-wise rank of one string member of every entry: equal strings get
// equal ranks, and rank order is string order. A group mostly holds a few
// actions and one event, or one action and many events.
template <class Member>
std::vector<std::uint32_t> RankStrings(const std::vector<const CAuditEntry*>& entries, Member member)
{
    std::vector<std::uint32_t> ids(entries.size(), 0);
    std::vector<std::string_view> distinct;
    CGroupKeyIndex lookup;
    constexpr std::size_t kLinearLimit = 16;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view text = (entries[i]->*member)();
        int id = -1;
        std::uint64_t hash = 0;
        if (distinct.size() <= kLinearLimit) {
            const auto found = std::find(distinct.begin(), distinct.end(), text);
            if (found != distinct.end())
                id = static_cast<int>(found - distinct.begin());
        } else {
            hash = CGroupKeyIndex::Hash(text);
            id = lookup.Find(hash, [&](int k) { return distinct[static_cast<std::size_t>(k)] == text; });
        }
        if (id < 0) {
            id = static_cast<int>(distinct.size());
            distinct.push_back(text);
            if (distinct.size() == kLinearLimit + 1) {
                for (std::size_t k = 0; k < distinct.size(); ++k)
                    lookup.Insert(CGroupKeyIndex::Hash(distinct[k]), static_cast<int>(k));
            } else if (distinct.size() > kLinearLimit + 1) {
                lookup.Insert(hash, id);
            }
        }
        ids[i] = static_cast<std::uint32_t>(id);
    }
    if (distinct.size() == 1)
        return ids;

    std::vector<std::uint32_t> byText(distinct.size());
    for (std::uint32_t id = 0; id < byText.size(); ++id)
        byText[id] = id;
    std::sort(byText.begin(), byText.end(),
              [&distinct](std::uint32_t a, std::uint32_t b) { return distinct[a] < distinct[b]; });
    std::vector<std::uint32_t> rankOfId(distinct.size());
    for (std::uint32_t rank = 0; rank < byText.size(); ++rank)
        rankOfId[byText[rank]] = rank;
    for (std::uint32_t& id : ids)
        id = rankOfId[id];
    return ids;
}

// The entry order reduced to numbers, with the position as the last key so
// that equal entries keep their order.
struct SortKey {
    std::uint32_t action;
    std::uint32_t event;
    long long seconds;
    std::uint32_t position;

    bool operator<(const SortKey& other) const
    {
        if (action != other.action)
            return action < other.action;
        if (event != other.event)
            return event < other.event;
        if (seconds != other.seconds)
            return seconds < other.seconds;
        return position < other.position;
    }
};

// Up to this size, comparing entries directly is cheaper than making keys.
constexpr std::size_t kSmallGroup = 32;

} // namespace

std::vector<std::uint32_t> StableEntryOrder(const std::vector<const CAuditEntry*>& entries)
{
    std::vector<std::uint32_t> order(entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto less = [&entries](std::uint32_t a, std::uint32_t b) { return *entries[a] < *entries[b]; };
    if (std::is_sorted(order.begin(), order.end(), less))
        return order;
    if (entries.size() <= kSmallGroup) {
        // Few entries: an insertion sort, stable as only a strict "less" moves one.
        for (std::size_t k = 1; k < order.size(); ++k) {
            const std::uint32_t moving = order[k];
            std::size_t slot = k;
            for (; slot > 0 && less(moving, order[slot - 1]); --slot)
                order[slot] = order[slot - 1];
            order[slot] = moving;
        }
        return order;
    }

    const bool allTimesValid = std::all_of(entries.begin(), entries.end(), [](const CAuditEntry* entry) {
        return entry->GetDateTime().IsValid();
    });
    if (!allTimesValid) {
        // Times that are not valid are unordered; the plain entry order decides.
        std::stable_sort(order.begin(), order.end(), less);
        return order;
    }

    const std::vector<std::uint32_t> actions = RankStrings(entries, &CAuditEntry::GetAction);
    const std::vector<std::uint32_t> events = RankStrings(entries, &CAuditEntry::GetEvent);
    std::vector<SortKey> keys(entries.size());
    for (std::uint32_t i = 0; i < keys.size(); ++i)
        keys[i] = {actions[i], events[i], entries[i]->GetDateTime().GetTotalSeconds(), i};
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].position;
    return order;
}
