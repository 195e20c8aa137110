#pragma once

#include "library/ReviewIdentity.h"
#include "library/UnlistedFiles.h"
#include "library/VideoLibrary.h"

#include <optional>
#include <string>
#include <vector>

class CPackageChecksums;

// The package open in the run: its folder, the recording library read from
// it, the package's files that the library does not list, what recognises
// it (its review identity), the checksum state of its files and the
// recording on screen. It is one object handed to the windows that need it;
// opening another package replaces all of it at once, so nothing of the one
// before is left in it. The library's events are owned here and deleted
// with it.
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

    // What recognises the package across copies and runs, so its review
    // and its disclosure record are found again. It is read once for each
    // package opened, off the window's thread; null until then.
    const ReviewIdentity* Identity() const { return m_identity ? &*m_identity : nullptr; }
    // Keeps the identity read of strFolder; false (and nothing kept) when
    // another package was opened since the read began.
    bool KeepIdentity(const std::string& strFolder, ReviewIdentity identity);

    // The checksum state of the package's files: their hashes as far as
    // they are known, and the checksum list (null while nobody hashes
    // them). Its keeper forgets the last package's files when it is told of
    // the next.
    const CPackageChecksums* Checksums() const { return m_pChecksums; }
    void SetChecksums(const CPackageChecksums* pChecksums) { m_pChecksums = pChecksums; }
    // A file's SHA-256 as it is now, where the checksum state knows it;
    // else empty.
    std::string KnownSha256(const std::string& strPath) const;

    // The recording on screen, which may lie outside the package (empty:
    // none).
    void SetRecordingOnScreen(const std::string& strPath) { m_strRecording = strPath; }
    // The folders no output of the program may go into: the package's first
    // (empty when there is none, so a refusal can name it for what it is),
    // then the folder of the recording on screen.
    std::vector<std::string> EvidenceFolders() const;

    // Names the folder without reading it: the library, the unlisted files,
    // the identity and the recording on screen are emptied until the next
    // Scan and read.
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
    std::optional<ReviewIdentity> m_identity;
    const CPackageChecksums* m_pChecksums = nullptr;
    std::string m_strRecording;
};
