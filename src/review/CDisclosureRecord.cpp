/*
 * Keeps one package's disclosure record. The constructor names the file from the folder and
 * identity, then loads it through CKeptFile. CKeptFile looks at the path before anything is read
 * and sets the file aside when it is unreadable or belongs to another package. Append adds the
 * entry in memory, rewrites the whole document, and takes the entry back out if the write fails.
 * ReadDisclosureText is the bounded read that Load uses.
 */
#include "review/CDisclosureRecord.h"

#include "common/CFileReplacement.h"
#include "common/FileSystemText.h"
#include "common/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

// Example: folder "/r" and identity "abc" give "/r/abc.disclosures.json"; the identity is joined
// as given, so a slash in it would reach into a subfolder.
std::string CDisclosureRecord::PathFor(const std::string& strFolder, const std::string& strIdentity)
{
    return strFolder + "/" + strIdentity + ".disclosures.json";
}

CDisclosureRecord::CDisclosureRecord(std::string strFolder, std::string strIdentity,
                                     std::string strPackageName)
    : m_file(strFolder, PathFor(strFolder, strIdentity),
             {"disclosure record", "a new record", "outputs made now are not recorded"})
{
    // The identity must be in place before Load, which compares it with the one the file names.
    m_record.packageIdentity = std::move(strIdentity);
    m_record.packageName = std::move(strPackageName);
    Load();
}

void CDisclosureRecord::Load()
{
    if (!m_file.Exists())
        return; // nothing made yet, or not to be touched
    std::string strContent;
    std::string strWhy = ReadDisclosureText(m_file.Path(), strContent);
    DisclosureDocument read;
    // The identity is compared only after a clean read and a successful parse; a record naming
    // another package is set aside like a broken one rather than merged.
    if (strWhy.empty() && DisclosuresFromJson(strContent, read, strWhy) &&
        read.packageIdentity != m_record.packageIdentity)
        strWhy = "it is the record of another package";
    if (!strWhy.empty()) {
        m_file.SetAside(strWhy);
        return;
    }
    // Only the entries come from the file; the identity and name stay those passed to the
    // constructor.
    m_record.entries = std::move(read.entries);
}

bool CDisclosureRecord::Append(DisclosureEntry entry)
{
    m_strError.clear();
    // The entry is pushed first so the serialised record includes it; popping it on failure keeps
    // memory matching the file.
    m_record.entries.push_back(std::move(entry));
    if (!m_file.Write(DisclosuresToJson(m_record), m_strError)) {
        m_record.entries.pop_back();
        return false;
    }
    return true;
}

std::string ReadDisclosureText(const std::string& strPath, std::string& strContent)
{
    strContent.clear();
    // O_NOFOLLOW is passed so the read does not go through a link at the path.
    SmallFile file = ReadSmallFile(strPath, kMaxDisclosureFileBytes, O_NOFOLLOW);
    if (file.IsRead()) {
        strContent = std::move(file.strContent);
        return {};
    }
    // The size appears in the reason only when one was found (nSize above zero).
    return file.Reason(file.nSize > 0 ? "it is larger than a disclosure record can be (" +
                                            std::to_string(file.nSize) + " bytes)"
                                      : "it is larger than a disclosure record can be");
}
