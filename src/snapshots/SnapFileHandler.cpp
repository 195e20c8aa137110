#include "snapshots/SnapFileHandler.h"

#include "snapshots/CImageEx.h"

#include <QCoreApplication>
#include <QObject>

CSnapshotEvent::CSnapshotEvent(int nMessage, std::unique_ptr<CSnapShot> pSnapshot)
    : CAppEvent(nMessage, reinterpret_cast<std::intptr_t>(pSnapshot.get()), 0),
      m_pSnapshot(std::move(pSnapshot))
{
}

CSnapshotEvent::~CSnapshotEvent() = default;

std::shared_ptr<CSnapshotMailbox> CSnapshotMailbox::Create(QObject* pReceiver)
{
    auto pMailbox = std::make_shared<CSnapshotMailbox>(pReceiver);
    std::weak_ptr<CSnapshotMailbox> pWeak = pMailbox;
    // destroyed() is emitted before Qt drops the receiver's posted events,
    // so after Close nothing new can reach a dying receiver.
    QObject::connect(pReceiver, &QObject::destroyed, [pWeak] {
        if (auto pLocked = pWeak.lock())
            pLocked->Close();
    });
    return pMailbox;
}

void CSnapshotMailbox::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pReceiver = nullptr;
}

bool CSnapshotMailbox::Post(std::unique_ptr<CAppEvent> pEvent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pReceiver == nullptr)
        return false;
    QCoreApplication::postEvent(m_pReceiver, pEvent.release());
    return true;
}

SnapFileHandler::SnapFileHandler(std::shared_ptr<CSnapshotMailbox> pNotifyWnd, std::chrono::milliseconds wait,
                                 std::chrono::milliseconds interval)
    : m_hNotifyWnd(std::move(pNotifyWnd)), m_wait(wait), m_interval(interval), m_thread([this] { Run(); })
{
}

SnapFileHandler::~SnapFileHandler()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SnapFileHandler::Begin(std::unique_ptr<CSnapShot> pSnapshot, bool bEngineWrote)
{
    if (!bEngineWrote || pSnapshot->GetPath().isEmpty()) {
        Report(WM_SNAPSHOT_FAILED, std::move(pSnapshot));
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_arrPending.push_back({std::move(pSnapshot), std::chrono::steady_clock::now() + m_wait});
    }
    m_wake.notify_all();
}

void SnapFileHandler::Report(int nMessage, std::unique_ptr<CSnapShot> pSnapshot)
{
    if (m_hNotifyWnd)
        m_hNotifyWnd->Post(std::make_unique<CSnapshotEvent>(nMessage, std::move(pSnapshot)));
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
        lock.unlock();
        const bool bComplete = CImageEx::IsCompletePng(strPath);
        const bool bLastLook = !bComplete && std::chrono::steady_clock::now() >= deadline;
        lock.lock();
        if (m_bStopping)
            return;
        if (bComplete || bLastLook) {
            std::unique_ptr<CSnapShot> pSnapshot = std::move(m_arrPending.front().pSnapshot);
            m_arrPending.pop_front();
            lock.unlock();
            Report(bComplete ? WM_SNAPSHOT_READY : WM_SNAPSHOT_FAILED, std::move(pSnapshot));
            lock.lock();
            continue;
        }
        m_wake.wait_for(lock, m_interval, [this] { return m_bStopping; });
    }
}

void BeginSnapshotWork(SnapFileHandler& worker, const QString& strPath, const QString& strSourceName,
                       std::int64_t nMediaTime, bool bEngineWrote, const QString& strSourcePath)
{
    auto pSnapshot = std::make_unique<CSnapShot>(strPath, strSourceName, nMediaTime);
    pSnapshot->SetSourcePath(strSourcePath);
    worker.Begin(std::move(pSnapshot), bEngineWrote);
}
