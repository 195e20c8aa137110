#pragma once

#include <string>
#include <string_view>

// A JSON string literal (with its quotes) for a narrow text. Bytes that are
// not valid UTF-8 (file names may hold any bytes) become U+FFFD, so the
// document always parses.
std::string JsonQuote(std::string_view text);
