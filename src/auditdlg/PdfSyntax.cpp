/*
 * Formats numbers for PDF content: decimals rounded to thousandths and trimmed, and glyph or
 * code-unit values as four hex digits.
 */
#include "auditdlg/PdfSyntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void AppendNumber(std::string& out, double value)
{
    // Rounding comes first, so 2.0004 becomes 2 and is written as an integer, while 1.25 is
    // written fixed as 1.250 and trimmed to 1.25; -0.0004 rounds to zero and is written as 0.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    char text[32];
    const auto result =
        std::abs(rounded - std::round(rounded)) < 1e-9
            ? std::to_chars(text, text + sizeof text, static_cast<long long>(std::llround(rounded)))
            : std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 3);
    char* end = result.ptr;
    // The guard keeps integers such as 100 from losing their zeros; in the fixed branch the value
    // is at least a thousandth off a whole number, so a non-zero decimal always stops the trim
    // before the point.
    if (std::find(text, end, '.') != end) {
        while (end[-1] == '0')
            --end;
    }
    out.append(text, static_cast<std::size_t>(end - text));
    out += ' ';
}

void AppendHex4(std::string& out, std::uint32_t value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Bits 15 to 0, four at a time and most significant first; higher bits are dropped, so 0x1F41A
    // gives F41A.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}
