#pragma once

#include "review/DisclosureOutput.h"

#include <functional>
#include <string>

// The window's outputs are entered in their records on a thread of their
// own, one at a time in the order they were kept: reading an output back
// and hashing its sources must not hold up the window.

// Queues the entry of an output just kept.
void QueueDisclosure(DisclosureRequest request);

// Told after each output queued: empty when it was entered, else what went
// wrong (or what was found in the record's place and kept aside). Called on
// the queue's thread, so the window posts it to itself. Set once by the
// application.
void SetDisclosureProblemSink(std::function<void(const std::string&)> sink);

// Waits until every queued output has been entered (tests, the end of a run).
void WaitForDisclosures();
