#include "common/TerminalText.h"

#include "common/JsonText.h"

#include <cstdio>

namespace {

void AppendOctal(std::string& out, unsigned char byte)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    out += escape;
}

// The bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069): shown raw, they turn the text after them around on the
// terminal, so a name could make the tool's own output read differently.
bool IsBidiControl(std::string_view sequence)
{
    if (sequence.size() == 2)
        return sequence == "\xD8\x9C";
    if (sequence.size() != 3 || sequence[0] != '\xE2')
        return false;
    const auto second = static_cast<unsigned char>(sequence[1]);
    const auto third = static_cast<unsigned char>(sequence[2]);
    return (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

} // namespace

std::string TerminalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
            const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            const bool bidi = length != 0 && IsBidiControl(text.substr(i, length));
            if (length == 0 || c1 || bidi) {
                const std::size_t count = length == 0 ? 1 : length;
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
        case '\v':
            out += "\\v";
            break;
        default:
            if (const char letter = ControlEscapeLetter(c); letter != 0) {
                out += '\\';
                out += letter;
            } else if (c < 0x20 || c == 0x7F) {
                AppendOctal(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out;
}
