/*
 * Reports share one record through a shared pointer to a unique pointer. The handler keeps a queue
 * of pending snapshots under m_lock: Begin adds to it and wakes the worker. Run checks the oldest
 * file with the lock released and reports it as ready or failed. The destructor raises m_bStopping
 * and joins the thread.
 */
#include "snapshots/SnapFileHandler.h"

#include "snapshots/CImageEx.h"

CSnapshotReport::CSnapshotReport(Outcome outcome, std::unique_ptr<CSnapShot> pSnapshot)
    : m_outcome(outcome), m_pRecord(std::make_shared<std::unique_ptr<CSnapShot>>(std::move(pSnapshot)))
{
}

std::unique_ptr<CSnapShot> CSnapshotReport::TakeSnapshot() const
{
    // Moving out leaves the shared pointer empty, so later takes through any copy return nullptr.
    // A default-made report has no record and also gives nullptr.
    return m_pRecord ? std::move(*m_pRecord) : nullptr;
}

SnapFileHandler::~SnapFileHandler()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The flag is set under the lock, so the worker cannot miss it between checking its
        // predicate and going to sleep.
        m_bStopping = true;
    }
    m_wake.notify_all();
    // The join comes before the members are destroyed, so Run never touches a queue that is
    // already gone.
    m_thread.join();
}

void SnapFileHandler::Begin(std::unique_ptr<CSnapShot> pSnapshot, bool bEngineWrote)
{
    // This report is emitted on the caller's thread but still reaches the receiver as a queued
    // call.
    if (!bEngineWrote || pSnapshot->GetPath().isEmpty()) {
        Report(CSnapshotReport::Outcome::Failed, std::move(pSnapshot));
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The deadline is counted from Begin: with a wait of 2000 ms, a snapshot begun at t fails
        // on the first check at or after t + 2 s that finds no complete file.
        m_arrPending.push_back({std::move(pSnapshot), std::chrono::steady_clock::now() + m_wait});
    }
    m_wake.notify_all();
}

void SnapFileHandler::Report(CSnapshotReport::Outcome outcome, std::unique_ptr<CSnapShot> pSnapshot)
{
    // The queued call keeps a copy; this one goes when the emit returns.
    emit SnapshotReported(CSnapshotReport(outcome, std::move(pSnapshot)));
}

void SnapFileHandler::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStopping || !m_arrPending.empty(); });
        if (m_bStopping)
            return;
        // The oldest snapshot first: it is reported before any later one.
        Pending& pending = m_arrPending.front();
        const QString strPath = pending.pSnapshot->GetPath();
        const auto deadline = pending.deadline;
        // The lock is released while the file is read, so Begin is never blocked by the disk.
        lock.unlock();
        const bool bComplete = CImageEx::IsCompletePng(strPath);
        // The last look is decided after the check, so a file found complete after the deadline
        // still counts as Ready.
        const bool bLastLook = !bComplete && std::chrono::steady_clock::now() >= deadline;
        lock.lock();
        // A stop that comes during the check ends the loop without a report; the record goes with
        // the queue.
        if (m_bStopping)
            return;
        if (bComplete || bLastLook) {
            std::unique_ptr<CSnapShot> pSnapshot = std::move(m_arrPending.front().pSnapshot);
            m_arrPending.pop_front();
            // The report is emitted without the lock held.
            lock.unlock();
            Report(bComplete ? CSnapshotReport::Outcome::Ready : CSnapshotReport::Outcome::Failed,
                   std::move(pSnapshot));
            lock.lock();
            continue;
        }
        // Only a stop ends this wait early. A new snapshot's notify does not, since the front
        // snapshot is checked again after one interval anyway.
        m_wake.wait_for(lock, m_interval, [this] { return m_bStopping; });
    }
}
