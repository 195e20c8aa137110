#include "frames/CFrameWorker.h"

CFrameWorker::CFrameWorker(std::string strPath, std::shared_ptr<const CFrameIndex> pIndex, Delivery deliver)
    : m_pIndex(pIndex), m_decoder(std::move(strPath), std::move(pIndex), 64u << 20, &m_bStopping),
      m_deliver(std::move(deliver))
{
    m_thread = std::thread([this] { Run(); });
}

CFrameWorker::~CFrameWorker()
{
    m_bStopping = true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CFrameWorker::Request(int nFrame, std::uint64_t nTag)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bPending = true;
        m_nFrame = nFrame;
        m_nTag = nTag;
    }
    m_wake.notify_one();
}

void CFrameWorker::Run()
{
    for (;;) {
        int nFrame = -1;
        std::uint64_t nTag = 0;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_bPending || m_bStop; });
            if (m_bStop)
                return;
            m_bPending = false;
            nFrame = m_nFrame;
            nTag = m_nTag;
        }
        std::shared_ptr<const CFramePicture> pPicture = m_decoder.Picture(nFrame);
        {
            // A request that came meanwhile is served next; its answer is
            // the one that counts.
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_bStop)
                return;
        }
        m_deliver(std::move(pPicture), nFrame, nTag);
    }
}
