#pragma once

#include "review/Marker.h"

#include <cstddef>
#include <string>
#include <vector>

// A package's review as it is kept and shared: which package it belongs to
// and its markers. The stored file and an exported JSON file are the same
// text.
struct ReviewDocument {
    std::string packageIdentity; // ReviewIdentity::sha256
    std::string identitySource;
    std::string packageName; // the package folder's name, for a reader
    std::vector<Marker> markers;
};

// The largest review file that is read: far beyond thousands of markers with
// long notes, small enough that a foreign file never fills the memory.
inline constexpr std::size_t kMaxReviewFileBytes = 16 * 1024 * 1024;

// Reads a review file whole: a regular file of at most kMaxReviewFileBytes,
// never waiting on a FIFO, and through a link only with bFollowLink (a file
// the user names to import; the kept review is the program's own, never a
// link). Empty on success, else why not.
std::string ReadReviewText(const std::string& strPath, std::string& strContent, bool bFollowLink = false);

// The JSON text of a review (UTF-8, indented, ending with a new line).
std::string ReviewToJson(const ReviewDocument& review);

// Reads a review's JSON text. False with the reason when the text is not a
// review this program wrote: not JSON, another program's document, a later
// version of the form, or a marker that lacks what every marker holds.
bool ReviewFromJson(const std::string& text, ReviewDocument& review, std::string& error);

// The markers as CSV for a spreadsheet (RFC 4180, a header line, one line per
// marker). A cell that a spreadsheet would take for a formula (it begins
// with = + - @, a tab or a carriage return) is written with a leading
// apostrophe, so a title or a file name is never run as one.
std::string MarkersToCsv(const std::vector<Marker>& markers);
