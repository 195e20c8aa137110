#pragma once

#include <QEvent>

#include <cstdint>

// The application's messages between threads and windows. Each is a custom
// event type with the message's own number (all of them are valid user event
// types); posted events arrive queued and in order on the receiver's thread.
inline constexpr int WM_PLAYER_EVENT = 0x402;
inline constexpr int WM_REFRESH_LIBRARY = 0x407;
inline constexpr int WM_TOGGLE_CONTROLS = 0x419; // sent, not posted
// The frame index of the video loaded is built (or could not be).
inline constexpr int WM_FRAME_INDEXED = 0x420;
// A paused frame is decoded (or could not be).
inline constexpr int WM_FRAME_DECODED = 0x421;

// One application message with its two plain values. A message that hands an
// object over derives from this and owns the object until the receiver takes it.
class CAppEvent : public QEvent {
  public:
    explicit CAppEvent(int nMessage, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
        : QEvent(static_cast<QEvent::Type>(nMessage)), m_wParam(wParam), m_lParam(lParam)
    {
    }

    int Message() const { return static_cast<int>(type()); }
    std::intptr_t WParam() const { return m_wParam; }
    std::intptr_t LParam() const { return m_lParam; }

  private:
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
};
