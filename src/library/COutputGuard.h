#pragma once

#include <string>
#include <vector>

// The one rule every output of the program keeps (clips, reports, saved and
// printed snapshots, exported markers): the package is evidence, and nothing
// is written into it. An output is refused inside the package named, inside
// the folder of any recording it is made from, and inside every folder above
// such a recording (or above the package) that holds a package marker or a
// checksum list: naming another package never moves the guard away from the
// package a recording really lies in. Folders are compared with every link
// resolved (IsInsideFolder).
class COutputGuard {
  public:
    enum class Reason {
        package,         // the package named
        recordingFolder, // the folder of a recording the output is made from
        evidenceFolder,  // a folder the window keeps (the open package, the video being played's)
        markedFolder,    // a folder above a recording or package with a marker or a checksum list
    };

    struct Refusal {
        std::string strFolder;
        Reason reason = Reason::package;
        std::string strMark; // the marker or checksum list that shows a markedFolder
        // "the package folder /p, which is evidence: nothing is written
        // there", to follow "... would go into ".
        std::string Text() const;
    };

    // The package named (empty: none). Its folder and the marked folders
    // above it are kept.
    void KeepPackage(const std::string& strFolder);
    // A file an output is made from (a recording, an audit log). Its folder
    // and the marked folders above it are kept.
    void KeepRecording(const std::string& strPath);
    // Another folder that holds evidence, and the marked folders above it.
    void KeepFolder(const std::string& strFolder);

    // Why nothing may be written at strDestination; none when it may.
    std::vector<Refusal>::const_iterator Find(const std::string& strDestination) const;
    // The refusal's text for strDestination; empty when it may be written.
    std::string RefusalText(const std::string& strDestination) const;
    std::vector<Refusal>::const_iterator None() const { return m_arrKept.end(); }

  private:
    void Keep(const std::string& strFolder, Reason reason);
    void KeepMarkedAbove(const std::string& strFolder);

    std::vector<Refusal> m_arrKept;
    std::vector<std::string> m_arrLookedAt;
};
