/*
 * Serves one frame at a time on a worker thread: Request stores only the newest frame and tag
 * under m_lock, and Run wakes, takes it, gets its picture through Take and hands it to the
 * callback. After each answer Prepare makes the two neighbours ahead. A later request can cut that
 * work short through m_bGiveUp, which the decoder was given. The destructor sets both flags and
 * joins the thread.
 */
#include "frames/CFrameWorker.h"

// Members start in the header's order: m_pIndex copies pIndex before it is moved into the decoder,
// and m_bGiveUp exists before its address is taken.
CFrameWorker::CFrameWorker(std::string strPath, std::shared_ptr<const CFrameIndex> pIndex, Delivery deliver)
    : m_pIndex(pIndex), m_decoder(std::move(strPath), std::move(pIndex), 64u << 20, &m_bGiveUp),
      m_deliver(std::move(deliver))
{
    // Started last, once every member it reads exists.
    m_thread = std::thread([this] { Run(); });
}

CFrameWorker::~CFrameWorker()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
        // A decode under way watches m_bGiveUp, so the join below need not wait for a whole
        // key-frame interval.
        m_bGiveUp = true;
    }
    m_wake.notify_one();
    // After the join no callback can run, so the indexer's owner may go.
    m_thread.join();
}

void CFrameWorker::Request(int nFrame, std::uint64_t nTag)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bPending = true;
        m_nFrame = nFrame;
        m_nTag = nTag;
        // Work ahead gives way, unless it is making the frame asked for; an
        // answer under way is finished.
        if (m_bPreparing && nFrame != m_nPreparing)
            m_bGiveUp = true;
    }
    m_wake.notify_one();
}

std::shared_ptr<const CFramePicture> CFrameWorker::Take(int nFrame)
{
    // Only pictures this thread made are looked at, so no lock is needed.
    for (std::shared_ptr<const CFramePicture>* pMade : {&m_pAfter, &m_pBefore, &m_pShown})
        if (*pMade && (*pMade)->nFrame == nFrame)
            return *pMade;
    return m_decoder.Picture(nFrame);
}

void CFrameWorker::Prepare(int nFrame)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A newer request goes first: Run loops back and serves it.
        if (m_bPending || m_bStop)
            return;
        m_bPreparing = true;
    }
    // What was made for the frame before stays where it is one of the new
    // neighbours (a held key walks on by one).
    std::shared_ptr<const CFramePicture> pAfter = m_pAfter;
    std::shared_ptr<const CFramePicture> pBefore = m_pBefore;
    const std::shared_ptr<const CFramePicture> pShown = m_pShown;
    m_pAfter.reset();
    m_pBefore.reset();
    const auto madeFor = [&](int nWanted) -> std::shared_ptr<const CFramePicture> {
        for (const auto& pMade : {pAfter, pBefore, pShown})
            if (pMade && pMade->nFrame == nWanted)
                return pMade;
        return nullptr;
    };
    // The cheapest first: a neighbour already decoded is only converted.
    const auto make = [&](int nWanted, std::shared_ptr<const CFramePicture>& pMade, bool bDecodedOnly) {
        if (nWanted < 0 || nWanted >= m_pIndex->Count() || pMade)
            return;
        pMade = madeFor(nWanted);
        // In the first pass a frame the decoder does not keep is left for the second.
        if (pMade || m_bGiveUp || (bDecodedOnly && !m_decoder.IsKept(nWanted)))
            return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // A request for nWanted itself lets this decode go on, since m_nPreparing tells
            // Request not to raise m_bGiveUp.
            if (m_bPending && m_nFrame != nWanted)
                return;
            m_nPreparing = nWanted;
        }
        pMade = m_decoder.Picture(nWanted);
    };
    make(nFrame - 1, m_pBefore, true);
    make(nFrame + 1, m_pAfter, true);
    make(nFrame + 1, m_pAfter, false);
    make(nFrame - 1, m_pBefore, false);
    std::lock_guard<std::mutex> guard(m_lock);
    m_bPreparing = false;
    m_nPreparing = -1;
    // A give-up raised by a request is cleared so that request's own decode runs. The destructor's
    // stays.
    m_bGiveUp = m_bStop;
}

void CFrameWorker::Run()
{
    for (;;) {
        int nFrame = -1;
        std::uint64_t nTag = 0;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // The predicate covers a request made before the wait began.
            m_wake.wait(guard, [this] { return m_bPending || m_bStop; });
            if (m_bStop)
                return;
            m_bPending = false;
            nFrame = m_nFrame;
            nTag = m_nTag;
        }
        std::shared_ptr<const CFramePicture> pPicture = Take(nFrame);
        {
            // A request that came meanwhile is served next; its answer is
            // the one that counts.
            std::lock_guard<std::mutex> guard(m_lock);
            // Stop may have come during the decode: nothing is delivered then.
            if (m_bStop)
                return;
        }
        m_pShown = pPicture;
        m_deliver(std::move(pPicture), nFrame, nTag);
        // A null picture (undecodable frame) gets no neighbours made.
        if (m_pShown)
            Prepare(nFrame);
    }
}
