/*
 * Renders a load error as one line of text for a person to read.
 */
#include "audit/CAuditLoadError.h"

std::string CAuditLoadError::Describe() const
{
    std::string where;
    // The entry number shows only when positive and the offset only when non-negative; with
    // neither, the message stands alone.
    if (m_nEntry > 0)
        where = "entry " + std::to_string(m_nEntry);
    if (m_nOffset >= 0)
        where += (where.empty() ? "at byte " : " at byte ") + std::to_string(m_nOffset);
    return where.empty() ? m_strMessage : where + ": " + m_strMessage;
}
