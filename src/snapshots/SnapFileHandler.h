#pragma once

#include "gui/AppMessages.h"
#include "snapshots/CSnapShot.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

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

// The main window's address for snapshot workers. A worker may finish after
// the window is gone: the address is closed when its receiver is destroyed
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

// The worker that waits for one snapshot file on a detached thread of its
// own and reports to the main window.
//
// The engine writes the snapshot before its call returns, so the first look
// is at once; while the file is not there yet it looks again every 2 s, 100
// looks in all. A file counts as finished when it holds a complete PNG (the
// system has no exclusive open that would tell). An empty path (no private
// folder could be made) fails at once.
class SnapFileHandler {
  public:
    SnapFileHandler(std::unique_ptr<CSnapShot> pSnapshot, std::shared_ptr<CSnapshotMailbox> pNotifyWnd);

    // Starts the worker on a detached thread.
    static void Start(std::unique_ptr<CSnapShot> pSnapshot, std::shared_ptr<CSnapshotMailbox> pNotifyWnd,
                      int nAttempts = kAttempts, std::chrono::milliseconds interval = kInterval);

    // Waits for the file and posts the result; runs on the worker's thread.
    void Run();

    static constexpr int kAttempts = 100;
    static constexpr std::chrono::milliseconds kInterval{2000};
    int m_nAttempts = kAttempts;
    std::chrono::milliseconds m_interval = kInterval;

  private:
    std::unique_ptr<CSnapShot> m_pSnapshot;
    std::shared_ptr<CSnapshotMailbox> m_hNotifyWnd;
};

// What the main frame's BeginSnapshot does with the path the view chose:
// makes the record (taken now, from the recording strSourceName at media time
// nMediaTime ms) and starts its worker, which posts to pMailbox's receiver.
void BeginSnapshotWork(const QString& strPath, const QString& strSourceName, std::int64_t nMediaTime,
                       const std::shared_ptr<CSnapshotMailbox>& pMailbox, const QString& strSourcePath = {});
