/*
 * Runs HashFile on its own thread from construction, with m_bStop as its cancel flag and progress
 * kept in atomics that Share reads; when done the thread sets m_bFinished under m_lock and wakes
 * Wait.
 */
#include "clips/CSourceHashing.h"

#include <chrono>

CSourceHashing::CSourceHashing(std::string strPath, std::string strPackageDir)
    : m_thread([this, strPath = std::move(strPath), strPackageDir = std::move(strPackageDir)] {
          HashControl control;
          control.cancel = &m_bStop;
          control.packageDir = strPackageDir;
          control.progress = [this](std::int64_t nDone, std::int64_t nTotal) {
              m_nTotal = nTotal;
              m_nDone = nDone;
          };
          m_result = HashFile(strPath, control);
          const std::lock_guard<std::mutex> lock(m_lock);
          m_bFinished = true;
          m_finished.notify_all();
      })
{
}

CSourceHashing::~CSourceHashing()
{
    // Asks the hashing to stop; the thread member is then joined as it is destroyed.
    m_bStop = true;
}

double CSourceHashing::Share() const
{
    if (m_bFinished)
        return 1;
    const std::int64_t nTotal = m_nTotal;
    return nTotal > 0 ? static_cast<double>(m_nDone) / static_cast<double>(nTotal) : 0;
}

bool CSourceHashing::Wait(const std::atomic<bool>& stop, const std::function<void(double)>& onWait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_bFinished) {
        if (stop) {
            m_bStop = true;
            return false;
        }
        if (onWait) {
            // onWait runs without the lock held.
            lock.unlock();
            onWait(Share());
            lock.lock();
        }
        m_finished.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_bFinished.load(); });
    }
    // A stop set just as the hash finished still gives false.
    return !stop;
}
