/*
 * Turns engine callbacks into a pending mask that the owner's thread takes, posting at most one
 * event per batch of marks, for the current load only.
 */
#include "engine/CEngineNotifyLink.h"

#include "engine/VLCClient.h"

#include <utility>

CEngineNotifyLink::CEngineNotifyLink(Post post) : m_post(std::move(post)) {}

void CEngineNotifyLink::Attach(CVLCClient& client)
{
    m_nLoad = 0;
    client.SetCallbacks(&CEngineNotifyLink::NotifyCallback, &CEngineNotifyLink::EndCallback, this);
}

void CEngineNotifyLink::Start(std::uint64_t nLoad)
{
    // The mask is cleared before the load is set, so marks left from the previous load are not
    // taken as this one's.
    m_nPending = 0;
    m_nLoad = nLoad;
}

void CEngineNotifyLink::Mark(unsigned nBit)
{
    // The engine's thread: mark, and post only for the first mark.
    const std::uint64_t nLoad = m_nLoad.load();
    if (nLoad == 0)
        return;
    m_nNotifications.fetch_add(1, std::memory_order_relaxed);
    // fetch_or returns the mask as it was, so only a mark that finds it empty posts; codes 1 and
    // then 3 give a single post until Take clears the mask.
    if (m_nPending.fetch_or(nBit) == 0) {
        m_nPosts.fetch_add(1, std::memory_order_relaxed);
        m_post(nLoad);
    }
}

void CEngineNotifyLink::NotifyCallback(int nCode, void* pUser)
{
    static_cast<CEngineNotifyLink*>(pUser)->Mark(1u << nCode);
}

void CEngineNotifyLink::EndCallback(void* pUser)
{
    static_cast<CEngineNotifyLink*>(pUser)->Mark(kEndedBit);
}
