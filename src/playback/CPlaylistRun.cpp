/*
 * Reads a playlist and hands out its playable entries one at a time, keeping a one-line account of
 * what did not play. Start resets the run and reads the file. Refused entries become reasons, and
 * the others are queued. Next takes the front of the queue into a copy of the playlist's item.
 * Skip records the entry taken last as skipped. Each change rebuilds the summary line.
 */
#include "playback/CPlaylistRun.h"

#include "gui/PackageText.h"
#include "library/CAsxPlaylist.h"
#include "library/PackagePlace.h"

#include <filesystem>

namespace {

// The reasons the state pane's one line names one by one; the rest are
// counted.
constexpr qsizetype kNamedReasons = 3;

} // namespace

// A bound is given to the reader only for a playlist that lies inside the package folder;
// otherwise it gets an empty one.
std::string CPlaylistRun::BoundOf(const std::string& path, const std::string& packageDir)
{
    if (packageDir.empty())
        return {};
    return PlaceInPackage(packageDir, path).place == PackagePlace::inside ? packageDir : std::string();
}

void CPlaylistRun::Clear()
{
    m_playlist = {};
    m_strName.clear();
    m_nEntries = 0;
    m_arrRest.clear();
    m_current = {};
    m_nTaken = 0;
    m_nSkipped = 0;
    m_arrNotPlayed.clear();
    m_strWhy.clear();
}

bool CPlaylistRun::Start(const CPlayItem& item, const std::string& packageDir)
{
    Clear();
    m_playlist = item;
    CAsxPlaylist playlist;
    // The name is set before reading so that a read error can already be prefixed with it.
    m_strName = IsolatedText(std::filesystem::path(item.strPath).filename().string());
    if (!playlist.Read(item.strPath, BoundOf(item.strPath, packageDir))) {
        m_strWhy = m_strName + QStringLiteral(": ") + QString::fromStdString(playlist.Error());
        return false;
    }
    // Each entry's reason, the playlist's own address isolated in it.
    int nEntry = 0;
    for (const CAsxPlaylist::Entry& entry : playlist.Entries()) {
        ++nEntry;
        // An entry with no path was refused by the reader. It is recorded by its 1-based number
        // and is not queued.
        if (entry.path.empty())
            m_arrNotPlayed << QStringLiteral("entry %1 (%2) %3")
                                  .arg(nEntry)
                                  .arg(IsolatedText(entry.reference), QString::fromStdString(entry.refusal));
        else
            m_arrRest.push_back({nEntry, entry.reference, entry.path});
    }
    m_nEntries = nEntry;
    if (playlist.Entries().empty())
        m_arrNotPlayed << QStringLiteral("no entries");
    Summarise();
    // Reading can succeed and still leave nothing to play; the caller then gets false.
    return !m_arrRest.empty();
}

bool CPlaylistRun::Next(CPlayItem& item)
{
    if (m_arrRest.empty())
        return false;
    m_current = std::move(m_arrRest.front());
    m_arrRest.pop_front();
    ++m_nTaken;
    item = m_playlist;
    item.strPath = m_current.path;
    Summarise();
    return true;
}

void CPlaylistRun::Skip(const QString& strWhy)
{
    // At most one skip per taken entry, and none before the first entry is taken.
    if (m_nTaken == 0 || m_nSkipped == m_nTaken)
        return;
    ++m_nSkipped;
    m_arrNotPlayed << QStringLiteral("entry %1 (%2) %3, skipped")
                          .arg(m_current.nEntry)
                          .arg(IsolatedText(m_current.reference), strWhy);
    Summarise();
}

void CPlaylistRun::Summarise()
{
    m_strWhy.clear();
    if (m_arrNotPlayed.isEmpty())
        return;
    // The state pane holds one line: how many entries played (once one did),
    // the first reasons, and how many more.
    QStringList arrParts;
    if (PlayedAny())
        arrParts << QStringLiteral("%1 of %2 entries played").arg(m_nTaken - m_nSkipped).arg(m_nEntries);
    arrParts << m_arrNotPlayed.mid(0, kNamedReasons);
    // With 5 reasons, the first 3 are named and "2 more not opened" follows.
    if (m_arrNotPlayed.size() > kNamedReasons)
        arrParts << QStringLiteral("%1 more not opened").arg(m_arrNotPlayed.size() - kNamedReasons);
    m_strWhy = m_strName + QStringLiteral(": ") + arrParts.join(QStringLiteral("; "));
}
