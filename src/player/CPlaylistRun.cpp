/*
 * Reads an .asx playlist through CAsxPlaylist and queues the paths the reader reports as playable,
 * building one line of text for what it did not take. Start clears any earlier run, keeps the
 * playlist's item as a template and fills the queue. Next then hands out copies of that template,
 * each carrying the next queued path, until the queue is empty. BoundOf picks the folder the
 * reader is held to.
 */
#include "player/CPlaylistRun.h"

#include "gui/PackageText.h"
#include "library/CAsxPlaylist.h"
#include "library/PackagePlace.h"

#include <QStringList>

#include <filesystem>

std::string CPlaylistRun::BoundOf(const std::string& path, const std::string& packageDir)
{
    if (packageDir.empty())
        return {};
    // A path outside the package gets an empty bound, the same as when there is no package.
    return PlaceInPackage(packageDir, path).place == PackagePlace::inside ? packageDir : std::string();
}

void CPlaylistRun::Clear()
{
    m_playlist = {};
    m_arrRest.clear();
    m_strWhy.clear();
}

bool CPlaylistRun::Start(const CPlayItem& item, const std::string& packageDir)
{
    Clear();
    m_playlist = item;
    CAsxPlaylist playlist;
    const QString name = IsolatedText(std::filesystem::path(item.strPath).filename().string());
    if (!playlist.Read(item.strPath, BoundOf(item.strPath, packageDir))) {
        // A read failure leaves the queue empty; the reason is the file name followed by the
        // reader's error.
        m_strWhy = name + QStringLiteral(": ") + QString::fromStdString(playlist.Error());
        return false;
    }
    for (std::string& path : playlist.PlayablePaths())
        m_arrRest.push_back(std::move(path));
    // Each entry's reason, the playlist's own address isolated in it.
    QStringList arrWhy;
    int nEntry = 0;
    for (const CAsxPlaylist::Entry& entry : playlist.Entries()) {
        ++nEntry;
        // nEntry counts every entry, played or not, so the numbers in the reasons run from 1 in
        // the playlist's order; only entries with an empty path get a reason.
        if (entry.path.empty())
            arrWhy << QStringLiteral("entry %1 (%2) %3")
                          .arg(nEntry)
                          .arg(IsolatedText(entry.reference), QString::fromStdString(entry.refusal));
    }
    if (playlist.Entries().empty())
        arrWhy << QStringLiteral("no entries");
    // The first reason, and how many more: the state pane holds one line.
    if (!arrWhy.isEmpty())
        m_strWhy =
            name + QStringLiteral(": ") + arrWhy.front() +
            (arrWhy.size() > 1 ? QStringLiteral("; %1 more not opened").arg(arrWhy.size() - 1) : QString());
    // This can return true while Why is not empty: some entries are queued and the reason
    // describes the skipped ones.
    return !m_arrRest.empty();
}

bool CPlaylistRun::Next(CPlayItem& item)
{
    if (m_arrRest.empty())
        return false;
    item = m_playlist;
    item.strPath = std::move(m_arrRest.front());
    m_arrRest.pop_front();
    return true;
}
