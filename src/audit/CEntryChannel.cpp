/*
 * Passes batches from one sender to one receiver under a mutex, waking the receiver through a
 * condition variable.
 */
#include "audit/CEntryChannel.h"

#include <utility>

void CEntryChannel::Send(Batch& batch)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(batch));
    }
    // A moved-from vector's contents are unspecified, so it is cleared for the sender's reuse.
    batch.clear();
    m_ready.notify_one();
}

void CEntryChannel::Close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = true;
    }
    m_ready.notify_one();
}

bool CEntryChannel::Receive(std::vector<Batch>& batches)
{
    // Cleared before the swap so that m_queue is left empty afterwards.
    batches.clear();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [this] { return m_bClosed || !m_queue.empty(); });
    batches.swap(m_queue);
    return !batches.empty();
}
