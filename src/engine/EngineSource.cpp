/*
 * Tells a location from a file path: a letter, then any letters, digits, '+', '-' or '.', then
 * "://".
 */
#include "engine/EngineSource.h"

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool HasUrlScheme(std::string_view strSource)
{
    // scheme = letter *( letter / digit / "+" / "-" / "." )
    if (strSource.empty() || !IsAsciiLetter(strSource.front()))
        return false;
    std::size_t nEnd = 1;
    while (nEnd < strSource.size()) {
        const char c = strSource[nEnd];
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            break;
        ++nEnd;
    }
    return strSource.substr(nEnd).starts_with("://");
}
