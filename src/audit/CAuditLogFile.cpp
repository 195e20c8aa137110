#include "audit/CAuditLogFile.h"

void CAuditLogFile::Load(const std::string& path)
{
    m_strPath = path;
    m_bLoaded = false;
}
