#include "library/AddressList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    char buffer[kLookedAt];
    ssize_t n = 0;
    do
        n = ::read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    std::string_view text(buffer, static_cast<std::size_t>(n));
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
