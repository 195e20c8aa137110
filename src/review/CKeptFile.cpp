/*
 * Shared handling for one user file kept beside a review. Exists and SetAside decide at load time
 * whether the file may later be written, and record a one-time problem text built from the Words.
 * Once m_bBlocked is set, Write refuses. The caller checks Exists, reads the file itself, calls
 * SetAside with its reason when the content is rejected, and later writes whole new text through
 * Write.
 */
#include "review/CKeptFile.h"

#include "common/CFileReplacement.h"
#include "common/FileSystemText.h"
#include "review/UnreadableFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

CKeptFile::CKeptFile(std::string strFolder, std::string strPath, Words words)
    : m_strFolder(std::move(strFolder)), m_strPath(std::move(strPath)), m_words(std::move(words))
{
}

bool CKeptFile::Exists()
{
    struct stat info {};
    // lstat rather than stat, so a link at the path counts as present and is then judged as
    // itself.
    if (::lstat(m_strPath.c_str(), &info) == 0)
        return true;
    // Any failure other than absence blocks writing, so a file that could not be looked at is
    // never replaced.
    if (errno != ENOENT) {
        m_bBlocked = true;
        m_strProblem = "The " + m_words.strWhat + " " + m_strPath + " cannot be looked at (" +
                       ErrorText(errno) + "); " + m_words.strNotKept + ".";
    }
    return false;
}

void CKeptFile::SetAside(const std::string& strWhy)
{
    const std::string strAside = MoveUnreadableAside(m_strPath);
    // An empty name from MoveUnreadableAside is taken as failure: the file stays where it is and
    // writing is blocked.
    if (strAside.empty()) {
        m_bBlocked = true;
        m_strProblem = "The " + m_words.strWhat + " " + m_strPath + " cannot be read (" + strWhy +
                       ") and could not be moved aside; it is left as it is, and " + m_words.strNotKept + ".";
        return;
    }
    m_strProblem = "The " + m_words.strWhat + " " + m_strPath + " cannot be read (" + strWhy +
                   "). It was kept as " + strAside + " and " + m_words.strNew + " begun.";
}

bool CKeptFile::Write(const std::string& strText, std::string& strError) const
{
    if (m_bBlocked) {
        strError = "the " + m_words.strWhat + " " + m_strPath + " is left as it was found";
        return false;
    }
    std::error_code error;
    // The folder is made only on the first write, so loading never creates it.
    std::filesystem::create_directories(m_strFolder, error);
    if (error) {
        strError = m_strFolder + ": " + error.message();
        return false;
    }
    // The file is the user's own: readable by the user alone.
    CFileReplacement file(m_strPath, 0600);
    if (!file.IsOpen() || !file.Write(strText) || !file.Commit()) {
        strError = m_strPath + ": " + file.Error();
        return false;
    }
    return true;
}

std::string CKeptFile::TakeProblem()
{
    // exchange hands the text over once and leaves it empty.
    return std::exchange(m_strProblem, std::string());
}
