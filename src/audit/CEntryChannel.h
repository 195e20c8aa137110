#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class CAuditEntry;

// Hands the entries of a log from the thread that reads them out of the
// document to the thread that files them, a batch at a time. One thread
// sends, one receives. Whatever was sent happens before it is received, so
// an entry is complete when it arrives; the sender does not touch it again.
class CEntryChannel {
  public:
    struct Item {
        int position;
        CAuditEntry* entry;
        // The text of the entry's time, not yet read (the filing side reads
        // it); nullptr when the element has none.
        const char* timeText;
        // CGroupKeyIndex::Hash of the entry's event value.
        std::uint64_t eventHash;
    };
    using Batch = std::vector<Item>;

    // Sender: queues the batch (left empty) for the receiver.
    void Send(Batch& batch);
    // Sender: nothing more will be sent.
    void Close();
    // Sender: whether the receiver has given up, so sending is pointless.
    bool IsStopped() const { return m_bStopped.load(std::memory_order_relaxed); }

    // Receiver: waits for queued batches and takes them all; false once the
    // channel is closed and nothing is left.
    bool Receive(std::vector<Batch>& batches);
    // Receiver: tells the sender to stop.
    void Stop() { m_bStopped.store(true, std::memory_order_relaxed); }

  private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<Batch> m_queue;
    bool m_bClosed = false;
    std::atomic<bool> m_bStopped{false};
};
