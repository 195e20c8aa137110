/*
 * Holds a clip's In and Out as optional shared-clock moments. SetIn or SetOut drops the other only
 * when it lies strictly on the wrong side, while SetRange swaps a reversed pair.
 */
#include "exportdlg/CClipMoments.h"

#include <utility>

void CClipMoments::SetIn(std::int64_t nShared)
{
    m_nIn = nShared;
    if (m_nOut && *m_nOut < nShared)
        m_nOut.reset();
}

void CClipMoments::SetOut(std::int64_t nShared)
{
    m_nOut = nShared;
    if (m_nIn && *m_nIn > nShared)
        m_nIn.reset();
}

void CClipMoments::SetRange(std::int64_t nIn, std::int64_t nOut)
{
    if (nIn > nOut)
        std::swap(nIn, nOut);
    m_nIn = nIn;
    m_nOut = nOut;
}

void CClipMoments::Clear()
{
    m_nIn.reset();
    m_nOut.reset();
}
