/*
 * Makes text safe to print on a terminal. Valid UTF-8 other than the C1 controls passes unchanged,
 * and a backslash is doubled. The common C controls become backslash letters. Other C0 controls,
 * DEL and bytes that start no valid sequence become backslash plus three octal digits.
 */
#include "cli/TerminalText.h"

#include "cli/JsonText.h"

#include <cstdio>

namespace {

// A byte is at most 0377, so the backslash, three digits and the terminating NUL fit in the
// buffer. For example, 0x1B becomes "\033".
void AppendOctal(std::string& out, unsigned char byte)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    out += escape;
}

} // namespace

std::string TerminalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A length of 0 marks a byte that starts no valid sequence.
            const std::size_t length = Utf8SequenceLength(text, i);
            // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
            const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            // An invalid lead byte is escaped alone and the scan resumes at the next byte. A C1
            // control is escaped as both of its bytes: 0xC2 0x85 becomes "\302\205".
            if (length == 0 || c1) {
                const std::size_t count = c1 ? 2 : 1;
                for (std::size_t k = 0; k < count; ++k)
                    AppendOctal(out, static_cast<unsigned char>(text[i + k]));
                i += count;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                AppendOctal(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}
