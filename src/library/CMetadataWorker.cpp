/*
 * Batches metadata requests on the scan thread and answers them on a worker thread. Request
 * gathers sources and hands each batch of 64 to the shared queue under the mutex. Run drains that
 * queue in order into m_labels. Finish queues the rest, closes, joins and hands back the labels.
 */
#include "library/CMetadataWorker.h"

#include <utility>

namespace {

constexpr std::size_t kBatchSize = 64;

} // namespace

CMetadataWorker::CMetadataWorker() : m_thread([this] { Run(); }) {}

CMetadataWorker::~CMetadataWorker()
{
    Close();
    if (m_thread.joinable())
        m_thread.join();
}

std::size_t CMetadataWorker::Request(MetadataSource source)
{
    m_gathered.push_back(std::move(source));
    if (m_gathered.size() >= kBatchSize)
        QueueGathered();
    // The count before this request is its index, because the single worker appends labels in
    // queue order.
    return m_nRequested++;
}

void CMetadataWorker::QueueGathered()
{
    if (m_gathered.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (MetadataSource& source : m_gathered)
            m_queue.push_back(std::move(source));
    }
    m_gathered.clear();
    m_wake.notify_one();
}

void CMetadataWorker::Close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = true;
    }
    m_wake.notify_one();
}

std::vector<AudioLabels> CMetadataWorker::Finish()
{
    QueueGathered();
    Close();
    if (m_thread.joinable())
        m_thread.join();
    return std::move(m_labels);
}

void CMetadataWorker::Run()
{
    std::deque<MetadataSource> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bClosed || !m_queue.empty(); });
            // Closing drops no queued work: Run returns only once the queue is empty.
            if (m_queue.empty())
                return; // closed and drained
            // Taking the whole queue lets the reads run without the lock, so the scan can keep
            // queueing meanwhile.
            batch.swap(m_queue);
        }
        for (const MetadataSource& source : batch)
            m_labels.push_back(m_reader.Read(source));
        batch.clear();
    }
}
