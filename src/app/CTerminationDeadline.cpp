#include "app/CTerminationDeadline.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Posted by Arm(), in a signal handler: a semaphore is what such a handler
// may post. Made once, never destroyed (a late signal may still post it).
sem_t g_armed;
std::atomic<bool> g_bWatched{false};
std::atomic<bool> g_bArmed{false};

} // namespace

CTerminationDeadline::CTerminationDeadline(std::chrono::milliseconds grace, int nStatus)
    : m_grace(grace), m_nStatus(nStatus)
{
    static const bool bMade = ::sem_init(&g_armed, 0, 0) == 0;
    if (!bMade)
        return;
    // What an earlier deadline left (a signal and its own end) is not this
    // one's.
    while (::sem_trywait(&g_armed) == 0) {
    }
    g_bWatched = true;
    m_thread = std::thread([this] { Watch(); });
}

CTerminationDeadline::~CTerminationDeadline()
{
    if (!m_thread.joinable())
        return;
    g_bWatched = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bEnded = true;
    }
    m_ended.notify_all();
    // Wakes the watch if no signal came.
    ::sem_post(&g_armed);
    m_thread.join();
}

void CTerminationDeadline::Arm()
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    g_bArmed = true;
    if (g_bWatched.load())
        ::sem_post(&g_armed);
}

bool CTerminationDeadline::Armed()
{
    return g_bArmed.load();
}

void CTerminationDeadline::Watch()
{
    // A signal handled on this thread interrupts the wait whatever the
    // handler's flags; the post it made is taken by the next.
    while (::sem_wait(&g_armed) != 0 && errno == EINTR) {
    }
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_ended.wait_for(guard, m_grace, [this] { return m_bEnded; }))
        return;
    static const char strLine[] = "qvvplayer: ended without waiting for its threads (termination signal)\n";
    ssize_t nIgnored = ::write(STDERR_FILENO, strLine, sizeof strLine - 1);
    (void)nIgnored;
    ::_exit(m_nStatus);
}
