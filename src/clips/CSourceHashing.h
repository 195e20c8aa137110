#pragma once

#include "integrity/FileHash.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The source's SHA-256, read on a thread of its own while the clip is
// made: the copy reads only the clip's part of the file, the hash all of
// it, and the two side by side take the time of the longer. Going stops
// the reading and waits for the thread.
class CSourceHashing {
  public:
    CSourceHashing(std::string strPath, std::string strPackageDir);
    ~CSourceHashing();
    CSourceHashing(const CSourceHashing&) = delete;
    CSourceHashing& operator=(const CSourceHashing&) = delete;

    // The share of the file read so far (0 to 1).
    double Share() const;
    // Waits for the end, calling onWait with Share() about ten times a
    // second; false when stop was set first.
    bool Wait(const std::atomic<bool>& stop, const std::function<void(double)>& onWait);
    // Once Wait returned true.
    const FileHashResult& Result() const { return m_result; }

  private:
    std::atomic<bool> m_bStop{false};
    std::atomic<std::int64_t> m_nDone{0};
    std::atomic<std::int64_t> m_nTotal{0};
    // m_result is written by the thread before it sets m_bFinished (under
    // m_lock, with m_finished told), and read only after that.
    std::atomic<bool> m_bFinished{false};
    std::mutex m_lock;
    std::condition_variable m_finished;
    FileHashResult m_result;
    std::jthread m_thread; // last: started once the rest is made
};
