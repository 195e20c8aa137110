/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP that only sets a shared atomic flag, and
 * saves each former action so the destructor can put it back.
 */
#include "cli/CStopSignals.h"

#include <iterator>

namespace {

std::atomic<bool> g_bStopped{false};
// A signal handler may only touch a lock-free atomic, so the build fails where atomic<bool> would
// need a lock.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void StopOnSignal(int)
{
    g_bStopped.store(true);
}

} // namespace

CStopSignals::CStopSignals()
{
    // Cleared first so that a stop left from an earlier run is not seen.
    g_bStopped = false;
    struct sigaction action {};
    action.sa_handler = &StopOnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &m_arrFormer[i]);
}

CStopSignals::~CStopSignals()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_arrFormer[i], nullptr);
}

std::atomic<bool>& CStopSignals::Flag()
{
    return g_bStopped;
}
