/*
 * Keeps one video's In and Out frames for a clip. Every setter funnels into Set, which turns a
 * frame outside 0 to count-1 into -1 and signals RangeChanged only on a real change.
 */
#include "exportdlg/CClipMarks.h"

CClipMarks::CClipMarks(QObject* pParent) : QObject(pParent) {}

void CClipMarks::SetIn(int nFrame, int nFrameCount)
{
    // The Out is kept only under the same frame count and only while it is not before the new In;
    // an Out equal to the new In survives.
    Set(nFrame, nFrameCount == m_nCount && m_nOut >= nFrame ? m_nOut : -1, nFrameCount);
}

void CClipMarks::SetOut(int nFrame, int nFrameCount)
{
    Set(nFrameCount == m_nCount && m_nIn >= 0 && m_nIn <= nFrame ? m_nIn : -1, nFrame, nFrameCount);
}

void CClipMarks::SetRange(int nIn, int nOut, int nFrameCount)
{
    if (nIn > nOut)
        std::swap(nIn, nOut);
    Set(nIn, nOut, nFrameCount);
}

void CClipMarks::Clear()
{
    Set(-1, -1, 0);
}

void CClipMarks::Set(int nIn, int nOut, int nFrameCount)
{
    const auto inside = [nFrameCount](int nFrame) {
        return nFrame >= 0 && nFrame < nFrameCount ? nFrame : -1;
    };
    nIn = inside(nIn);
    nOut = inside(nOut);
    // An unchanged result emits nothing, so listeners see no repeated signal.
    if (nIn == m_nIn && nOut == m_nOut && nFrameCount == m_nCount)
        return;
    m_nIn = nIn;
    m_nOut = nOut;
    m_nCount = nFrameCount;
    emit RangeChanged(m_nIn, m_nOut, m_nCount);
}

QString CClipMarks::Text() const
{
    // Text counts from 1: In 100 and Out 249 of 300 reads as frames 101 to 250, 150 frames.
    if (IsComplete())
        return QStringLiteral("Clip: frames %1 to %2 of %3 (%4 frames)")
            .arg(m_nIn + 1)
            .arg(m_nOut + 1)
            .arg(m_nCount)
            .arg(m_nOut - m_nIn + 1);
    if (m_nIn >= 0)
        return QStringLiteral("Clip: In at frame %1, no Out yet (O)").arg(m_nIn + 1);
    if (m_nOut >= 0)
        return QStringLiteral("Clip: Out at frame %1, no In yet (I)").arg(m_nOut + 1);
    return {};
}
