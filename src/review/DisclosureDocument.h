#pragma once

#include "review/DisclosureEntry.h"

#include <cstddef>
#include <string>
#include <vector>

// A package's disclosure record as it is kept beside its review: which
// package it belongs to and its entries in the order they were made.
struct DisclosureDocument {
    std::string packageIdentity; // ReviewIdentity::sha256
    std::string packageName;
    std::vector<DisclosureEntry> entries;
};

// The largest record that is read. An entry takes about 270 bytes, so this
// holds well over 100,000 of them, and a foreign file never fills the memory.
inline constexpr std::size_t kMaxDisclosureFileBytes = 64 * 1024 * 1024;

// The JSON text of a record: one entry a line, the package's files each
// written once in a table the entries point into.
std::string DisclosuresToJson(const DisclosureDocument& record);

// Reads a record's JSON text. False with the reason when it is not a record
// this program wrote: not JSON (cut short, for one), another program's
// document, a later form, or an entry that lacks what every entry holds.
bool DisclosuresFromJson(const std::string& text, DisclosureDocument& record, std::string& error);
