#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the valid UTF-8 sequence starting at text[i] (1 for ASCII), or 0
// when the bytes there are no valid UTF-8.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// The letter of the C-style escape of a control character that JSON and a
// terminal both write as backslash and a letter ('\b' gives 'b', and so on
// for \f \n \r \t), or 0 for any other byte.
char ControlEscapeLetter(unsigned char c);

// A JSON string literal (with its quotes) for a narrow text. Bytes that are
// not valid UTF-8 (file names may hold any bytes) become U+FFFD, so the
// document always parses.
std::string JsonQuote(std::string_view text);
