#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

// The progress line a long qvvinspect command keeps on a terminal
// ("qvvinspect: making the clip:  42%"): rewritten in place at most ten times
// a second, wiped when done. Off when standard error is no terminal.
class CCommandProgressLine {
  public:
    // `strWhat` says what is being done ("making the clip").
    CCommandProgressLine(std::ostream& err, bool bOn, std::string strWhat);

    // fShare of the work done, 0 to 1.
    void Show(double fShare);
    // Wipes the line (before other output goes to the terminal).
    void Clear();

  private:
    std::ostream& m_err;
    bool m_bOn;
    std::string m_strWhat;
    bool m_bShown = false;
    std::chrono::steady_clock::time_point m_last;
};
