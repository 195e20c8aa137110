/*
 * Makes, names and removes the run's private folder for snapshot files, and sweeps away folders
 * that earlier runs left. The folder path is cached in g_strFolder: SnapshotFolderPath creates it
 * once under Parent(), and SnapshotFilePath and NextSnapshotFilePath build file names inside it.
 * RemoveSnapshotFolder deletes it and clears the cache, so the next call makes a fresh one. The
 * first creation while a QCoreApplication exists registers RemoveSnapshotFolder as a post routine,
 * at most once per run.
 */
#include "snapshots/SnapshotFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

// Each folder name is this prefix, the process id and a dash; RemoveStaleSnapshotFolders parses
// the id back out of it.
const char g_szPrefix[] = "qvv-snapshots-";

// Touched on the UI thread only, except that the post routine runs on it too.
QString g_strParent;
QString g_strFolder;
bool g_bPostRoutineAdded = false;

// g_strParent is set only by the test hook; empty means the system temporary folder.
QString Parent()
{
    return g_strParent.isEmpty() ? QDir::tempPath() : g_strParent;
}

void RemoveTree(const QString& strFolder)
{
    // Errors are dropped, so a folder that cannot be fully removed is left as it is.
    std::error_code ignored;
    // remove_all deletes links themselves, never what they point at.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(strFolder).toStdString()), ignored);
}

} // namespace

QString SnapshotFolderPath()
{
    if (!g_strFolder.isEmpty())
        return g_strFolder;
    // For process 4321 under /tmp the pattern is /tmp/qvv-snapshots-4321-XXXXXX, and mkdtemp
    // replaces the six X's in place in pattern's buffer.
    QByteArray pattern = QFile::encodeName(Parent() + QLatin1Char('/') + QLatin1String(g_szPrefix) +
                                           QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    // mkdtemp makes the folder with mode 0700, and fails rather than reuse
    // anything that is already there.
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    g_strFolder = QFile::decodeName(pattern);
    if (!g_bPostRoutineAdded && QCoreApplication::instance() != nullptr) {
        qAddPostRoutine(RemoveSnapshotFolder);
        g_bPostRoutineAdded = true;
    }
    return g_strFolder;
}

QString SnapshotFilePath(int nCount)
{
    const QString strFolder = SnapshotFolderPath();
    if (strFolder.isEmpty())
        return {};
    return strFolder + QStringLiteral("/qvvs%1.png").arg(nCount);
}

QString NextSnapshotFilePath()
{
    // The counter has no lock, and it keeps rising after the folder is removed and remade.
    static int s_nNext = 0;
    return SnapshotFilePath(s_nNext++);
}

void RemoveSnapshotFolder()
{
    if (g_strFolder.isEmpty())
        return;
    RemoveTree(g_strFolder);
    g_strFolder.clear();
}

int RemoveStaleSnapshotFolders()
{
    const QByteArray parent = QFile::encodeName(Parent());
    DIR* pDir = ::opendir(parent.constData());
    if (pDir == nullptr)
        return 0;
    int nRemoved = 0;
    // The prefix length, without the array's terminating zero.
    const std::size_t nPrefix = sizeof g_szPrefix - 1;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const QByteArray name(pEntry->d_name);
        if (!name.startsWith(g_szPrefix))
            continue;
        // The id runs from the end of the prefix to the next dash. A name such as
        // qvv-snapshots-abc-Q1w2e3 fails toLong and is skipped.
        const int nDash = name.indexOf('-', static_cast<qsizetype>(nPrefix));
        if (nDash < 0)
            continue;
        bool bNumber = false;
        const long nPid = name.mid(static_cast<qsizetype>(nPrefix), nDash - static_cast<qsizetype>(nPrefix))
                              .toLong(&bNumber);
        if (!bNumber || nPid <= 0)
            continue;
        const QByteArray path = parent + '/' + name;
        struct stat info;
        // Only real folders (not links) of this user.
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        if (nPid == ::getpid() && QFile::encodeName(g_strFolder) == path)
            continue;
        // A process that still runs keeps its folder (EPERM: it runs, as
        // someone else).
        if (::kill(static_cast<pid_t>(nPid), 0) == 0 || errno != ESRCH)
            continue;
        RemoveTree(QFile::decodeName(path));
        ++nRemoved;
    }
    ::closedir(pDir);
    return nRemoved;
}

void SetSnapshotFolderParentForTest(const QString& strParent)
{
    g_strParent = strParent;
    g_strFolder.clear();
}
