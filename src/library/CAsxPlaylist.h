#pragma once

#include <cstddef>
#include <string>
#include <vector>

// An .asx playlist of a package, read by the program itself: the engine is
// never handed a playlist, only the local files of the package its entries
// name. An entry that names a network address, a device, another playlist or
// a file outside the package is not opened, and says why.
class CAsxPlaylist {
  public:
    // A playlist larger than this is no playlist of a camera system.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    // Entries past this many are not read.
    static constexpr std::size_t kMaxEntries = 1000;

    struct Entry {
        std::string reference; // the address as the playlist writes it
        std::string path;      // the package's file to play (links resolved); empty when refused
        std::string refusal;   // why it is not opened, e.g. "names a network address, not opened"
    };

    // Whether a path names a playlist (by its name, as the scan finds videos).
    static bool IsPlaylist(const std::string& path);

    // Places one address (a path, relative to `folder` or absolute, or an
    // address with a scheme such as "file:///..." or "http://..."): the
    // package's regular file it names, or why it is not opened. Whatever
    // names a file for the engine (a playlist's entry, a sub-item the engine
    // reports) is placed by this one rule. `packageDir` empty: `folder` is
    // the bound.
    static Entry PlaceReference(const std::string& reference, const std::string& folder,
                                const std::string& packageDir);

    // Reads the playlist at `path` and places each entry. An entry names one
    // or more alternative references; the first one that may be opened is
    // played. `packageDir`: the package the playlist belongs to; empty for a
    // playlist opened on its own, whose entries are then kept to its folder.
    bool Read(const std::string& path, const std::string& packageDir);

    // Why the playlist itself could not be read (after Read returned false).
    const std::string& Error() const { return m_error; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // The entries that may be played, in order.
    std::vector<std::string> PlayablePaths() const;
    // "entry 2 (http://host/x.mp4) names a network address, not opened", one
    // line for each refused entry.
    std::vector<std::string> RefusalTexts() const;

  private:
    std::string m_error;
    std::vector<Entry> m_entries;
};
