#pragma once

#include "library/CPlayItem.h"

#include <QString>

#include <deque>
#include <string>

// The entries of a playlist (.asx) the view plays, one after another, each
// loaded as a video of its own (with its own frame index), never the
// playlist itself. Only the package's files its entries name are played; the
// others are said with the reason.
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
    // The next entry as an item with the playlist's microphone names; false
    // at the end of the run.
    bool Next(CPlayItem& item);
    // Why the playlist or some of its entries are not played, as plain text
    // with the names from the package isolated, e.g. "list.asx: entry 1
    // (http://host/a.mp4) names a network address, not opened"; empty when
    // all are played.
    const QString& Why() const { return m_strWhy; }

  private:
    CPlayItem m_playlist;
    std::deque<std::string> m_arrRest;
    QString m_strWhy;
};
