/*
 * Lists folders for name and attribute searches, and caches each listing. ReadFolder opens a
 * folder path once and keys it both by path and by device and inode, so two paths to one folder
 * share one sorted entry list. A folder that fails to open is remembered by path and recorded as
 * unreadable. FindDirectoryEntries, FindFirstEntry and FindFiles all go through ReadFolder and
 * filter entries by mask and NamePattern; FindFiles walks sub-folders depth-first and skips any
 * folder identity already seen. After SetBoundary, links to folders whose resolved path leaves the
 * boundary are dropped as entries are read.
 */
#include "library/CJFile.h"

#include "common/CFileDescriptor.h"
#include "library/CPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <utility>

namespace {

// Only ASCII letters are folded; bytes of 0x80 and above pass unchanged, so non-ASCII names
// compare byte by byte.
unsigned char FoldCase(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Without regard to (ASCII) case first, then byte order, so the order is total.
bool NameLess(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldCase(a[i]);
        const unsigned char cb = FoldCase(b[i]);
        if (ca != cb)
            return ca < cb;
    }
    // "ab" sorts before "ABC", since the folded prefix is equal and it is shorter; "A" sorts
    // before "a" because, equal when folded, they then fall to byte order (0x41 before 0x61).
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

int AttributesOf(std::string_view name, const struct stat& st)
{
    int attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= CJFile::kAttrDirectory;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        attributes |= CJFile::kAttrDevice; // a dangling link counts as a plain entry
    // '.' and '..' are skipped before this, so a leading dot here always marks a hidden entry.
    if (name.front() == '.')
        attributes |= CJFile::kAttrHidden;
    // Normal only when no other bit is set, so a hidden regular file is Hidden alone.
    return attributes == 0 ? CJFile::kAttrNormal : attributes;
}

// The pattern's folder part keeps its trailing separator, so that a listed
// entry is reported as folder part followed by name.
std::pair<std::string, std::string> SplitPattern(std::string_view pattern)
{
    const std::size_t slash = pattern.rfind(CPath::kSeparator);
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    return {std::string(pattern.substr(0, nameStart)), std::string(pattern.substr(nameStart))};
}

// The entries of an open folder, read in blocks.
class DirectoryReader {
  public:
    explicit DirectoryReader(int fd) : m_fd(fd) {}

    // The next entry, or nullptr at the end or on a read error.
    const dirent64* Next()
    {
        // getdents64 returns 0 at the end and -1 on error; either way the listing ends with the
        // entries read so far.
        if (m_offset >= m_filled) {
            const ssize_t got = getdents64(m_fd, m_buffer, sizeof m_buffer);
            if (got <= 0)
                return nullptr;
            m_filled = static_cast<std::size_t>(got);
            m_offset = 0;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(m_buffer + m_offset);
        // Records vary in length, so each step moves by the entry's own d_reclen.
        m_offset += entry->d_reclen;
        return entry;
    }

  private:
    int m_fd;
    // Aligned for dirent64 because entries are read in place by casting into this buffer.
    alignas(dirent64) char m_buffer[32768];
    std::size_t m_filled = 0;
    std::size_t m_offset = 0;
};

} // namespace

bool CJFile::MatchesPattern(std::string_view name, std::string_view pattern)
{
    return NamePattern(pattern).Matches(name);
}

namespace {

// Greedy match with one back-tracking point: the last '*' seen.
bool MatchesWildcards(std::string_view name, std::string_view pattern)
{
    // Matching "ab.c" against "*.c": the '*' records p=0 and n=0, 'a' and then 'b' fail against
    // '.', so n restarts at 1 and then 2; '.' and 'c' then match, and the pattern ends with the
    // name, giving true.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab" matches "ab*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

CJFile::NamePattern::NamePattern(std::string_view pattern) : m_pattern(pattern)
{
    // "*.*" matches every name, even one without a dot. "*.mp4" becomes Suffix; "a*" or "*a*" fall
    // to Wildcards.
    if (pattern == "*.*" || pattern == "*")
        m_kind = Kind::Any;
    else if (pattern.size() > 1 && pattern.front() == '*' &&
             pattern.find_first_of("*?", 1) == std::string_view::npos)
        m_kind = Kind::Suffix;
    else
        m_kind = Kind::Wildcards;
}

bool CJFile::NamePattern::Matches(std::string_view name) const
{
    switch (m_kind) {
    case Kind::Any:
        return true;
    case Kind::Suffix: {
        // "*.ext", the common case: a suffix compared without regard to case.
        const std::string_view suffix = m_pattern.substr(1);
        if (name.size() < suffix.size())
            return false;
        const std::string_view tail = name.substr(name.size() - suffix.size());
        for (std::size_t i = 0; i < suffix.size(); ++i)
            if (FoldCase(tail[i]) != FoldCase(suffix[i]))
                return false;
        return true;
    }
    case Kind::Wildcards:
        break;
    }
    return MatchesWildcards(name, m_pattern);
}

bool CJFile::MatchesMask(int attributes, int mask)
{
    // Mask 0 or kAttrNormal admits only entries with none of the special bits; any other mask
    // admits entries sharing a bit, so kAttrDirectory also admits a hidden folder.
    if (mask == kMaskAll)
        return true;
    if (mask == 0 || mask == kAttrNormal)
        return (attributes & (kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory | kAttrDevice)) == 0;
    return (attributes & mask) != 0;
}

namespace {

// The absolute path without links, "." or "..", or empty (errno set).
std::string Resolved(const std::string& path)
{
    // realpath allocates the result when given nullptr; the unique_ptr frees it with std::free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string WithoutTrailingSeparator(const std::string& folderPart)
{
    // "a/b/" gives "a/b"; "/" stays as it is, being one character; an empty part stands for ".".
    if (folderPart.size() > 1 && folderPart.back() == CPath::kSeparator)
        return folderPart.substr(0, folderPart.size() - 1);
    return folderPart.empty() ? std::string(".") : folderPart;
}

} // namespace

void CJFile::SetBoundary(const std::string& folder)
{
    m_bounded = true;
    // Resolved once. If resolution fails the boundary stays empty, and every folder link is then
    // refused.
    m_boundary = Resolved(folder.empty() ? std::string(".") : folder);
}

bool CJFile::MayFollowFolderLink(const std::string& linkPath)
{
    if (!m_bounded)
        return true;
    if (m_boundary.empty())
        return false;
    const std::string target = Resolved(linkPath);
    if (target.empty()) {
        // A link that cannot be resolved is recorded with realpath's errno.
        m_unreadable.push_back({linkPath, errno});
        return false;
    }
    if (m_boundary == "/")
        return true;
    // The separator check keeps "/data/pkg2" out when the boundary is "/data/pkg", while
    // "/data/pkg/x" is let in.
    return target == m_boundary ||
           (target.size() > m_boundary.size() && target.compare(0, m_boundary.size(), m_boundary) == 0 &&
            target[m_boundary.size()] == CPath::kSeparator);
}

void CJFile::ReadEntries(int fd, const std::string& folderPart, Folder& folder)
{
    // Scratch buffers are reused from folder to folder to keep their capacity, and are copied into
    // the folder once sorted.
    std::string& names = m_scratch.names;
    std::vector<Entry>& entries = m_scratch.entries;
    names.clear();
    entries.clear();
    DirectoryReader dir(fd);
    while (const dirent64* item = dir.Next()) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        bool link = item->d_type == DT_LNK;
        // Regular files and folders are taken from d_type without a stat call; any other type is
        // stat'ed through links, and then as the link itself when its target is gone.
        if (item->d_type == DT_REG) {
            st.st_mode = S_IFREG;
        } else if (item->d_type == DT_DIR) {
            // A real sub-folder lives on its folder's device (a mount point
            // keeps the covered folder's number, which still names it
            // uniquely); links and unknown types are looked at below.
            st.st_mode = S_IFDIR;
            st.st_dev = folder.device;
            st.st_ino = item->d_ino;
        } else if (fstatat(fd, item->d_name, &st, 0) != 0 &&
                   fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // vanished while listed
        } else if (item->d_type == DT_UNKNOWN) {
            struct stat linkInfo {};
            link =
                fstatat(fd, item->d_name, &linkInfo, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(linkInfo.st_mode);
        }
        // Only links that lead to folders are checked against the boundary; links to files are
        // kept.
        if (link && S_ISDIR(st.st_mode) && !MayFollowFolderLink(folderPart + std::string(name)))
            continue; // leads out of the boundary
        Entry entry;
        entry.attributes = AttributesOf(name, st);
        // Device and inode are kept only for folders, which FindFiles uses to detect a folder met
        // twice.
        if (entry.attributes & kAttrDirectory) {
            entry.device = st.st_dev;
            entry.inode = st.st_ino;
        }
        // All names live in one string, each entry holding an offset and a length, so there is no
        // allocation per entry.
        entry.nameOffset = names.size();
        entry.nameLength = name.size();
        names += name;
        entries.push_back(entry);
    }
    // Sorted so listings come out in case-insensitive name order, whatever order the file system
    // returned.
    std::sort(entries.begin(), entries.end(), [&names](const Entry& a, const Entry& b) {
        return NameLess(std::string_view(names).substr(a.nameOffset, a.nameLength),
                        std::string_view(names).substr(b.nameOffset, b.nameLength));
    });
    folder.names = names;
    folder.entries = entries;
}

CJFile::Folder& CJFile::ReadFolder(const std::string& folderPart)
{
    // Cached by the path text as given; the same folder reached by another path gets its own entry
    // here but shares its Folder through the identity map.
    if (const auto known = m_paths.find(folderPart); known != m_paths.end())
        return *known->second;

    const CFileDescriptor fd(
        open(folderPart.empty() ? "." : folderPart.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat own {};
    Folder* folder = nullptr;
    if (fd.get() < 0 || fstat(fd.get(), &own) != 0) {
        // A failed path is cached like any other, so it is recorded as unreadable only once.
        folder = &m_unopened[folderPart];
        folder->error = errno;
        m_unreadable.push_back({WithoutTrailingSeparator(folderPart), folder->error});
    } else {
        // A folder already read under another path is reused without listing it again.
        const auto [found, isNew] = m_folders.try_emplace(Identity{own.st_dev, own.st_ino});
        folder = &found->second;
        if (isNew) {
            folder->readable = true;
            folder->device = own.st_dev;
            folder->inode = own.st_ino;
            ReadEntries(fd.get(), folderPart, *folder);
        }
    }
    m_paths.emplace(folderPart, folder);
    return *folder;
}

std::string CJFile::FolderPartOf(std::string_view folder)
{
    return folder.empty() ? std::string() : CPath::Join(folder, "");
}

void CJFile::AppendMatches(const std::string& folderPart, const Folder& folder,
                           const NamePattern& namePattern, int mask, std::vector<std::string>& list)
{
    for (const Entry& entry : folder.entries) {
        const std::string_view name = folder.NameOf(entry);
        if (MatchesMask(entry.attributes, mask) && namePattern.Matches(name)) {
            std::string path;
            path.reserve(folderPart.size() + name.size());
            path += folderPart;
            path += name;
            list.push_back(std::move(path));
        }
    }
}

std::vector<std::string> CJFile::FindDirectoryEntries(std::string_view pattern, int mask)
{
    std::vector<std::string> list;
    const auto [folderPart, namePattern] = SplitPattern(pattern);
    // A single folder with no recursion; the folder part prefixes each result.
    AppendMatches(folderPart, ReadFolder(folderPart), NamePattern(namePattern), mask, list);
    return list;
}

std::string CJFile::FindFirstEntry(std::string_view pattern, int mask)
{
    // Plain names, not a structured binding: lambdas take them by reference.
    const std::pair<std::string, std::string> split = SplitPattern(pattern);
    const std::string& folderPart = split.first;
    const std::string& namePatternText = split.second;
    Folder& folder = ReadFolder(folderPart);
    // First matches are cached per folder by pattern text and mask, so repeated lookups scan the
    // entries only once.
    auto known =
        std::find_if(folder.firstMatches.begin(), folder.firstMatches.end(), [&](const FirstMatch& match) {
            return match.mask == mask && match.pattern == namePatternText;
        });
    if (known == folder.firstMatches.end()) {
        const NamePattern namePattern(namePatternText);
        const auto first =
            std::find_if(folder.entries.begin(), folder.entries.end(), [&](const Entry& entry) {
                return MatchesMask(entry.attributes, mask) && namePattern.Matches(folder.NameOf(entry));
            });
        // An index equal to the entry count records that nothing matched.
        folder.firstMatches.push_back(
            {namePatternText, mask, static_cast<std::size_t>(first - folder.entries.begin())});
        // Points at the match just cached, so the lookup below uses it.
        known = std::prev(folder.firstMatches.end());
    }
    // No match gives an empty string.
    if (known->index >= folder.entries.size())
        return {};
    return folderPart + std::string(folder.NameOf(folder.entries[known->index]));
}

void CJFile::FindFiles(std::string_view pattern, int mask, bool recurse, std::vector<std::string>& list)
{
    if (!recurse) {
        std::vector<std::string> entries = FindDirectoryEntries(pattern, mask);
        list.insert(list.end(), std::make_move_iterator(entries.begin()),
                    std::make_move_iterator(entries.end()));
        return;
    }

    const auto [rootPart, namePatternText] = SplitPattern(pattern);
    const NamePattern namePattern(namePatternText);
    std::unordered_set<Identity, IdentityHash> seen;
    const Folder& root = ReadFolder(rootPart);
    // The root is marked seen, so a link back to it is not listed again.
    if (root.readable)
        seen.insert({root.device, root.inode});

    // Folders still to list, the next one on top. Pushing a folder's
    // sub-folders in reverse makes each sub-tree complete before its next
    // sibling starts, as a recursive walk would, without a call per level.
    std::vector<std::string> pending{rootPart};
    std::vector<std::string> subFolders;
    while (!pending.empty()) {
        const std::string folderPart = std::move(pending.back());
        pending.pop_back();
        subFolders.clear();
        const Folder& folder = ReadFolder(folderPart);
        for (const Entry& entry : folder.entries) {
            const std::string_view name = folder.NameOf(entry);
            if (entry.attributes & kAttrDirectory) {
                // Every new folder is descended into whether or not it matches. A folder met a
                // second time is skipped entirely, neither listed nor walked.
                if (!seen.insert({entry.device, entry.inode}).second)
                    continue; // a link back into a folder already listed
                subFolders.push_back(folderPart + std::string(name) + CPath::kSeparator);
            }
            // Folders themselves are listed too when mask and pattern admit them, as with
            // kAttrDirectory and "*.*".
            if (MatchesMask(entry.attributes, mask) && namePattern.Matches(name))
                list.push_back(folderPart + std::string(name));
        }
        // Sub-folders A, B, C are pushed as C, B, A, so A is popped and walked first.
        for (auto it = subFolders.rbegin(); it != subFolders.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}
