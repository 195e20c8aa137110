#include "audit/CEntryReader.h"

#include "audit/CGroupKeyIndex.h"

#include <pugixml.hpp>

#include <cstring>
#include <exception>

bool CEntryReader::Read(const pugi::xml_node& root, CEntryStore& entries, std::vector<std::uint64_t>& eventHashes)
{
    // One walk over the tree in document order, each entry read as soon as
    // its element is met, while the element is still in the cache. The walk
    // keeps no stack, so nesting of any depth costs nothing extra.
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), "entry") == 0) {
            const int position = entries.AddDefault();
            try {
                ReadElement(node, entries[position]);
                eventHashes.push_back(CGroupKeyIndex::Hash(entries[position].GetEvent()));
            } catch (const std::exception&) {
                entries.Truncate(position);
                return false;
            }
        }
        // Down first, else to the next sibling of the nearest node that has one.
        pugi::xml_node next = node.first_child();
        while (!next && node && node != root) {
            next = node.next_sibling();
            if (!next)
                node = node.parent();
        }
        node = next;
    }
    return true;
}

void CEntryReader::ReadElement(const pugi::xml_node& element, CAuditEntry& entry)
{
    for (const pugi::xml_attribute& attribute : element.attributes())
        entry.SetValue(attribute.name(), attribute.value());
    entry.SetValue("detail", element.first_child().value());
}
