#pragma once

#include "gui/AppMessages.h"
#include "snapshots/CSnapShot.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

// WM_SNAPSHOT_READY or WM_SNAPSHOT_FAILED with the snapshot record, which the
// event owns until the receiver takes it. An event dropped undelivered (its
// receiver is gone) deletes the record and with it the temporary file.
class CSnapshotEvent : public CAppEvent {
  public:
    CSnapshotEvent(int nMessage, std::unique_ptr<CSnapShot> pSnapshot);
    ~CSnapshotEvent() override;

    CSnapShot* Snapshot() const { return m_pSnapshot.get(); }
    std::unique_ptr<CSnapShot> TakeSnapshot() { return std::move(m_pSnapshot); }

  private:
    std::unique_ptr<CSnapShot> m_pSnapshot;
};

// The Snapshots page's address for snapshot workers. A worker may finish
// after the page is gone: the address is closed when its receiver is destroyed
// (automatically) and a post to a closed address is dropped.
class CSnapshotMailbox {
  public:
    // The mailbox closes itself when pReceiver is destroyed.
    static std::shared_ptr<CSnapshotMailbox> Create(QObject* pReceiver);

    explicit CSnapshotMailbox(QObject* pReceiver) : m_pReceiver(pReceiver) {}
    void Close();
    // Posts the event to the receiver; false (and the event is deleted) when
    // the mailbox is closed.
    bool Post(std::unique_ptr<CAppEvent> pEvent);

  private:
    std::mutex m_lock;
    QObject* m_pReceiver;
};

// The one worker that waits for the snapshot files of a Snapshots page, on a
// thread of its own, and reports each snapshot to the page.
//
// The engine writes a snapshot before its call returns, so a snapshot the
// engine said it could not take fails at once, without any wait, and a file
// is looked for at once. A file not complete yet is looked at again every
// interval until a bounded time after the snapshot was begun (two seconds),
// then the snapshot fails. A file counts as complete when it holds a complete
// PNG (the system has no exclusive open that would tell). An empty path (no
// private folder could be made) fails at once. Each snapshot is reported
// exactly once; those whose file is checked, in the order they were begun.
//
// The queue is shared by the UI thread (Begin) and the worker thread, under
// m_lock. Destroying the handler stops the worker; snapshots still waiting
// are dropped, and with them their files.
class SnapFileHandler {
  public:
    static constexpr std::chrono::milliseconds kWait{2000};
    static constexpr std::chrono::milliseconds kInterval{50};

    explicit SnapFileHandler(std::shared_ptr<CSnapshotMailbox> pNotifyWnd,
                             std::chrono::milliseconds wait = kWait,
                             std::chrono::milliseconds interval = kInterval);
    ~SnapFileHandler();
    SnapFileHandler(const SnapFileHandler&) = delete;
    SnapFileHandler& operator=(const SnapFileHandler&) = delete;

    // Hands one snapshot to the worker. bEngineWrote: whether the engine's
    // snapshot call succeeded; when it did not, the failure is posted at once.
    void Begin(std::unique_ptr<CSnapShot> pSnapshot, bool bEngineWrote = true);

  private:
    struct Pending {
        std::unique_ptr<CSnapShot> pSnapshot;
        std::chrono::steady_clock::time_point deadline;
    };
    void Run();
    void Report(int nMessage, std::unique_ptr<CSnapShot> pSnapshot);

    const std::shared_ptr<CSnapshotMailbox> m_hNotifyWnd;
    const std::chrono::milliseconds m_wait;
    const std::chrono::milliseconds m_interval;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Pending> m_arrPending; // m_lock
    bool m_bStopping = false;         // m_lock
    std::thread m_thread;
};

// What the Snapshots page's BeginSnapshot does with the path the view chose:
// makes the record (taken now, from the recording strSourceName at media time
// nMediaTime ms, full path strSourcePath) and hands it to the window's
// worker. bEngineWrote: whether the engine's snapshot call succeeded.
void BeginSnapshotWork(SnapFileHandler& worker, const QString& strPath, const QString& strSourceName,
                       std::int64_t nMediaTime, bool bEngineWrote = true, const QString& strSourcePath = {});
