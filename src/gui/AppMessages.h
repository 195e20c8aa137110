#pragma once

#include <QEvent>

#include <cstdint>

// The application's messages between threads and windows. Each is a custom
// event type with the message's own number (all of them are valid user event
// types); posted events arrive queued and in order on the receiver's thread.
// The library is read again and the play list filled anew; posted by the
// application to the main frame, on the window's thread.
inline constexpr int WM_REFRESH_LIBRARY = 0x407;

// One application message with its two plain values: numbers, never an
// object's address. Another thread reaches a window by a queued call or a
// signal, not by a message.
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
