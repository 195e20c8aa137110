#include "snapshots/SnapFileHandler.h"

#include "snapshots/CImageEx.h"

#include <QCoreApplication>
#include <QObject>

#include <thread>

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

SnapFileHandler::SnapFileHandler(std::unique_ptr<CSnapShot> pSnapshot,
                                 std::shared_ptr<CSnapshotMailbox> pNotifyWnd)
    : m_pSnapshot(std::move(pSnapshot)), m_hNotifyWnd(std::move(pNotifyWnd))
{
}

void SnapFileHandler::Start(std::unique_ptr<CSnapShot> pSnapshot,
                            std::shared_ptr<CSnapshotMailbox> pNotifyWnd, int nAttempts,
                            std::chrono::milliseconds interval)
{
    auto pHandler = std::make_unique<SnapFileHandler>(std::move(pSnapshot), std::move(pNotifyWnd));
    pHandler->m_nAttempts = nAttempts;
    pHandler->m_interval = interval;
    std::thread([pWorker = std::move(pHandler)] { pWorker->Run(); }).detach();
}

void SnapFileHandler::Run()
{
    const QString strPath = m_pSnapshot->GetPath();
    bool bOk = false;
    if (!strPath.isEmpty()) {
        for (int nAttempt = 0; nAttempt < m_nAttempts; ++nAttempt) {
            if (nAttempt > 0)
                std::this_thread::sleep_for(m_interval);
            if (CImageEx::IsCompletePng(strPath)) {
                bOk = true;
                break;
            }
        }
    }
    if (m_hNotifyWnd)
        m_hNotifyWnd->Post(std::make_unique<CSnapshotEvent>(bOk ? WM_SNAPSHOT_READY : WM_SNAPSHOT_FAILED,
                                                            std::move(m_pSnapshot)));
}

void BeginSnapshotWork(const QString& strPath, const QString& strSourceName, std::int64_t nMediaTime,
                       const std::shared_ptr<CSnapshotMailbox>& pMailbox, const QString& strSourcePath)
{
    auto pSnapshot = std::make_unique<CSnapShot>(strPath, strSourceName, nMediaTime);
    pSnapshot->m_strSourcePath = strSourcePath;
    SnapFileHandler::Start(std::move(pSnapshot), pMailbox);
}
