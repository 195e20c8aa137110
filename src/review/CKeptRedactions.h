#pragma once

#include "redact/CRedactionPlan.h"
#include "review/CKeptFile.h"

#include <string>

// The redaction regions (and sound ranges) a reviewer has made for one
// package, kept beside the package's review and outside the package: one
// file per package in the reviews folder, named by the package's review
// identity, written whole anew through the file-replacing helper and
// readable by the user alone.
//
// A file there that cannot be read as this package's regions (broken,
// another package's, a region that is no region, too large, not a regular
// file) is never overwritten: it is moved aside under a free name, and
// Problem() says why until TakeProblem() takes it, once.
class CKeptRedactions {
  public:
    // The identity one recording's regions are kept under: the package's
    // review identity and where the recording lies in the package folder.
    // Regions name no file, so each recording of a package keeps its own;
    // the window's Redact mode and its Redacted Copy find them alike.
    static std::string RecordingIdentity(const std::string& strPackageIdentity, const std::string& strPackageFolder,
                                         const std::string& strRecording);

    // The file for a package's review identity in a reviews folder.
    static std::string PathFor(const std::string& strFolder, const std::string& strIdentity);

    // The regions of the package with this identity in strFolder, read at once.
    CKeptRedactions(std::string strFolder, std::string strIdentity);

    const std::string& FilePath() const { return m_file.Path(); }
    const CRedactionPlan& Plan() const { return m_plan; }

    // Kept only once the file holds it: false (the regions as before, Error()
    // saying why) when the file could not be written.
    bool Keep(CRedactionPlan plan);

    const std::string& Error() const { return m_strError; }
    std::string TakeProblem() { return m_file.TakeProblem(); }
    const std::string& Problem() const { return m_file.Problem(); }

  private:
    void Load();

    std::string m_strIdentity;
    CKeptFile m_file;
    CRedactionPlan m_plan;
    std::string m_strError;
};
