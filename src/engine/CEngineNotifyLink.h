#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

class CVLCClient;

// What an engine client's callbacks reach: the load its events belong to
// (0 while a load is being switched: what the engine reports then is
// dropped) and the mask of event codes not yet taken by the UI thread. The
// engine's threads only mark codes; the first mark after the mask was taken
// asks for one posted event, which stands for every code marked until the
// UI thread takes the mask. Lives as long as its owner, which switches the
// client's callbacks off before it goes.
class CEngineNotifyLink {
  public:
    // Posts one event for the load to the owner's thread; called on the
    // engine's threads.
    using Post = std::function<void(std::uint64_t nLoad)>;
    // The mask bit of the end of the media (the codes take bits 0 to 6).
    static constexpr unsigned kEndedBit = 1u << 7;

    explicit CEngineNotifyLink(Post post);
    CEngineNotifyLink(const CEngineNotifyLink&) = delete;
    CEngineNotifyLink& operator=(const CEngineNotifyLink&) = delete;

    // Points the client's callbacks here, with reports dropped until Start.
    void Attach(CVLCClient& client);
    // Reports from now on belong to the load; what was marked before is not
    // its own.
    void Start(std::uint64_t nLoad);
    // Drops every report until the next Start.
    void Drop() { m_nLoad = 0; }
    bool IsLive() const { return m_nLoad.load() != 0; }
    // The codes marked since the last call, as a mask (1 << code, kEndedBit).
    unsigned Take() { return m_nPending.exchange(0); }

    // For the playback benchmark: codes the engine reported, and the events
    // posted for them.
    std::uint64_t Notifications() const { return m_nNotifications.load(std::memory_order_relaxed); }
    std::uint64_t Posts() const { return m_nPosts.load(std::memory_order_relaxed); }

  private:
    static void NotifyCallback(int nCode, void* pUser);
    static void EndCallback(void* pUser);
    void Mark(unsigned nBit);

    Post m_post;
    std::atomic<std::uint64_t> m_nLoad{0};
    std::atomic<unsigned> m_nPending{0};
    std::atomic<std::uint64_t> m_nNotifications{0};
    std::atomic<std::uint64_t> m_nPosts{0};
};
