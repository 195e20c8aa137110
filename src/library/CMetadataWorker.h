#pragma once

#include "library/CMetadataFileReader.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Reads and parses metadata files on one thread of its own while a scan goes
// on walking folders. Requests are answered in the order they were made.
class CMetadataWorker {
  public:
    CMetadataWorker();
    ~CMetadataWorker();
    CMetadataWorker(const CMetadataWorker&) = delete;
    CMetadataWorker& operator=(const CMetadataWorker&) = delete;

    // Queues `source`; its labels are Finish()'s element number the returned value.
    std::size_t Request(MetadataSource source);
    // Waits until every request is read; the labels, one per request. Call once.
    std::vector<AudioLabels> Finish();

  private:
    void Run();
    void Close();
    void QueueGathered();

    // m_mutex guards m_queue and m_bClosed, shared by the scan and the worker.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<MetadataSource> m_queue;
    bool m_bClosed = false;
    // The scan's thread only: requests gathered before they are queued, so
    // the worker is woken once per batch, not once per folder.
    std::vector<MetadataSource> m_gathered;
    std::size_t m_nRequested = 0;

    // The worker's own until Finish() has joined it.
    CMetadataFileReader m_reader;
    std::vector<AudioLabels> m_labels;

    std::thread m_thread; // last, so that it starts once everything above exists
};
