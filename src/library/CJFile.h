#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A folder a listing could not read, and why (an errno value).
struct UnreadableFolder {
    std::string strPath;
    int nError = 0;
    bool operator==(const UnreadableFolder&) const = default;
};

// Wildcard listing of folders. A pattern is a folder path, a separator and a
// name pattern ("*.ts", "*.*"). Names match without regard to letter case;
// entries come sorted by name without regard to case, equal names in byte
// order, so every listing of the same folder gives the same order. "." and
// ".." are never listed.
//
// One CJFile serves one scan: it reads each folder once and answers every
// later pattern on that folder from what it read, so a scan that asks a
// folder for six kinds of video costs one read of it. A folder is known by
// its identity (device and inode), not by the path that led to it: the
// package folder reached as "A/.." from every event is read and kept once.
// Make a new CJFile to see later changes on disk.
//
// With a boundary set, a symbolic link to a folder is listed (and so entered)
// only when its target lies inside the boundary folder: a link that leads
// out of a package is left out of every listing. Folders that cannot be read
// are remembered, so the caller can say which parts it could not see.
class CJFile {
  public:
    // Entry attributes and masks.
    static constexpr int kAttrHidden = 0x02;
    static constexpr int kAttrSystem = 0x04;
    static constexpr int kAttrVolume = 0x08;
    static constexpr int kAttrDirectory = 0x10;
    static constexpr int kAttrDevice = 0x40;
    static constexpr int kAttrNormal = 0x80;
    static constexpr int kMaskAll = -1;

    // Keeps every later listing inside this folder (see above). A boundary
    // that cannot be resolved lets no folder link through.
    void SetBoundary(const std::string& folder);

    // The folders that could not be read, each once, in the order they were
    // first asked for.
    const std::vector<UnreadableFolder>& GetUnreadableFolders() const { return m_unreadable; }

    // Appends the full paths of the matching entries, in listing order. With
    // recurse set, the entries of the pattern's own folder come first, then
    // for each of its sub-folders in listing order the complete recursive
    // result for that sub-folder with the same name pattern. Symbolic links
    // are followed, but no folder (device, inode) is listed or entered twice
    // in one recursive listing, so loops end.
    void FindFiles(std::string_view pattern, int mask, bool recurse, std::vector<std::string>& list);

    // One listing of one folder, not recursive.
    std::vector<std::string> FindDirectoryEntries(std::string_view pattern, int mask);

    // The first entry that FindDirectoryEntries would list, or "". The answer
    // for a folder and pattern is remembered, so asking a large folder again
    // by another path costs no second pass over its entries.
    std::string FindFirstEntry(std::string_view pattern, int mask);

    // The entries of one folder for several name patterns in turn, appended
    // pattern by pattern: the same as one FindFiles per pattern, not
    // recursive, with a single look at the folder.
    template <class NamePatterns>
    void FindFilesForPatterns(std::string_view folder, const NamePatterns& namePatterns, int mask,
                              std::vector<std::string>& list)
    {
        const std::string folderPart = FolderPartOf(folder);
        const Folder& entries = ReadFolder(folderPart);
        for (const auto& namePattern : namePatterns)
            AppendMatches(folderPart, entries, NamePattern(namePattern), mask, list);
    }

    // Calls visit(name) for each entry of one folder that is not a folder
    // (files, devices, links that lead nowhere), in listing order. A link
    // to a folder outside the boundary is no entry at all.
    template <class Visit>
    void ForEachFileEntry(std::string_view folder, Visit visit)
    {
        const Folder& entries = ReadFolder(FolderPartOf(folder));
        for (const Entry& entry : entries.entries)
            if ((entry.attributes & kAttrDirectory) == 0)
                visit(entries.NameOf(entry));
    }

    // Whether a name matches a name pattern of '*' and '?' without regard to
    // case; "*.*" matches every name, with or without a dot.
    static bool MatchesPattern(std::string_view name, std::string_view pattern);

    static bool MatchesMask(int attributes, int mask);

  private:
    // A name pattern prepared once for matching many names.
    class NamePattern {
      public:
        explicit NamePattern(std::string_view pattern);
        bool Matches(std::string_view name) const;

      private:
        enum class Kind { Any, Suffix, Wildcards };
        std::string_view m_pattern;
        Kind m_kind;
    };

    struct Entry {
        std::size_t nameOffset = 0; // into Folder::names
        std::size_t nameLength = 0;
        int attributes = 0;
        dev_t device = 0; // identity, for folders only
        ino_t inode = 0;
    };
    // The first entry that matched a name pattern and mask (npos: none).
    struct FirstMatch {
        std::string pattern;
        int mask = 0;
        std::size_t index = 0;
    };
    // A folder's entries in listing order; their names share one buffer.
    struct Folder {
        bool readable = false;
        int error = 0;    // why it is not readable
        dev_t device = 0; // the folder's own identity
        ino_t inode = 0;
        std::string names;
        std::vector<Entry> entries;
        std::vector<FirstMatch> firstMatches; // one per pattern asked, a handful
        std::string_view NameOf(const Entry& entry) const
        {
            return std::string_view(names).substr(entry.nameOffset, entry.nameLength);
        }
    };
    struct Identity {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        std::size_t operator()(const Identity& id) const
        {
            return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.inode) * 31u +
                                                   static_cast<unsigned long long>(id.device));
        }
    };

    // A folder path as a pattern's folder part: with a trailing separator.
    static std::string FolderPartOf(std::string_view folder);
    static void AppendMatches(const std::string& folderPart, const Folder& folder,
                              const NamePattern& namePattern, int mask, std::vector<std::string>& list);

    // The sorted entries of a folder; an unreadable folder has none.
    Folder& ReadFolder(const std::string& folderPart);
    // Reads the entries of the open folder `fd` (path folderPart) into `folder`.
    void ReadEntries(int fd, const std::string& folderPart, Folder& folder);

    // Whether a symbolic link to a folder (its path as listed) may be
    // followed; a link that cannot be resolved is remembered as unreadable.
    bool MayFollowFolderLink(const std::string& linkPath);

    // Every folder read, by identity; every path asked for, and its folder.
    // Folders that could not be opened have no identity and are kept by path.
    std::unordered_map<Identity, Folder, IdentityHash> m_folders;
    std::unordered_map<std::string, Folder> m_unopened;
    std::unordered_map<std::string, Folder*> m_paths;
    std::vector<UnreadableFolder> m_unreadable;
    bool m_bounded = false;
    std::string m_boundary; // resolved; empty when it could not be resolved
    Folder m_scratch;       // reused while a folder is read, so each kept folder is allocated once
};
