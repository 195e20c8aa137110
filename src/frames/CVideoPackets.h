#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The packets of a video's first video stream in the order the file stores
// them (decoding order), each with what its container and stream headers
// say about it; its pictures are never decoded. For the timeline check and
// the frame listing of a terminal.
class CVideoPackets {
  public:
    static constexpr std::int64_t kNoTime = INT64_MIN;

    struct Packet {
        std::int64_t nPts = kNoTime; // presentation time, in the stream's time base
        std::int64_t nDts = kNoTime; // decoding time
        int nBytes = 0;
        bool bKey = false;
        // Decoded for the frames after it but never shown: outside the
        // container's edit.
        bool bOutsideEdit = false;
        // The picture size and frame rate the stream's own headers state at
        // this packet (0 while none is stated).
        int nWidth = 0;
        int nHeight = 0;
        int nRateNum = 0;
        int nRateDen = 0;
    };
    struct Stream {
        int nTimeBaseNum = 1;
        int nTimeBaseDen = 1;
        std::string strCodec;
        std::string strContainer;
    };

    // Reads a regular file's video packets, calling visit for each; stop is
    // looked at between packets. False with the reason (not a regular file,
    // not a container, no video stream, cut short, stopped).
    //
    // With forget, H.264 in a transport stream is first read in the packets
    // the file stores it in (no pass of the parser over every byte); should
    // they turn out not to be its pictures one by one, forget is called, the
    // packets visited so far are to be dropped, and the file is read again,
    // cut by the parser.
    static bool Read(const std::string& strPath, const std::atomic<bool>& stop, Stream& stream,
                     const std::function<void(const Packet&)>& visit, std::string& strError,
                     const std::function<void()>& forget = {});

  private:
    // One read; bCutInstead: the stored packets were not the pictures.
    static bool ReadOnce(const std::string& strPath, const std::atomic<bool>& stop, Stream& stream,
                         const std::function<void(const Packet&)>& visit, std::string& strError, bool bUncut,
                         bool& bCutInstead);
};
