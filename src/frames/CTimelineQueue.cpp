/*
 * One worker thread takes path and tag pairs from a deque under m_lock, checks each with
 * CTimelineCheck::OfFile outside the lock, and delivers the outcome unless m_bStop was raised
 * meanwhile; Request queues an item and wakes the thread, and Clear empties the deque and raises
 * m_bStop.
 */
#include "frames/CTimelineQueue.h"

CTimelineQueue::CTimelineQueue(Deliver deliver) : m_deliver(std::move(deliver)), m_thread([this] { Run(); })
{
}

CTimelineQueue::~CTimelineQueue()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bQuit = true;
        m_bStop = true;
        m_queue.clear();
    }
    m_wake.notify_one();
    m_thread.join();
}

void CTimelineQueue::Request(const std::string& strPath, std::uint64_t nTag)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.emplace_back(strPath, nTag);
    }
    m_wake.notify_one();
}

void CTimelineQueue::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.clear();
    m_bStop = true;
}

void CTimelineQueue::Run()
{
    for (;;) {
        std::pair<std::string, std::uint64_t> next;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_bQuit || !m_queue.empty(); });
            if (m_bQuit)
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
            // The flag is cleared under the lock together with the take, so a Clear before this
            // point only drops queued work, while a Clear after it breaks off this check.
            m_bStop = false;
        }
        Outcome outcome;
        outcome.strPath = std::move(next.first);
        outcome.nTag = next.second;
        outcome.result = CTimelineCheck::OfFile(outcome.strPath, m_bStop, outcome.strError);
        if (!m_bStop)
            m_deliver(std::move(outcome));
    }
}
