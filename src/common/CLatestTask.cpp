/*
 * One worker thread sleeps until a task is pending or stop is set. Run overwrites the single
 * pending slot, so only the newest task waits.
 */
#include "common/CLatestTask.h"

CLatestTask::CLatestTask() : m_thread([this] { Loop(); }) {}

CLatestTask::~CLatestTask()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = true;
        m_pending = nullptr;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CLatestTask::Run(std::function<void()> task)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_pending = std::move(task);
    }
    m_wake.notify_one();
}

void CLatestTask::Loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_bStop || m_pending; });
            // Stop is checked before the pending task, so the destructor drops a waiting task, and
            // join waits only for the one already running.
            if (m_bStop)
                return;
            task = std::move(m_pending);
            m_pending = nullptr;
        }
        task();
    }
}
