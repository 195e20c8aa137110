#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CSnapShotWnd;
class CThumbnailListCtrl;

// Gives each snapshot the SHA-256 of the recording it came from, once that
// is known: at once when the hash was known when the snapshot joined the
// page, else when the recording's hash arrives. Saved files then name it,
// and the viewer's tooltip shows it.
class CSnapshotSourceHashes : public QObject {
    Q_OBJECT

  public:
    // The hash of a file as it is now, or empty when not known.
    using Lookup = std::function<QString(const QString& path)>;

    CSnapshotSourceHashes(CThumbnailListCtrl& list, Lookup lookup);

    // A file's hash became known.
    void OnFileHashed(const QString& path, const QString& sha256);

    // The viewer's tooltip: its source video and, once known, that video's hash.
    static QString ToolTipOf(const CSnapShotWnd& viewer);

  private:
    void OnSnapshotAdded(CSnapShotWnd* pViewer);
    static void SetHash(CSnapShotWnd& viewer, const QString& sha256);

    CThumbnailListCtrl& m_list;
    Lookup m_lookup;
};
