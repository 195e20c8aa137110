/*
 * Runs one worker thread, started in the constructor, that takes queued players oldest first,
 * stops and releases each outside the lock, then runs its after callback; Retire only queues a
 * player and wakes the thread.
 */
#include "engine/CPlayerRetirement.h"

#include <utility>

CPlayerRetirement::CPlayerRetirement() : m_thread([this] { Loop(); }) {}

CPlayerRetirement::~CPlayerRetirement()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CPlayerRetirement::Retire(VlcPlayerPtr pPlayer, std::function<void()> after)
{
    if (!pPlayer)
        return;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_arrJobs.push_back({std::move(pPlayer), std::move(after)});
    }
    m_wake.notify_one();
}

void CPlayerRetirement::SetBeforeStopHook(std::function<void()> hook)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_beforeStop = std::move(hook);
}

bool CPlayerRetirement::Idle()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_arrJobs.empty() && !m_bBusy;
}

void CPlayerRetirement::Loop()
{
    for (;;) {
        Job job;
        std::function<void()> beforeStop;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // Busy is cleared only here, back under the lock, so Idle stays false from the moment
            // a job is taken until its after callback has run.
            m_bBusy = false;
            m_wake.wait(guard, [this] { return m_bStop || !m_arrJobs.empty(); });
            // Every player handed over is stopped, also when the owner goes.
            if (m_arrJobs.empty())
                return;
            job = std::move(m_arrJobs.front());
            m_arrJobs.pop_front();
            m_bBusy = true;
            // The hook is copied under the lock, so it can be replaced while a stop is running.
            beforeStop = m_beforeStop;
        }
        if (beforeStop)
            beforeStop();
        libvlc_media_player_stop(job.pPlayer.get());
        job.pPlayer.reset();
        if (job.after)
            job.after();
    }
}
