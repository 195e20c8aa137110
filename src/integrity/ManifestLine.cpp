/*
 * Reads and writes the lines of a SHA-256 checksum list. ParseManifestLine drops a trailing
 * carriage return, skips blank and '#' lines, and notes a leading backslash as the escape marker.
 * It then splits either the tagged form or the "HASH  path" form. TakeHash checks the hash and
 * lowers its case, Unescape undoes escapes only on marked lines, and NormaliseManifestPath keeps
 * the path relative and tidy. FormatManifestLine writes the untagged form back, escaping only when
 * the name needs it, so its output parses to the same hash and path.
 */
#include "integrity/ManifestLine.h"

#include <algorithm>

namespace {

constexpr std::size_t kHexLength = 64;

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool TakeHash(std::string_view text, std::string& hash)
{
    // Exactly 64 hex digits in either case are accepted and stored in lower case, the same form
    // HashFile gives, so hashes can be compared as plain text.
    if (text.size() != kHexLength || !std::all_of(text.begin(), text.end(), IsHex))
        return false;
    hash.assign(text);
    std::transform(hash.begin(), hash.end(), hash.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
    return true;
}

// Undoes the escapes of a line that started with a backslash.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        // A lone backslash at the end of the text is a broken escape.
        if (++i == text.size())
            return false;
        if (text[i] == '\\')
            out.push_back('\\');
        else if (text[i] == 'n')
            out.push_back('\n');
        else if (text[i] == 'r')
            out.push_back('\r');
        else
            return false;
    }
    return true;
}

ParsedManifestLine Bad(const char* reason)
{
    ParsedManifestLine parsed;
    parsed.kind = ManifestLineKind::bad;
    parsed.reason = reason;
    return parsed;
}

} // namespace

std::string NormaliseManifestPath(std::string_view path, const char*& reason)
{
    if (path.empty()) {
        reason = "no file name";
        return {};
    }
    if (path.find('\0') != std::string_view::npos) {
        reason = "a file name with a zero byte";
        return {};
    }
    // Checked before splitting, because the loop drops empty parts and would turn "/etc/x" into
    // "etc/x".
    if (path.front() == '/') {
        reason = "an absolute path";
        return {};
    }
    std::string normalised;
    std::size_t start = 0;
    // The `<=` lets the part after the last slash be handled too: find gives npos there, min turns
    // it into the size, and start then passes the size. For example, "a//./b/" yields the parts
    // "a", "", ".", "b" and "", and becomes "a/b".
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // Any ".." is refused, even one like "a/../b" that would stay inside; nothing is resolved.
        if (part == "..") {
            reason = "a path that climbs out with \"..\"";
            return {};
        }
        if (!part.empty() && part != ".") {
            if (!normalised.empty())
                normalised.push_back('/');
            normalised.append(part);
        }
        start = end + 1;
    }
    // A path made only of separators and "." parts, such as "./", names nothing.
    if (normalised.empty())
        reason = "no file name";
    return normalised;
}

ParsedManifestLine ParseManifestLine(std::string_view line)
{
    // The carriage return is dropped before the escape marker is looked at, so a name ending in
    // one survives only when written as "\r".
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    ParsedManifestLine parsed;
    if (line.empty() || line.front() == '#') {
        parsed.kind = ManifestLineKind::ignored;
        return parsed;
    }
    const bool escaped = line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);

    std::string_view hash;
    std::string_view path;
    if (line.substr(0, 8) == "SHA256 (") {
        // The last ") = " closes the name, so a name that itself holds ") = " still parses.
        // "SHA256 () = HASH" gives an empty name, which normalising refuses.
        const std::size_t close = line.rfind(") = ");
        if (close == std::string_view::npos || close < 8)
            return Bad("not a checksum line");
        path = line.substr(8, close - 8);
        hash = line.substr(close + 4);
    } else {
        // The line needs 64 digits, a space, then a space (text mode) or '*' (binary mode). Both
        // modes read alike.
        if (line.size() < kHexLength + 2 || line[kHexLength] != ' ' ||
            (line[kHexLength + 1] != ' ' && line[kHexLength + 1] != '*'))
            return Bad("not a checksum line");
        hash = line.substr(0, kHexLength);
        path = line.substr(kHexLength + 2);
    }
    if (!TakeHash(hash, parsed.entry.sha256))
        return Bad("not a SHA-256 hash");
    std::string unescaped;
    if (escaped && !Unescape(path, unescaped))
        return Bad("a file name with an unknown escape");
    // NormaliseManifestPath sets the reason only when it fails.
    const char* reason = "";
    parsed.entry.path = NormaliseManifestPath(escaped ? std::string_view(unescaped) : path, reason);
    // A path that normalises successfully is never empty, so empty means refused.
    if (parsed.entry.path.empty())
        return Bad(reason);
    parsed.kind = ManifestLineKind::entry;
    return parsed;
}

std::string FormatManifestLine(std::string_view sha256, std::string_view path)
{
    // A carriage return is escaped too: left as it is at the end of a name,
    // a reader takes it for part of a line ending and drops it.
    const bool escape = path.find_first_of("\\\n\r") != std::string_view::npos;
    std::string line;
    // The four extra bytes are the two spaces, the escape marker and the line break. Escapes can
    // grow the line past this.
    line.reserve(sha256.size() + path.size() + 4);
    // The marker comes before the hash, where ParseManifestLine looks for it. For example, a name
    // "a", line break, "b" is written as a backslash, the hash, two spaces, then a, backslash, n,
    // b.
    if (escape)
        line.push_back('\\');
    line.append(sha256);
    line.append("  ");
    for (const char c : path) {
        if (escape && c == '\\')
            line.append("\\\\");
        else if (escape && c == '\n')
            line.append("\\n");
        else if (escape && c == '\r')
            line.append("\\r");
        else
            line.push_back(c);
    }
    line.push_back('\n');
    return line;
}
