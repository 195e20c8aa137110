#pragma once

#include "review/CKeptFile.h"
#include "review/DisclosureDocument.h"

#include <string>
#include <vector>

// The disclosure record of one package kept for this user, beside the
// package's review and outside the package: every output made from it, in
// the order made. Each new entry writes the whole record anew through the
// file-replacing helper, readable by the user alone.
//
// A file there that cannot be read as this package's record (cut short,
// another program's, a later form, too large, not a regular file) is never
// overwritten: it is moved aside under a free name, and Problem() says so
// until TakeProblem() takes it, once.
class CDisclosureRecord {
  public:
    // The record's file for a package's review identity in a reviews folder.
    static std::string PathFor(const std::string& strFolder, const std::string& strIdentity);

    // The record of the package with this identity in strFolder, read at once.
    CDisclosureRecord(std::string strFolder, std::string strIdentity, std::string strPackageName);

    const std::string& FilePath() const { return m_file.Path(); }
    const std::vector<DisclosureEntry>& Entries() const { return m_record.entries; }

    // Kept only once the file holds it: false (Error() saying why) when the
    // file could not be written.
    bool Append(DisclosureEntry entry);

    const std::string& Error() const { return m_strError; }
    std::string TakeProblem() { return m_file.TakeProblem(); }
    const std::string& Problem() const { return m_file.Problem(); }

  private:
    void Load();

    CKeptFile m_file;
    DisclosureDocument m_record;
    std::string m_strError;
};

// Reads a record whole: a regular file (never through a link, never waiting
// on a FIFO) of at most kMaxDisclosureFileBytes. Empty on success, else why
// not.
std::string ReadDisclosureText(const std::string& strPath, std::string& strContent);
