#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <string>

// A container being written into a file the caller already holds open (a
// work file that is renamed over its destination once whole): the muxer
// never opens a path of its own, so it can neither follow a link nor write
// anywhere but into that descriptor.
class CAvFileOutput {
  public:
    // strFormat: the muxer's short name ("mp4", "mpegts"). IsOpen() is false
    // with Error() set when the muxer cannot be made.
    CAvFileOutput(int nFile, const char* pFormat);
    ~CAvFileOutput();
    CAvFileOutput(const CAvFileOutput&) = delete;
    CAvFileOutput& operator=(const CAvFileOutput&) = delete;

    bool IsOpen() const { return m_pContext != nullptr; }
    AVFormatContext& Context() { return *m_pContext; }
    const std::string& Error() const { return m_strError; }

  private:
    static int Write(void* pOpaque, std::uint8_t* pData, int nSize);
    static std::int64_t Seek(void* pOpaque, std::int64_t nOffset, int nWhence);

    int m_nFile = -1;
    AVFormatContext* m_pContext = nullptr;
    std::string m_strError;
};

// The text of a libav error number.
std::string AvErrorText(int nError);
