/*
 * Reads an ASX playlist itself and turns each entry into a path inside the package or a refusal
 * text. Read places the playlist file in the package and reads it through ReadSmallFile, bounded
 * to kMaxFileBytes and not through a final link. It parses the file with pugixml and walks the
 * elements without recursion. Each ENTRY's REF addresses go through PlaceReference, which sorts
 * out schemes and network names, bounds local paths with PlaceInPackage, and accepts only a
 * regular file that is not a playlist. Each Read replaces m_entries and m_error; PlayablePaths and
 * RefusalTexts are derived from m_entries afterwards.
 */
#include "library/CAsxPlaylist.h"

#include "common/SmallFile.h"
#include "library/PackagePlace.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <pugixml.hpp>

namespace {

const char* const kNetwork = "names a network address, not opened";
const char* const kDevice = "names a device or another source, not opened";
const char* const kOutside = "names a file outside the package, not opened";
const char* const kMissing = "names a file the package does not hold";
const char* const kPlaylist = "names another playlist, not followed";
const char* const kNotFile = "names no regular file, not opened";
const char* const kEmpty = "names nothing";

bool NameIs(const pugi::xml_node& node, const char* name)
{
    // Element names match whatever their case: "ASX", "Entry" and "ref" all count.
    return node.type() == pugi::node_element && ::strcasecmp(node.name(), name) == 0;
}

// The value of an attribute whatever the case of its name ("HREF", "href").
std::string AttributeOf(const pugi::xml_node& node, const char* name)
{
    // The first attribute whose name matches wins. With none, the empty text leads PlaceReference
    // to refuse the entry as naming nothing.
    for (const pugi::xml_attribute& attribute : node.attributes())
        if (::strcasecmp(attribute.name(), name) == 0)
            return attribute.value();
    return {};
}

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
        text.remove_suffix(1);
    return std::string(text);
}

// The scheme of an address ("http" of "http://..."), lower case; empty for a
// path. One letter before the colon is a drive of the system the package came
// from, not a scheme.
std::string SchemeOf(const std::string& reference)
{
    const std::size_t colon = reference.find(':');
    if (colon == std::string::npos || colon < 2 ||
        std::isalpha(static_cast<unsigned char>(reference[0])) == 0)
        return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(reference[i]);
        if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

bool IsNetworkScheme(const std::string& scheme)
{
    // A scheme not listed here, such as "dvd", is refused as a device or other source rather than
    // as a network address.
    static constexpr std::array<std::string_view, 24> kSchemes{
        "http", "https", "ftp",   "ftps", "sftp", "smb", "cifs", "nfs",  "mms", "mmsh", "mmst", "mmsu",
        "rtsp", "rtmp",  "rtmps", "rtp",  "udp",  "tcp", "srt",  "rist", "sap", "hls",  "dav",  "webdav"};
    return std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end();
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%20" and the like decoded; false for a broken escape or a NUL byte.
bool PercentDecoded(std::string_view text, std::string& decoded)
{
    decoded.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Two characters must follow the '%': "%2" at the end is broken.
        if (i + 2 >= text.size())
            return false;
        const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        // "%00" is refused because a zero byte would cut the path short at the system call. "%2F"
        // decodes to a real '/', so encoded separators are placed like typed ones.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool HasPlaylistName(const std::string& path)
{
    // Judged by the extension alone, in any case (".ASX" counts), never by the content.
    const std::string extension = std::filesystem::path(path).extension().string();
    return ::strcasecmp(extension.c_str(), ".asx") == 0;
}

// Reads the whole of a small regular file, not through a link at its end.
bool ReadPlaylistFile(const std::string& path, std::string& content, std::string& error)
{
    SmallFile file = ReadSmallFile(path, CAsxPlaylist::kMaxFileBytes, O_NOFOLLOW);
    switch (file.outcome) {
    case SmallFile::Outcome::read:
        content = std::move(file.strContent);
        return true;
    case SmallFile::Outcome::notRegular:
        error = "not a regular file";
        return false;
    case SmallFile::Outcome::tooLarge:
        error = "larger than a playlist can be";
        return false;
    case SmallFile::Outcome::notOpened:
    case SmallFile::Outcome::notRead:
        break;
    }
    // Files that could not be opened or read are described by their errno text.
    error = std::strerror(file.nError);
    return false;
}

} // namespace

bool CAsxPlaylist::IsPlaylist(const std::string& path)
{
    return HasPlaylistName(path);
}

CAsxPlaylist::Entry CAsxPlaylist::PlaceReference(const std::string& reference, const std::string& folder,
                                                 const std::string& packageDir)
{
    Entry entry;
    entry.reference = reference;
    // The refusal keeps the reference as written, while the trimmed text is what gets placed.
    const std::string address = Trimmed(reference);
    std::string path;
    if (address.empty()) {
        entry.refusal = kEmpty;
        return entry;
    }
    // "\\server\share" and "//server/share" name a computer on the network.
    if (address.starts_with("\\\\") || address.starts_with("//")) {
        entry.refusal = kNetwork;
        return entry;
    }
    const std::string scheme = SchemeOf(address);
    if (scheme == "file") {
        // file://host/path: only this computer's files are files.
        std::string_view rest = std::string_view(address).substr(5);
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            const std::size_t slash = rest.find('/');
            const std::string_view host = rest.substr(0, slash);
            if (!host.empty() && ::strncasecmp(host.data(), "localhost", host.size()) != 0) {
                entry.refusal = kNetwork;
                return entry;
            }
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        }
        // A broken escape or an empty result names nothing.
        if (!PercentDecoded(rest, path) || path.empty()) {
            entry.refusal = kEmpty;
            return entry;
        }
    } else if (!scheme.empty()) {
        entry.refusal = IsNetworkScheme(scheme) ? kNetwork : kDevice;
        return entry;
    } else {
        // The package was written where "\" separates folders.
        path = address;
        std::replace(path.begin(), path.end(), '\\', '/');
        // A relative path is joined to the playlist's folder. The path has at least one character
        // because the address is not empty.
        if (path.front() != '/')
            path = folder + "/" + path;
    }

    // Without a package, the folder is the bound, so a lone playlist reaches only files under its
    // own folder.
    const PlacedFile placed = PlaceInPackage(packageDir.empty() ? folder : packageDir, path);
    switch (placed.place) {
    case PackagePlace::outside:
        entry.refusal = kOutside;
        return entry;
    case PackagePlace::missing:
        entry.refusal = kMissing;
        return entry;
    case PackagePlace::unreadable:
        entry.refusal = std::string("cannot be reached: ") + std::strerror(placed.error);
        return entry;
    case PackagePlace::inside:
        break;
    }
    // `st` starts zeroed, so a failed stat matches neither the device test nor the regular-file
    // test and is refused as naming no regular file.
    struct stat st {};
    if (::stat(placed.resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        entry.refusal = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? kDevice : kNotFile;
        return entry;
    }
    // The resolved name is tested, so a link called x.mp4 that leads to an .asx file is still
    // refused.
    if (HasPlaylistName(placed.resolved)) {
        entry.refusal = kPlaylist;
        return entry;
    }
    entry.path = placed.resolved;
    return entry;
}

bool CAsxPlaylist::Read(const std::string& path, const std::string& packageDir)
{
    m_error.clear();
    m_entries.clear();
    // Named from the working folder or not, the bound is a folder.
    std::error_code ignored;
    // The absolute form gives a bare name such as "list.asx" a real parent folder.
    const std::string folder = std::filesystem::absolute(path, ignored).parent_path().string();
    // The playlist itself is a file of the package like any other.
    const PlacedFile placed = PlaceInPackage(packageDir.empty() ? folder : packageDir, path);
    // The playlist gets the same package bound as its entries before any of it is read.
    if (placed.place != PackagePlace::inside) {
        m_error = placed.place == PackagePlace::outside   ? kLeadsOutOfPackageText
                  : placed.place == PackagePlace::missing ? "missing"
                                                          : std::strerror(placed.error);
        return false;
    }
    std::string content;
    if (!ReadPlaylistFile(placed.resolved, content, m_error))
        return false;
    pugi::xml_document document;
    // Plain XML only: no entity of the document's own is expanded.
    const pugi::xml_parse_result parsed =
        document.load_buffer(content.data(), content.size(), pugi::parse_default & ~pugi::parse_doctype);
    if (!parsed) {
        m_error = std::string("not a playlist that can be read: ") + parsed.description();
        return false;
    }
    const pugi::xml_node root = document.document_element();
    if (!NameIs(root, "asx")) {
        m_error = "not a playlist that can be read: no ASX element";
        return false;
    }
    // Entries in the document's order, those inside repeats too, walked
    // without recursion however deep the elements go.
    const std::string entriesFolder =
        std::filesystem::absolute(placed.resolved, ignored).parent_path().string();
    pugi::xml_node node = root.first_child();
    // ENTRYREF items count towards kMaxEntries too. The walk stops when it climbs back to the
    // root.
    while (node && node != root && m_entries.size() < kMaxEntries) {
        if (NameIs(node, "entryref")) {
            Entry entry;
            entry.reference = AttributeOf(node, "href");
            // Another playlist is never followed; its href is kept only for the refusal text.
            entry.refusal = kPlaylist;
            m_entries.push_back(std::move(entry));
        } else if (NameIs(node, "entry")) {
            Entry chosen;
            bool any = false;
            for (const pugi::xml_node& ref : node.children()) {
                if (!NameIs(ref, "ref"))
                    continue;
                Entry entry = PlaceReference(AttributeOf(ref, "href"), entriesFolder, packageDir);
                if (!any || (chosen.path.empty() && !entry.path.empty()))
                    chosen = std::move(entry);
                any = true;
                if (!chosen.path.empty())
                    break;
            }
            // An ENTRY without any REF adds nothing, so the entry numbers in RefusalTexts count
            // only entries that were kept.
            if (any)
                m_entries.push_back(std::move(chosen));
        }
        // Into repeats (and any other element), but never into an entry.
        if (node.first_child() && !NameIs(node, "entry") && node.type() == pugi::node_element) {
            node = node.first_child();
            continue;
        }
        // The walk climbs until a node has a next sibling, which gives pre-order in the document's
        // order.
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return true;
}

std::vector<std::string> CAsxPlaylist::PlayablePaths() const
{
    std::vector<std::string> paths;
    for (const Entry& entry : m_entries)
        if (!entry.path.empty())
            paths.push_back(entry.path);
    return paths;
}

std::vector<std::string> CAsxPlaylist::RefusalTexts() const
{
    std::vector<std::string> texts;
    // The numbers count from 1 over every kept entry, playable ones included, so "entry 2" is the
    // second kept entry.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].path.empty())
            texts.push_back("entry " + std::to_string(i + 1) + " (" + m_entries[i].reference + ") " +
                            m_entries[i].refusal);
    return texts;
}
