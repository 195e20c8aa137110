#pragma once

#include "snapshots/CSnapShot.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// How one snapshot ended, as the worker reports it: its file is ready, or it
// failed; and the snapshot record, which the report holds until a receiver
// takes it. Copies of a report share the one record (a queued call copies
// its arguments). A report that nobody takes deletes the record, and with it
// the temporary file, when its last copy goes: a report to a receiver that is
// gone leaves nothing behind.
//
// Threads: a report is made whole on the worker thread and handed over; from
// then on only the receiver's thread touches the record.
class CSnapshotReport {
  public:
    enum class Outcome { Ready, Failed };

    CSnapshotReport() = default;
    CSnapshotReport(Outcome outcome, std::unique_ptr<CSnapShot> pSnapshot);

    Outcome GetOutcome() const { return m_outcome; }
    // The record while nobody has taken it; nullptr after.
    const CSnapShot* Snapshot() const { return m_pRecord ? m_pRecord->get() : nullptr; }
    // Hands the record to the caller, once: later calls, through any copy,
    // get nullptr.
    std::unique_ptr<CSnapShot> TakeSnapshot() const;

  private:
    Outcome m_outcome = Outcome::Failed;
    std::shared_ptr<std::unique_ptr<CSnapShot>> m_pRecord;
};
Q_DECLARE_METATYPE(CSnapshotReport)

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
// Reports reach the receiver as queued calls on the receiver's thread, never
// inside Begin, whichever thread makes them. Qt drops a call to a receiver
// that is gone, and the report's record with it; the receiver may go before
// the handler. The handler itself lives on the thread that made it (the UI
// thread), and its worker thread ends before it does, so nothing is emitted
// by a handler half destroyed.
//
// The queue is shared by the UI thread (Begin) and the worker thread, under
// m_lock. Destroying the handler stops the worker; snapshots still waiting
// are dropped, and with them their files.
class SnapFileHandler : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kWait{2000};
    static constexpr std::chrono::milliseconds kInterval{50};

    // Reports go to slot, a member function of pReceiver or a function that
    // runs on pReceiver's thread while pReceiver lives.
    template <class Receiver, class Slot>
    SnapFileHandler(Receiver* pReceiver, Slot slot, std::chrono::milliseconds wait = kWait,
                    std::chrono::milliseconds interval = kInterval)
        : m_wait(wait), m_interval(interval)
    {
        connect(this, &SnapFileHandler::SnapshotReported, pReceiver, slot, Qt::QueuedConnection);
        m_thread = std::thread([this] { Run(); });
    }
    ~SnapFileHandler() override;
    SnapFileHandler(const SnapFileHandler&) = delete;
    SnapFileHandler& operator=(const SnapFileHandler&) = delete;

    // Hands one snapshot to the worker. bEngineWrote: whether the engine's
    // snapshot call succeeded; when it did not, the failure is reported at
    // once.
    void Begin(std::unique_ptr<CSnapShot> pSnapshot, bool bEngineWrote = true);

  signals:
    // Emitted on the worker thread, or on Begin's for a failure known at once.
    void SnapshotReported(const CSnapshotReport& report);

  private:
    struct Pending {
        std::unique_ptr<CSnapShot> pSnapshot;
        std::chrono::steady_clock::time_point deadline;
    };
    void Run();
    void Report(CSnapshotReport::Outcome outcome, std::unique_ptr<CSnapShot> pSnapshot);

    const std::chrono::milliseconds m_wait;
    const std::chrono::milliseconds m_interval;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Pending> m_arrPending; // m_lock
    bool m_bStopping = false;         // m_lock
    std::thread m_thread;
};
