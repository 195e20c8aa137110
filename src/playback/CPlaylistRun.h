#pragma once

#include "library/CPlayItem.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <string>

// The entries of a playlist (.asx) the view plays, one after another, each
// loaded as a video of its own (with its own frame index), never the
// playlist itself. Only the package's files its entries name are played; the
// others are said with the reason. An entry refused or failed when it is
// loaded is skipped, with its reason, and the run goes on.
class CPlaylistRun {
  public:
    // The folder what a file refers to is kept to: the package when the file
    // lies in it, else (a file opened on its own) empty, which keeps it to
    // the file's own folder.
    static std::string BoundOf(const std::string& path, const std::string& packageDir);

    // Reads the playlist `item` names. False when none of its entries may be
    // played; Why() then says why.
    bool Start(const CPlayItem& item, const std::string& packageDir);
    void Clear();
    // Whether a playlist is being played (or was, until Clear).
    bool IsRunning() const { return !m_playlist.strPath.empty(); }
    const CPlayItem& Playlist() const { return m_playlist; }
    // The next entry as an item with the playlist's microphone names; false
    // at the end of the run.
    bool Next(CPlayItem& item);
    // The entry Next gave last was not played: why, as plain text (e.g.
    // "holds a list of addresses, not a recording").
    void Skip(const QString& strWhy);
    // Whether an entry given by Next was not skipped.
    bool PlayedAny() const { return m_nTaken > m_nSkipped; }
    // What became of the entries that were not played, as plain text with
    // the names from the package isolated, e.g. "list.asx: 1 of 2 entries
    // played; entry 1 (http://host/a.mp4) names a network address, not
    // opened"; empty when all are played.
    const QString& Why() const { return m_strWhy; }

  private:
    struct Planned {
        int nEntry = 0;
        std::string reference;
        std::string path;
    };
    void Summarise();

    CPlayItem m_playlist;
    QString m_strName;
    int m_nEntries = 0;
    std::deque<Planned> m_arrRest;
    Planned m_current;
    int m_nTaken = 0;
    int m_nSkipped = 0;
    // Each entry not played, with its reason, in the order it was found.
    QStringList m_arrNotPlayed;
    QString m_strWhy;
};
