#pragma once

#include <string>

struct _XDisplay;

// The start's own connection to the X display the toolkit will use, held
// until the toolkit has made its own.
//
// The toolkit ends the program with an abort when it cannot open the X
// display (a display that is gone, or an X server that turned the connection
// away for a moment, as a busy virtual one now and then does), so the start
// looks first: a few tries within about two seconds. The connection is then
// kept open: an X server that resets when its last client leaves (a virtual
// one does) drops every connection that arrives during the reset, and a
// probe closed just before the toolkit connects would itself set off that
// reset. Should the toolkit still be turned away while this connection is
// held (a server at its client limit), the program ends with the message of
// ReportUnreachable and status 1 instead of the toolkit's abort.
//
// Reachable also when the toolkit will not use X at all (another platform
// chosen, or only a Wayland display); nothing is held then.
class CDisplayConnection {
  public:
    // strDisplay: the display's name; empty for the one DISPLAY names.
    explicit CDisplayConnection(const std::string& strDisplay = {});
    // Closes the connection and gives the toolkit's messages back to the
    // handler that was there before.
    ~CDisplayConnection();
    CDisplayConnection(const CDisplayConnection&) = delete;
    CDisplayConnection& operator=(const CDisplayConnection&) = delete;

    bool IsReachable() const { return m_bReachable; }
    // "qvvplayer: cannot open the display "NAME"" on standard error.
    void ReportUnreachable() const;

  private:
    std::string m_strDisplay;
    bool m_bReachable = false;
    _XDisplay* m_pDisplay = nullptr;
};
