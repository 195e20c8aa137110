#pragma once

#include "frames/CFrameIndex.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The frame index of a video whose packets' times do not give display
// order: some packet has no presentation time (an AVI file keeps none; a
// program stream leaves some frames without), or every packet's is its
// decoding time while the codec may reorder pictures (a file remuxed from
// an AVI). Display order then comes from the pictures themselves, and each
// frame's time from the stream's frame rate (MPEG-1/2 pictures without a
// time: from their temporal reference, the frames they lie from a picture
// of their group that has one):
// - MPEG-1 and MPEG-2 video from each picture's coding type: a B-picture is
//   shown as it comes, any other when the next one that is not a B-picture
//   comes, as the decoder gives them out; MPEG-4 Part 2 likewise from each
//   packet's VOP coding type, where every packet holds one coded VOP;
// - H.264 from each packet's order key, read from its slice headers
//   (CH264PictureOrder) as the packets were read;
// - any other codec, and H.264 whose headers do not tell the order
//   exactly, from the order the decoder gives the pictures out.
// Nothing is guessed: where the order or the times do not add up there is
// no index, and the reason.
class CDisplayOrder {
  public:
    // One packet of the video, in file order.
    struct Packet {
        std::int64_t nPts = AV_NOPTS_VALUE;
        std::int64_t nDts = AV_NOPTS_VALUE;
        std::int64_t nPosition = -1;
        bool bKey = false;
        bool bEmpty = false;
        // MPEG-1/2 picture or MPEG-4 Part 2 VOP coding type: 'I', 'P', 'B',
        // 'S' ('?': not found).
        char cType = '?';
        // H.264: frames are shown by ascending key (-1: none read).
        std::int64_t nOrderKey = -1;
        // MPEG-1/2: the picture's temporal reference (-1: none read), and
        // whether a group of pictures begins with it.
        std::int16_t nTemporalReference = -1;
        bool bGroupStart = false;
    };

    // What an MPEG-1/2 packet's headers say of its picture.
    struct MpegPicture {
        // 'I', 'P', 'B' ('?': no picture header, or another type).
        char cType = '?';
        // Its place in display order within its group of pictures, modulo
        // 1024 (-1: no picture header).
        int nTemporalReference = -1;
        // A group of pictures header comes before it: the temporal
        // references count afresh.
        bool bGroupStart = false;
    };

    // Whether packet times alone give display order for this codec, given
    // whether every packet has a presentation time and whether each equals
    // its decoding time.
    static bool PacketTimesSuffice(AVCodecID codec, bool bEveryPts, bool bPtsAreDts);
    // The coding type of the MPEG-1/2 picture a packet starts ('?': none).
    static char PictureType(const std::uint8_t* pData, int nSize);
    // The headers of the MPEG-1/2 picture a packet starts.
    static MpegPicture ReadMpegPicture(const std::uint8_t* pData, int nSize);
    // The time of an MPEG-1/2 picture from another of its group of pictures
    // whose time is known: the frames their temporal references lie apart
    // (modulo 1024, the nearer way), at the sequence's frame rate.
    static std::int64_t TimeFromTemporalReference(std::int64_t nAnchorPts, int nAnchorReference,
                                                  int nReference, AVRational frameRate, AVRational timeBase);
    // MPEG-4 Part 2: the bits of a VOP's time increment that a video object
    // layer header in the data tells (0: none there, or a layer whose VOPs
    // this reader does not follow).
    static int VopTimeIncrementBits(const std::uint8_t* pData, int nSize);
    // The coding type of the one VOP a packet holds: 'I', 'P', 'B', 'S'; '?'
    // for none, more than one (B-frames packed with the frame before), a VOP
    // not coded, or nTimeIncrementBits 0.
    static char VopType(const std::uint8_t* pData, int nSize, int nTimeIncrementBits);
    // The frame rate an MPEG-1/2 sequence header in the packet tells
    // (otherwise: the one given).
    static AVRational SequenceFrameRate(const std::uint8_t* pData, int nSize, AVRational otherwise);

    // The index from the packets (and, where needed, the decoder reading
    // strPath's video stream nStream again). frameRate: the stream's;
    // timeBase: its time base. strNoKeys: why H.264 packets carry no order
    // keys, if they do not (empty: they do, or the codec is another).
    static std::optional<CFrameIndex> Read(const std::string& strPath, int nStream, AVCodecID codec,
                                           const std::vector<Packet>& arrPackets, AVRational frameRate,
                                           AVRational timeBase, const std::atomic<bool>& stop,
                                           std::string& strError, const std::string& strNoKeys = {});
    // Packet numbers in display order from the packets' order keys; empty
    // when one has none or two share theirs.
    static std::vector<int> OrderOfKeys(const std::vector<Packet>& arrPackets);

  private:
    // The presentation time of each MPEG-1/2 packet in file order: its own,
    // or from its temporal reference and a picture of its group that has
    // one; empty with the reason when a group has none, or its times do not
    // follow its temporal references.
    static std::vector<std::int64_t> MpegTimes(const std::vector<Packet>& arrPackets, AVRational frameRate,
                                               AVRational timeBase, std::string& strError);
    // Packet numbers in display order from the picture types; empty when
    // a type is missing.
    static std::vector<int> OrderOfPictureTypes(const std::vector<Packet>& arrPackets);
    // Packet numbers in the order the decoder gives the pictures out;
    // empty with the reason when it does not give each packet's once.
    static std::vector<int> OrderOfDecoder(const std::string& strPath, int nStream,
                                           const std::vector<Packet>& arrPackets,
                                           const std::atomic<bool>& stop, std::string& strError);
};
