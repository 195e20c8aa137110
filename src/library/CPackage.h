#pragma once

#include "library/UnlistedFiles.h"
#include "library/VideoLibrary.h"

#include <string>

// The package open in the run: its folder, the recording library read from
// it, and the package's files that the library does not list. It is one
// object handed to the windows that need it; opening another package
// replaces all of it at once, so nothing of the one before is left in it.
// The library's events are owned here and deleted with it.
class CPackage {
  public:
    CPackage() = default;
    ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    // The folder the library is read from; empty when there is none.
    const std::string& Folder() const { return m_strFolder; }
    // The folder's own name, with or without a slash at its end.
    std::string Name() const;
    // True when strPath lies inside the package's folder (never for an
    // empty folder).
    bool Holds(const std::string& strPath) const;

    const VideoLibrary& Library() const { return m_arrFolders; }
    // The package's files the library does not list, from the last scan.
    const UnlistedFiles& Unlisted() const { return m_unlisted; }

    // Names the folder without reading it: the library and the unlisted
    // files are emptied until the next Scan.
    void SetFolder(const std::string& strFolder);
    // Reads the folder's library and unlisted files anew.
    void Scan();
    // Another package: SetFolder, then Scan.
    void Open(const std::string& strFolder);
    // Deletes every event and empties the unlisted files; the folder stays.
    void Clear();

  private:
    std::string m_strFolder;
    VideoLibrary m_arrFolders;
    UnlistedFiles m_unlisted;
};
