#pragma once

#include "audit/CEntryChannel.h"
#include "audit/CEntryStore.h"

namespace pugi {
class xml_node;
}

// Reads the values of a document's entry elements into a log's entries and
// sends them on to be filed, in file order.
class CEntryReader {
  public:
    // Appends an entry read from each "entry" element below the node, in
    // document order (the elements "//entry" selects in a document), to
    // entries, and sends each on the channel with the text of its time,
    // which is left for the filing side to read. Stops at the first element
    // that cannot be read (exhausted memory), or when the channel is
    // stopped. Tells how many entries were sent; every entry from there to
    // the end of entries is incomplete. Does not close the channel.
    struct Outcome {
        int sent = 0;
        // Every entry element was read and sent.
        bool whole = false;
    };
    static Outcome Read(const pugi::xml_node& root, CEntryStore& entries, CEntryChannel& channel);

  private:
    // Reads every value of the element but the last "dateTime", whose text
    // it returns (nullptr when there is none).
    static const char* ReadElement(const pugi::xml_node& element, CAuditEntry& entry);
};
