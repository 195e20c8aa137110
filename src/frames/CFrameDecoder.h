#pragma once

#include "frames/AvHandles.h"
#include "frames/CFrameIndex.h"
#include "frames/CFramePicture.h"
#include "frames/CPacketPlace.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

// Decodes any frame of the index exactly, with the project's own decoder:
// from the key frame at or before it, forward to it, matching each decoded
// picture to the index by its presentation time. Decoding continues from
// where it stopped when the frame lies ahead in the same key-frame
// interval, and the last pictures decoded are kept (up to a memory
// budget), so a step back after any arrival is a look-up, and a step
// forward is one frame's decode.
//
// One thread at a time (the frame worker's).
class CFrameDecoder {
  public:
    // nKeptBytes: how much decoded pictures (the decoder's own planar form)
    // may hold.
    // stop (optional, must outlive the decoder) is looked at between
    // packets: once set, Picture gives up.
    CFrameDecoder(std::string strPath, std::shared_ptr<const CFrameIndex> pIndex,
                  std::size_t nKeptBytes = 64u << 20, const std::atomic<bool>* pStop = nullptr);
    ~CFrameDecoder();
    CFrameDecoder(const CFrameDecoder&) = delete;
    CFrameDecoder& operator=(const CFrameDecoder&) = delete;

    // The picture of the frame (0 .. Count() - 1); null when it cannot be
    // decoded (a broken file, a frame the file does not give).
    std::unique_ptr<CFramePicture> Picture(int nFrame);
    // The same frame in the decoder's own planar form (sharing its buffers:
    // made writable before it is drawn on); null likewise.
    AvFramePtr PlanarPicture(int nFrame);
    // Whether the frame is among the pictures kept (its picture is then a
    // conversion, no decoding).
    bool IsKept(int nFrame) const { return FindKept(nFrame) != nullptr; }
    // How many pictures are kept, and the bytes they hold.
    std::size_t KeptPictures() const { return m_arrKept.size(); }
    std::size_t KeptBytes() const;
    const std::string& Error() const { return m_strError; }
    // How many times decoding started again from a key frame.
    int Seeks() const { return m_nSeeks; }
    // Whether the decoder gave pictures out in another order than the
    // index's: then no picture is given any more. Read on any thread.
    bool OrderContradicted() const { return m_bOrderContradicted.load(); }

  private:
    struct Kept {
        int nFrame;
        AvFramePtr pFrame;
        // Whether the decoder gave the next frame of the index after it
        // (or the video ended there): only then is it that frame.
        bool bChecked;
    };
    bool Open();
    // The decoded picture of the frame, among those kept; null when it
    // cannot be decoded.
    const AVFrame* Decoded(int nFrame);
    // A kept picture checked to be the frame, or null.
    const AVFrame* FindKept(int nFrame) const;
    void MarkChecked(int nFrame);
    bool SeekToKeyFrame(int nKeyFrame, bool bEarlier);
    // Decodes forward until nFrame has come out; false at the end of the
    // file or on an error before it.
    bool DecodeUntil(int nFrame);
    // The frame of the index a decoded picture is (-1: none).
    int FrameOfPicture(const AVFrame& frame) const;
    void Keep(int nFrame, AVFrame& frame);
    std::unique_ptr<CFramePicture> Convert(int nFrame, const AVFrame& frame);

    const std::string m_strPath;
    const std::shared_ptr<const CFrameIndex> m_pIndex;
    const std::size_t m_nKeptBytes;
    const std::atomic<bool>* m_pStop;
    AvInputPtr m_pInput;
    AvCodecContextPtr m_pCodec;
    AvPacketPtr m_pPacket;
    AvFramePtr m_pFrame;
    SwsContextPtr m_pScaler;
    int m_nStream = -1;
    bool m_bOpenTried = false;
    // The last frame of the index the decoder gave out since its last seek,
    // whole or broken (-1: none), and whether its input ran out.
    int m_nLastGiven = -1;
    // Where the packets read since the last seek lie.
    CPacketPlace m_place;
    bool m_bDrained = false;
    // The key frame of the last seek: pictures before it are not trusted.
    int m_nTrustFrom = 0;
    // Oldest first.
    std::deque<Kept> m_arrKept;
    int m_nSeeks = 0;
    std::string m_strError;
    std::atomic<bool> m_bOrderContradicted{false};
};
