#pragma once

#include <stdexcept>

// An audit entry's time that cannot be read. It ends the reading of the
// whole log; CAuditLog::Load catches it, so it never leaves the audit layer.
class CEntryTimeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
