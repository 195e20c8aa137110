#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs reads that must not hold up the window on a thread of its own, one
// at a time, the newest given winning: a task given while another runs
// replaces any that waits, since only the newest answer is still wanted.
// A task posts its answer on itself (a queued call to the UI thread, which
// checks that the answer is still the one it waits for). The destructor
// waits for the task under way, and drops the one waiting.
class CLatestTask {
  public:
    CLatestTask();
    ~CLatestTask();
    CLatestTask(const CLatestTask&) = delete;
    CLatestTask& operator=(const CLatestTask&) = delete;

    void Run(std::function<void()> task);

  private:
    void Loop();

    // m_pending and m_bStop are shared with the thread (m_lock).
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::function<void()> m_pending;
    bool m_bStop = false;
    std::thread m_thread;
};
