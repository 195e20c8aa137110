/*
 * Replaces a destination file in one step. The constructor checks the destination, removes
 * abandoned work files and opens a temporary from a mkostemp template in the same folder. Write
 * fills the temporary, and Commit fsyncs it, closes it, checks the destination again and renames
 * the temporary over it. Discard unlinks whatever path m_strTemporary holds and runs from the
 * destructor, so any exit before a successful rename removes the temporary.
 */
#include "common/CFileReplacement.h"

#include "common/FileSystemText.h"
#include "common/WorkFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::string CFileReplacement::RefusalReason(const std::string& strDestination)
{
    // A trailing slash names a folder, so it is refused before lstat is called.
    if (strDestination.empty() || strDestination.back() == '/')
        return "not a file name";
    struct stat info {};
    // lstat judges a link as the link itself, so a link to a folder is still accepted: only the
    // name is replaced.
    if (::lstat(strDestination.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : ErrorText(errno);
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
        return {};
    return S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
}

CFileReplacement::CFileReplacement(std::string strDestination, mode_t nMode)
    : m_strDestination(std::move(strDestination))
{
    m_strError = RefusalReason(m_strDestination);
    if (!m_strError.empty())
        return;
    const std::string strFolder = FolderOf(m_strDestination);
    // Work files a killed run left here go first.
    RemoveAbandonedWorkFiles(strFolder);
    std::string strTemporary = WorkFileTemplate(strFolder);
    // mkostemp writes the generated name into strTemporary's own buffer. The name is moved into
    // m_strTemporary only once the file exists, so Discard never unlinks a name this object did
    // not create.
    m_file.Reset(::mkostemp(strTemporary.data(), O_CLOEXEC));
    if (!m_file.IsOpen()) {
        m_strError = ErrorText(errno);
        return;
    }
    m_strTemporary = std::move(strTemporary);
    if (::fchmod(m_file.get(), nMode) != 0) {
        m_strError = ErrorText(errno);
        Discard();
    }
}

CFileReplacement::~CFileReplacement()
{
    Discard();
}

void CFileReplacement::Discard()
{
    m_file.Reset();
    if (!m_strTemporary.empty())
        ::unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
}

bool CFileReplacement::Write(const std::string& strContent)
{
    std::size_t nDone = 0;
    while (m_file.IsOpen() && nDone < strContent.size()) {
        const ssize_t n = ::write(m_file.get(), strContent.data() + nDone, strContent.size() - nDone);
        // A write interrupted by a signal is retried, and a short write loops on for the rest of
        // the content.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_strError = n < 0 ? ErrorText(errno) : "nothing could be written";
            return false;
        }
        nDone += static_cast<std::size_t>(n);
    }
    return m_file.IsOpen();
}

bool CFileReplacement::Commit()
{
    if (!m_file.IsOpen()) {
        if (m_strError.empty())
            m_strError = "the file is not open";
        return false;
    }
    bool bOk = ::fsync(m_file.get()) == 0;
    int nError = bOk ? 0 : errno;
    // A close error is kept only when fsync succeeded, so the errno reported is that of the first
    // failure.
    if (const int nCloseError = m_file.Close(); nCloseError != 0 && bOk) {
        bOk = false;
        nError = nCloseError;
    }
    if (bOk) {
        // Looked at again: what stands at the destination may have changed
        // while the content was written.
        m_strError = RefusalReason(m_strDestination);
        if (!m_strError.empty()) {
            Discard();
            return false;
        }
        // rename() replaces the name itself: a link there is replaced, its
        // target stays as it is.
        bOk = ::rename(m_strTemporary.c_str(), m_strDestination.c_str()) == 0;
        nError = bOk ? 0 : errno;
    }
    if (!bOk) {
        m_strError = ErrorText(nError);
        Discard();
        return false;
    }
    // The temporary is now the destination, so clearing the path leaves the destructor's Discard
    // with nothing to unlink.
    m_strTemporary.clear();
    return true;
}
