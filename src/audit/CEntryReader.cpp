#include "audit/CEntryReader.h"

#include "audit/CGroupKeyIndex.h"

#include <pugixml.hpp>

#include <algorithm>
#include <exception>
#include <thread>

namespace {

// Below this many entries a second thread costs more than it saves.
constexpr std::size_t kEntriesForTwoThreads = 8192;

} // namespace

std::size_t CEntryReader::ReadRange(const pugi::xpath_node_set& elements, CSortedArray<CAuditEntry>& entries,
                                    int first, std::vector<std::uint64_t>& eventHashes, std::size_t begin,
                                    std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        try {
            const pugi::xml_node element = elements[i].node();
            CAuditEntry& entry = entries[first + static_cast<int>(i)];
            for (const pugi::xml_attribute& attribute : element.attributes())
                entry.SetValue(attribute.name(), attribute.value());
            entry.SetValue("detail", element.first_child().value());
            eventHashes[i] = CGroupKeyIndex::Hash(entry.GetEvent());
        } catch (const std::exception&) {
            return i;
        }
    }
    return end;
}

std::size_t CEntryReader::Read(const pugi::xpath_node_set& elements, CSortedArray<CAuditEntry>& entries,
                               int first, std::vector<std::uint64_t>& eventHashes)
{
    const std::size_t count = elements.size();
    eventHashes.resize(count);
    if (count < kEntriesForTwoThreads)
        return ReadRange(elements, entries, first, eventHashes, 0, count);

    // The document is only read, and each thread writes its own slots.
    const std::size_t half = count / 2;
    std::size_t secondStop = count;
    std::thread second;
    try {
        second =
            std::thread([&] { secondStop = ReadRange(elements, entries, first, eventHashes, half, count); });
    } catch (const std::exception&) {
        // No second thread to be had: read everything here.
        return ReadRange(elements, entries, first, eventHashes, 0, count);
    }
    const std::size_t firstStop = ReadRange(elements, entries, first, eventHashes, 0, half);
    second.join();
    return firstStop < half ? firstStop : secondStop;
}
