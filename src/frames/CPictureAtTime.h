#pragma once

#include "frames/AvHandles.h"
#include "frames/CFramePicture.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The picture a video shows at a media time, for a video without a frame
// index: decoded by the project's own decoder from the key frame before the
// time, carrying its own presentation time (milliseconds from the first
// picture's, as the frame index counts them) and no frame number, since
// none is known. Then the pictures after it, one at a time, in the order
// the decoder shows them.
//
// A picture is given only whole: decoding starts at a key frame, and a
// picture the decoder marks broken (one that leans on pictures before that
// key frame) is passed over. A picture without a time is never given a
// guessed one.
//
// One thread at a time.
class CPictureAtTime {
  public:
    // pStop (optional, must outlive this), once set, makes a decode give up
    // between packets.
    explicit CPictureAtTime(std::string strPath, const std::atomic<bool>* pStop = nullptr);
    ~CPictureAtTime();
    CPictureAtTime(const CPictureAtTime&) = delete;
    CPictureAtTime& operator=(const CPictureAtTime&) = delete;

    // The picture on screen at the media time: the last one whose time is
    // not after it (the first picture for a time before it). Null when the
    // video gives none; Error() says why.
    std::unique_ptr<CFramePicture> At(std::int64_t nMediaMs);
    // The picture after the one last given; null at the end or without one.
    std::unique_ptr<CFramePicture> Next();
    const std::string& Error() const { return m_strError; }

  private:
    bool Open();
    // To the key frame at or before the time; nullopt: to the start.
    bool Seek(std::optional<std::int64_t> nTicks);
    // The next whole picture the decoder gives, with a time; false at the
    // end, on an error, or when told to stop.
    bool DecodeNext(AVFrame& frame);
    std::unique_ptr<CFramePicture> Give(const AVFrame& frame);
    std::int64_t MediaMsOf(std::int64_t nTicks) const;
    std::int64_t TicksOf(std::int64_t nMediaMs) const;

    const std::string m_strPath;
    const std::atomic<bool>* m_pStop;
    AvInputPtr m_pInput;
    AvCodecContextPtr m_pCodec;
    AvPacketPtr m_pPacket;
    SwsContextPtr m_pScaler;
    int m_nStream = -1;
    AVRational m_timeBase{1, 1};
    bool m_bOpenTried = false;
    // The first picture's presentation time: media time 0.
    std::int64_t m_nOrigin = 0;
    // Since the last seek: whether a key frame was given to the decoder
    // (packets before it are skipped), and whether its input ran out.
    bool m_bKeySent = false;
    bool m_bDrained = false;
    // A picture decoded past the one last given, given by the next Next().
    AvFramePtr m_pAhead;
    // Whether a picture was given since the last seek (Next goes on from it).
    bool m_bGiven = false;
    std::string m_strError;
};
