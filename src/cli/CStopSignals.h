#pragma once

#include <signal.h>

#include <atomic>
#include <cstddef>
#include <iterator>

// Ctrl+C, a termination signal or a closed terminal stop a long command
// (a clip, a redacted copy) while it runs: the signal only sets the flag the
// work polls, and the signals' former handling comes back afterwards.
class CStopSignals {
  public:
    // Clears the flag and takes the signals.
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // Set from the signal handler, read by the command's work.
    static std::atomic<bool>& Flag();

  private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_arrFormer[std::size(kSignals)]{};
};
