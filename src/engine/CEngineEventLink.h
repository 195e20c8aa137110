#pragma once

#include <vlc/vlc.h>

#include <initializer_list>
#include <vector>

// One handler attached to some events of one engine event manager.
//
// The link remembers which attachments the engine accepted, because the
// engine aborts the process when a handler that was never attached is
// detached. Detaching waits for a running handler of the same event manager
// to return, so it must never be done from inside such a handler: that
// deadlocks on the engine's event lock.
class CEngineEventLink {
  public:
    CEngineEventLink() = default;
    CEngineEventLink(libvlc_event_manager_t* pEvents, libvlc_callback_t pfnHandler, void* pUser);
    ~CEngineEventLink();

    CEngineEventLink(const CEngineEventLink&) = delete;
    CEngineEventLink& operator=(const CEngineEventLink&) = delete;
    CEngineEventLink(CEngineEventLink&& other) noexcept;
    CEngineEventLink& operator=(CEngineEventLink&& other) noexcept;

    // Attaches the handler for each event type in turn; returns how many the
    // engine accepted.
    int Attach(std::initializer_list<libvlc_event_e> types);

    // Detaches every accepted attachment, in the order they were made.
    void Detach();

    bool IsAttached() const { return !m_arrAttached.empty(); }

  private:
    libvlc_event_manager_t* m_pEvents = nullptr;
    libvlc_callback_t m_pfnHandler = nullptr;
    void* m_pUser = nullptr;
    std::vector<libvlc_event_e> m_arrAttached;
};
