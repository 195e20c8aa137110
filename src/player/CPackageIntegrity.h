#pragma once

#include "auditdlg/CEventFilesPage.h"
#include "integrity/CHashScheduler.h"
#include "integrity/CPackageManifest.h"
#include "integrity/FileCheck.h"

#include "frames/CTimelineQueue.h"
#include "library/CPackageChecksums.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class ParentFolder;

// The hashes of the open package's evidence files for the window: hashing on
// background threads (one per disk), the package's checksum list read on a
// thread of its own, and every result put against that list. Each video
// once hashed has its timeline checked, on a thread of its own, and the
// files of an event asked for are listed on another. The threads only hand
// their news to this object by queued calls (TakeInNews, OnManifestRead,
// OnTimelineChecked, OnEventListed); everything else happens on the
// window's thread, which alone reads and changes the states kept here. Every
// thread ends before this object goes, and a call still queued then is
// dropped with it. It is the open package's checksum state
// (CPackage::Checksums).
class CPackageIntegrity : public QObject, public CPackageChecksums {
    Q_OBJECT

  public:
    // Where a file stands now, for marks and tooltips.
    struct FileState {
        enum class Phase { unknown, queued, hashing, done };
        Phase phase = Phase::unknown;
        std::int64_t done = 0;
        std::int64_t total = 0;
        FileCheck check; // when done
    };

    explicit CPackageIntegrity(QObject* pParent = nullptr);
    ~CPackageIntegrity() override;

    // A package was opened: forgets the states of the last one (results stay
    // known while the files are unchanged) and reads the package's list.
    // `events` are copies of what the library lists.
    void OpenPackage(const std::string& packageDir, std::vector<EventPaths> events);
    // Hashes the event's files before anything queued, and makes it the
    // event whose files a printed report lists.
    void RequestEvent(const EventPaths& event);
    // Hashes every file of every event of the package.
    void RequestAll();

    FileState StateOf(const std::string& path) const;
    // A video's timeline once checked: "250 frames, no gaps", "200 frames,
    // 1 finding"; empty while not checked, or when its frames cannot be
    // read (the window says why when it plays).
    QString TimelineOf(const std::string& path) const;
    // The SHA-256 of a file as it is now, or empty when not (yet) known.
    QString KnownSha256(const QString& path) const;
    std::string KnownSha256(const std::string& strPath) const override;
    // The event's files checked now: known hashes as they are, the others
    // hashed here and now (on this thread; for printing).
    std::vector<FileCheck> CheckEventNow(const EventPaths& event);
    // The same for the event last asked for, with the list's name: the
    // closing pages of a printed audit report.
    ReportEventFiles CurrentEventFilesNow();

    bool HasManifest() const { return m_pManifest != nullptr; }
    // Whether any file is asked for, queued or being read.
    bool IsHashing() const { return m_nListing > 0 || !m_pending.empty() || m_pScheduler->IsBusy(); }
    // "manifest-sha256.txt", or empty while none was read.
    std::string ManifestName() const override;
    // What the list lists that the package lacks, and its bad lines, as text
    // lines ("" when there is nothing to say).
    QString ManifestProblems() const;
    const std::string& PackageDir() const { return m_strPackageDir; }

  signals:
    // A file's state changed (queued, progress, result, its timeline).
    void FileStateChanged(const QString& path);
    // A file's hash became known.
    void FileHashed(const QString& path, const QString& sha256);
    // The package's checksum list was read (or found missing): every state changed.
    void ManifestRead();

  private:
    // The hashing threads' news taken in, a few milliseconds' worth at a
    // time: with thousands of small files, the news of hundreds arrived
    // between two turns of the window's events, and all were taken in at
    // once.
    void TakeInNews();
    // The news of a hashing thread and the list read, on this object's thread.
    void OnHashNews(HashNews news);
    // pManifest is null when the package has none.
    void OnManifestRead(unsigned nGeneration, std::unique_ptr<CPackageManifest> pManifest);
    // A video's timeline checked, on this object's thread.
    void OnTimelineChecked(CTimelineQueue::Outcome outcome);

    // An event's files are listed on a thread of their own (finding its
    // metadata files looks at every file of its folders), which hands them
    // to this object's thread (OnEventListed) to be asked for.
    void AskForList(EventPaths event, bool urgent);
    void ListEvents();
    void OnEventListed(unsigned nGeneration, std::vector<EventFile> files, bool urgent);
    void StopLister();

    FileCheck MakeCheck(const EventFile& file, FileHashResult hash) const;
    // Files asked for are taken in a few milliseconds' worth at a time
    // (TakeInRequests), and the window handles its other events between
    // two: taken in at once, the 8,000 files of one event held it up for a
    // tenth of a second.
    void Request(std::vector<EventFile> files, bool urgent);
    void TakeInRequests();
    // A file's state as asked for: known, or waiting for its hash (then its
    // path is added to `toHash`).
    void TakeIn(const EventFile& file, std::vector<std::string>& toHash);
    void StopManifestThread();
    // Has a hashed video's timeline checked, once per package.
    void RequestTimeline(const std::string& path);

    std::unique_ptr<CHashScheduler> m_pScheduler;
    // The hashing threads' news: handed over (m_newsMutex), and being taken
    // in (this object's thread).
    std::mutex m_newsMutex;
    std::deque<HashNews> m_newsInbox;
    std::deque<HashNews> m_news;
    QTimer m_newsTimer;
    // The requests not yet taken in whole, the most urgent first. The files
    // of one go to the scheduler together once all are taken in, so an
    // event's files are hashed in their order.
    struct PendingRequest {
        std::vector<EventFile> files;
        std::size_t nNext = 0;
        bool bUrgent = false;
        std::vector<std::string> toHash;
    };
    std::deque<PendingRequest> m_pending;
    QTimer m_requestTimer;
    std::string m_strPackageDir;
    // Shared with the list's thread, which reads it; never changed once set.
    std::shared_ptr<const std::vector<EventPaths>> m_pEvents =
        std::make_shared<const std::vector<EventPaths>>();
    EventPaths m_currentEvent;
    std::unique_ptr<CPackageManifest> m_pManifest;
    std::thread m_manifestThread;
    std::atomic<bool> m_bStopManifest{false}; // set on this thread, read by the list's thread
    unsigned m_nGeneration = 0;
    // Every file asked about in this package, by path.
    std::unordered_map<std::string, EventFile> m_files;
    std::unordered_map<std::string, FileState> m_states;
    // The videos whose timelines were asked for, and the summaries of those
    // checked, in this package.
    std::unordered_map<std::string, QString> m_timelines;
    // Last: its thread posts to this object until it goes.
    std::unique_ptr<CTimelineQueue> m_pTimelines;
    // The events to list, the most urgent first (m_listMutex), and how many
    // asked for are not yet handed back (this object's thread only).
    struct ListJob {
        EventPaths event;
        bool bUrgent = false;
        unsigned nGeneration = 0;
    };
    std::mutex m_listMutex;
    std::condition_variable m_listWake;
    std::deque<ListJob> m_listJobs;
    bool m_bStopLister = false;
    int m_nListing = 0;
    std::thread m_listThread; // joined first when this object goes
};
