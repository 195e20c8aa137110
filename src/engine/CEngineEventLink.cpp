/*
 * Manages the attachments of one handler and user pointer to a libvlc event manager. Attach
 * records each event type that libvlc accepted, and Detach, the destructor and move assignment
 * remove exactly those. An attachment is therefore detached only once, and only if it was made.
 */
#include "engine/CEngineEventLink.h"

#include <utility>

CEngineEventLink::CEngineEventLink(libvlc_event_manager_t* pEvents, libvlc_callback_t pfnHandler, void* pUser)
    : m_pEvents(pEvents), m_pfnHandler(pfnHandler), m_pUser(pUser)
{
}

CEngineEventLink::~CEngineEventLink()
{
    Detach();
}

CEngineEventLink::CEngineEventLink(CEngineEventLink&& other) noexcept
    : m_pEvents(std::exchange(other.m_pEvents, nullptr)),
      m_pfnHandler(std::exchange(other.m_pfnHandler, nullptr)),
      m_pUser(std::exchange(other.m_pUser, nullptr)), m_arrAttached(std::move(other.m_arrAttached))
{
    // A moved-from vector is valid but not certain to be empty; clearing it stops the source's
    // destructor from detaching attachments that this object now owns.
    other.m_arrAttached.clear();
}

CEngineEventLink& CEngineEventLink::operator=(CEngineEventLink&& other) noexcept
{
    if (this != &other) {
        // The current attachments belong to this object's old manager and handler, so they are
        // undone before the other's are taken over.
        Detach();
        m_pEvents = std::exchange(other.m_pEvents, nullptr);
        m_pfnHandler = std::exchange(other.m_pfnHandler, nullptr);
        m_pUser = std::exchange(other.m_pUser, nullptr);
        m_arrAttached = std::move(other.m_arrAttached);
        other.m_arrAttached.clear();
    }
    return *this;
}

int CEngineEventLink::Attach(std::initializer_list<libvlc_event_e> types)
{
    // A default-constructed or moved-from link attaches nothing and returns 0.
    if (m_pEvents == nullptr || m_pfnHandler == nullptr)
        return 0;
    int nAccepted = 0;
    for (const libvlc_event_e type : types) {
        if (libvlc_event_attach(m_pEvents, type, m_pfnHandler, m_pUser) == 0) {
            m_arrAttached.push_back(type);
            ++nAccepted;
        }
    }
    return nAccepted;
}

void CEngineEventLink::Detach()
{
    for (const libvlc_event_e type : m_arrAttached)
        libvlc_event_detach(m_pEvents, type, m_pfnHandler, m_pUser);
    m_arrAttached.clear();
}
