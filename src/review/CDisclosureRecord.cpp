#include "review/CDisclosureRecord.h"

#include "common/CFileReplacement.h"
#include "common/FileSystemText.h"
#include "common/SmallFile.h"
#include "review/UnreadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

std::string CDisclosureRecord::PathFor(const std::string& strFolder, const std::string& strIdentity)
{
    return strFolder + "/" + strIdentity + ".disclosures.json";
}

CDisclosureRecord::CDisclosureRecord(std::string strFolder, std::string strIdentity,
                                     std::string strPackageName)
    : m_strFolder(std::move(strFolder))
{
    m_record.packageIdentity = std::move(strIdentity);
    m_record.packageName = std::move(strPackageName);
    m_strPath = PathFor(m_strFolder, m_record.packageIdentity);
    Load();
}

void CDisclosureRecord::Load()
{
    struct stat info {};
    if (::lstat(m_strPath.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            m_bBlocked = true;
            m_strProblem = "The disclosure record " + m_strPath + " cannot be looked at (" +
                           ErrorText(errno) + "); outputs made now are not recorded.";
        }
        return; // nothing made yet
    }
    std::string strContent;
    std::string strWhy = ReadDisclosureText(m_strPath, strContent);
    DisclosureDocument read;
    if (strWhy.empty() && DisclosuresFromJson(strContent, read, strWhy) &&
        read.packageIdentity != m_record.packageIdentity)
        strWhy = "it is the record of another package";
    if (!strWhy.empty()) {
        KeepAside(strWhy);
        return;
    }
    m_record.entries = std::move(read.entries);
}

void CDisclosureRecord::KeepAside(const std::string& strWhy)
{
    const std::string strAside = MoveUnreadableAside(m_strPath);
    if (strAside.empty()) {
        m_bBlocked = true;
        m_strProblem = "The disclosure record " + m_strPath + " cannot be read (" + strWhy +
                       ") and could not be moved aside; it is left as it is, and outputs made now are not "
                       "recorded.";
        return;
    }
    m_strProblem = "The disclosure record " + m_strPath + " cannot be read (" + strWhy +
                   "). It was kept as " + strAside + " and a new record begun.";
}

std::string CDisclosureRecord::TakeProblem()
{
    return std::exchange(m_strProblem, std::string());
}

bool CDisclosureRecord::Append(DisclosureEntry entry)
{
    m_strError.clear();
    if (m_bBlocked) {
        m_strError = "the disclosure record " + m_strPath + " is left as it was found";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(m_strFolder, error);
    if (error) {
        m_strError = m_strFolder + ": " + error.message();
        return false;
    }
    m_record.entries.push_back(std::move(entry));
    // The record is the user's own: readable by the user alone.
    CFileReplacement file(m_strPath, 0600);
    if (!file.IsOpen() || !file.Write(DisclosuresToJson(m_record)) || !file.Commit()) {
        m_record.entries.pop_back();
        m_strError = m_strPath + ": " + file.Error();
        return false;
    }
    return true;
}

std::string ReadDisclosureText(const std::string& strPath, std::string& strContent)
{
    strContent.clear();
    SmallFile file = ReadSmallFile(strPath, kMaxDisclosureFileBytes, O_NOFOLLOW);
    switch (file.outcome) {
    case SmallFile::Outcome::read:
        strContent = std::move(file.strContent);
        return {};
    case SmallFile::Outcome::notOpened:
        return file.nError == ELOOP ? "it is a link" : ErrorText(file.nError);
    case SmallFile::Outcome::notRegular:
        return "it is not a regular file";
    case SmallFile::Outcome::tooLarge:
        return file.nSize > 0
                   ? "it is larger than a disclosure record can be (" + std::to_string(file.nSize) + " bytes)"
                   : "it is larger than a disclosure record can be";
    case SmallFile::Outcome::notRead:
        break;
    }
    return ErrorText(file.nError);
}
