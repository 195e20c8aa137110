#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A termination signal (log-out, kill, Ctrl+C) closes the main window as
// Exit does, and the run ends in order. This makes sure it ends in time
// even when something does not let go (a reader busy with a hostile file,
// an engine that does not stop): once Arm() is called, the run has the
// grace time to end; after it, the program ends at once with the status
// given and says so on standard error.
//
// One for the interactive run, made before its threads start and ended
// when the run has ended in order.
class CTerminationDeadline {
  public:
    CTerminationDeadline(std::chrono::milliseconds grace, int nStatus);
    // The run ended in order: the watch ends with it.
    ~CTerminationDeadline();
    CTerminationDeadline(const CTerminationDeadline&) = delete;
    CTerminationDeadline& operator=(const CTerminationDeadline&) = delete;

    // Starts the grace time. Safe in a signal handler; nothing happens when
    // there is no deadline.
    static void Arm();
    // Whether Arm() was called: a termination signal came.
    static bool Armed();

  private:
    void Watch();

    const std::chrono::milliseconds m_grace;
    const int m_nStatus;
    // Whether the run ended in order (m_lock).
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_bEnded = false;
    std::thread m_thread;
};
