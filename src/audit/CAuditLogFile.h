#pragma once

#include "audit/CAuditLog.h"

#include <string>

// The audit log record of one recording event: the path read, whether the
// whole file was read, and the log itself. Copyable; a copy copies the log
// deeply.
class CAuditLogFile {
  public:
    bool m_bLoaded = false;
    std::string m_strPath;
    CAuditLog m_log;

    // Reads the file into a fresh log; m_bLoaded tells whether it was read whole.
    void Load(const std::string& path);
};
