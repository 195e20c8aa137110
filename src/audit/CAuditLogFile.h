#pragma once

#include <string>

// The audit log record of one recording event: the path read and whether the
// whole file was read.
class CAuditLogFile {
public:
    bool m_bLoaded = false;
    std::string m_strPath;

    void Load(const std::string& path);
};
