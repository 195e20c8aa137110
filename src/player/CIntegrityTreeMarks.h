#pragma once

#include "integrity/EventFiles.h"
#include "player/CPackageIntegrity.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class ParentFolder;

// Shows on the play list tree where each video stands against the package's
// checksum list: a small mark in a column beside its label and a tooltip
// with the hash: verified, DIFFERS (the row in red, with the listed and the
// found hash), not listed, being hashed (with how far), or why it has no
// hash, and once checked the video's timeline ("Timeline: 250 frames, no
// gaps", or the count of findings). An event's mark says what the list
// lists that the package lacks.
// A playlist's row says which of its entries are played and why the others
// are not.
//
// Selecting an event (or anything in it) has its files hashed first; the
// tree's context menu hashes the whole package.
//
// A change of a file's state is not written to its row at once: the rows
// changed are written together, in the tree's order, a few milliseconds'
// worth at a time with the mark column's sizing suspended, and the window
// handles its other events between two batches. Written one by one, each
// row had the mark column measured over the rows again: an event of 8,000
// files held up the window for seconds.
class CIntegrityTreeMarks : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMarkColumn = 1;

    CIntegrityTreeMarks(QTreeWidget& tree, CPackageIntegrity& integrity);

    // The tree was filled anew from the library below `packageDir`.
    void OnTreeFilled(const std::string& packageDir);

    // The mark and tooltip a video's row shows now.
    QString MarkOf(const std::string& path) const;
    QString ToolTipOf(const std::string& path) const;

  private:
    static QString MarkOf(const CPackageIntegrity::FileState& state);
    QString ToolTipOf(const std::string& path, const CPackageIntegrity::FileState& state) const;
    QString HashToolTipOf(const std::string& path, const CPackageIntegrity::FileState& state) const;
    void OnCurrentItemChanged(QTreeWidgetItem* pItem);
    void OnFileStateChanged(const QString& path);
    // Writes the rows changed since the last batch, or as many as fit in
    // one batch's time; the rest wait for the next.
    void ApplyChangedRows();
    void UpdateVideo(QTreeWidgetItem* pItem, const std::string& path);
    void UpdateEvents();
    void UpdateAll();
    void ShowMenu(const QPoint& where);
    static ParentFolder* EventOf(const QTreeWidgetItem* pItem);

    QTreeWidget& m_tree;
    CPackageIntegrity& m_integrity;
    // The video rows by path, and their place in the tree's order. The keys
    // are the library's own paths: the rows, and this map with them, go
    // before the library they show.
    struct VideoRow {
        QTreeWidgetItem* pItem = nullptr;
        std::size_t nOrder = 0;
    };
    std::unordered_map<std::string_view, VideoRow> m_videoItems;
    // The rows in the tree's order, with their paths (as above).
    std::vector<std::pair<QTreeWidgetItem*, std::string_view>> m_arrRows;
    // The rows (by their order) whose file's state changed since they were
    // written, and the timer that writes them.
    std::set<std::size_t> m_changedRows;
    QTimer m_applyTimer;
    // What each playlist's entries come to, read when the tree was filled
    // (keys as above).
    std::unordered_map<std::string_view, QString> m_playlistNotes;
};
