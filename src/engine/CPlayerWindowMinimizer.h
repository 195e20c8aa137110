#pragma once

#include <string>

// Minimises the running player's windows while a transcode starts.
//
// Every top-level window of the X display whose title, lower-cased, holds
// the given name is asked to iconify. Without a DISPLAY, or when the display
// cannot be opened, there is nothing to minimise and the step is skipped.
class CPlayerWindowMinimizer {
  public:
    // The program's file name on this platform.
    static constexpr const char* kPlayerName = "qvvplayer";

    explicit CPlayerWindowMinimizer(std::string strName = kPlayerName);

    // Returns the number of windows asked to iconify.
    int MinimizeAll() const;

  private:
    std::string m_strName;
};
