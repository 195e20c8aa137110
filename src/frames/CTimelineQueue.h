#pragma once

#include "frames/CTimelineCheck.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Checks the timelines of videos one after another on a thread of its own,
// in the order they are asked for. Each outcome goes to a callback on that
// thread, which must only post it on. Clear drops what waits and breaks off
// the check under way, whose outcome is not delivered.
class CTimelineQueue {
  public:
    struct Outcome {
        std::string strPath;
        std::optional<CTimelineCheck::Result> result;
        std::string strError;   // why there is no result
        std::uint64_t nTag = 0; // as asked
    };
    using Deliver = std::function<void(Outcome)>;

    explicit CTimelineQueue(Deliver deliver);
    // Breaks off the check under way and waits for the thread: nothing is
    // delivered after.
    ~CTimelineQueue();
    CTimelineQueue(const CTimelineQueue&) = delete;
    CTimelineQueue& operator=(const CTimelineQueue&) = delete;

    void Request(const std::string& strPath, std::uint64_t nTag);
    void Clear();

  private:
    void Run();

    Deliver m_deliver;
    // The queue and the quit flag are the thread's and the asker's, under
    // m_lock.
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::pair<std::string, std::uint64_t>> m_queue;
    bool m_bQuit = false;
    // Set by the asker to break off the check under way; cleared by the
    // thread (under m_lock) as it takes the next.
    std::atomic<bool> m_bStop{false};
    std::thread m_thread; // last: it starts once the rest is made
};
