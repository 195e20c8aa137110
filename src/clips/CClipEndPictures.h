#pragma once

#include "frames/AvHandles.h"
#include "frames/CFramePicture.h"

#include <memory>
#include <string>
#include <vector>

// The first and last pictures a player shows of a clip, decoded while its
// video packets are read once in the order a player's demuxer gives them:
// the first from the clip's start until the decoder gives out a picture,
// the last from the last key frame to the end. A packet the demuxer marks as
// outside the edit is decoded and its picture dropped, as a player drops it.
// Only those two groups of pictures are decoded, on the caller's thread.
//
// Where the packets' presentation times are the pictures' own (a movie
// file's) and the pictures are whole frames, pictures no other picture is
// decoded from are skipped when they are not shown (outside the edit) or
// are not the last one shown, and the packets after the last one shown are
// not decoded; the last picture given out must then carry the last one's
// time, else its group is decoded again whole.
class CClipEndPictures {
  public:
    // The clip's video stream; bTimesAreOwn: its packets' presentation times
    // are their pictures'. False with the reason when it has no decoder.
    bool Open(const AVStream& stream, bool bTimesAreOwn, std::string& strError);
    // Each video packet read, in the demuxer's order.
    void Add(const AVPacket& packet);
    // After the last packet: the last group decoded. False with the reason
    // when a picture cannot be had.
    bool Finish(std::string& strError);

    std::unique_ptr<CFramePicture> First() { return Convert(m_pFirst); }
    std::unique_ptr<CFramePicture> Last() { return Convert(m_pLast); }

  private:
    // Sends one packet (null: the end) and takes the pictures it gives out:
    // the first ever into m_pFirst, every one into m_pLast.
    void Decode(const AVPacket* pPacket);
    // Decodes the last group from its key frame to the end; with
    // pShownLast, only up to that packet, and the pictures before it that
    // nothing is decoded from are skipped.
    void DecodeGroup(const AVPacket* pShownLast);
    std::unique_ptr<CFramePicture> Convert(const AvFramePtr& pFrame);

    AvCodecContextPtr m_pCodec;
    AvFramePtr m_pPicture;
    AvFramePtr m_pFirst;
    AvFramePtr m_pLast;
    // The packets since the last key frame (all of them before the first).
    std::vector<AvPacketPtr> m_arrGroup;
    SwsContextPtr m_pScaler;
    bool m_bSkipUnshown = false;
};
