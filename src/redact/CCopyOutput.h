#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>

// An MP4 being written into a file the caller already holds open (the work
// file a CFileReplacement renames over its destination once whole): the
// muxer never opens a path of its own, so it neither follows a link nor
// writes anywhere but into that descriptor.
class CCopyOutput {
  public:
    explicit CCopyOutput(int nFile);
    ~CCopyOutput();
    CCopyOutput(const CCopyOutput&) = delete;
    CCopyOutput& operator=(const CCopyOutput&) = delete;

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
std::string CopyErrorText(int nError);

// Sends a frame (null: the end) to an encoder and writes what comes out into
// the copy's stream nStream.
bool EncodeIntoCopy(AVCodecContext& encoder, const AVFrame* pFrame, AVFormatContext& out, int nStream,
                    std::string& strError);
