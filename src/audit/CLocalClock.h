#pragma once

#include "audit/DateTimeValue.h"

#include <ctime>

// The current local time for work that asks for it many times in a row, such
// as filing the entries of a log. The clock is read every time; the local
// calendar conversion is done again only when the second has changed, so the
// answer is always the same as DateTimeValue::GetCurrentTime at that moment.
// Lives for one piece of work: a change of time zone while it exists may go
// unnoticed within one second.
class CLocalClock {
  public:
    DateTimeValue Now();

  private:
    std::time_t m_nLastSecond = static_cast<std::time_t>(-1);
    DateTimeValue m_dtLast = DateTimeValue::Invalid();
};
