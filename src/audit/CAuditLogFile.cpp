#include "audit/CAuditLogFile.h"

void CAuditLogFile::Load(const std::string& path)
{
    m_strPath = path;
    // A record read a second time shows that file alone, not both.
    m_log = CAuditLog();
    m_bLoaded = m_log.Load(path);
}
