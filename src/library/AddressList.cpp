/*
 * Tells a text list of addresses from a recording by at most the first 512 bytes. One byte order
 * mark and any leading blank space are skipped. A first character of '#', '<' or '[', or a scheme
 * followed by "://", marks a list. A start that is unreadable, empty or only blank space is no
 * list.
 */
#include "library/AddressList.h"

#include "common/SmallFile.h"

#include <cctype>
#include <cstddef>
#include <string_view>

namespace {

// As much of the start as tells text from a recording.
constexpr std::size_t kLookedAt = 512;

bool StartsWithAddress(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) != 0 || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
        ++i;
    return i >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
           text.substr(i).starts_with("://");
}

} // namespace

bool HoldsAddressList(const std::string& path)
{
    const SmallFile start = ReadFileStart(path, kLookedAt);
    if (!start.IsRead() || start.strContent.empty())
        return false;
    std::string_view text(start.strContent);
    // A byte order mark and blank space go before the text.
    for (const std::string_view mark :
         {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF")})
        if (text.starts_with(mark)) {
            text.remove_prefix(mark.size());
            break;
        }
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    return text.front() == '#' || text.front() == '<' || text.front() == '[' || StartsWithAddress(text);
}
