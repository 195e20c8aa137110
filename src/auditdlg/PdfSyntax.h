#pragma once

#include <cstdint>
#include <string>

// The two ways numbers are written into a PDF document.

// A number and a space: three decimals at the most, trailing zeros dropped,
// far below what a printer or a screen shows.
void AppendNumber(std::string& out, double value);
// Four upper-case hexadecimal digits of the low sixteen bits: a glyph number
// or a UTF-16 code unit.
void AppendHex4(std::string& out, std::uint32_t value);
