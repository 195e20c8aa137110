// MPEG-4 Part 2 VOP coding types read from the packets' headers, against
// the picture types FFmpeg's decoder gives the same packets, in an AVI and
// in the MP4 it is remuxed into; without the layer's header, none.

#include "FrameClips.h"
#include "frames/AvHandles.h"
#include "frames/CDisplayOrder.h"

#include <gtest/gtest.h>

#include <map>

using namespace qvvtest;

namespace {

// Each packet's type as read from its header, and as the decoder gives the
// picture decoded from it.
struct Types {
    std::string strRead;
    std::string strDecoded;
    std::string strWithoutLayer;
};

Types ReadTypes(const std::string& strPath)
{
    Types types;
    std::string strError;
    int nStream = -1;
    const AvInputPtr pInput = OpenVideoInput(strPath, nStream, strError);
    if (!pInput)
        throw std::runtime_error(strError);
    const AVCodecParameters& parameters = *pInput->streams[nStream]->codecpar;
    int nBits = CDisplayOrder::VopTimeIncrementBits(parameters.extradata, parameters.extradata_size);
    const AVCodec* pDecoder = avcodec_find_decoder(parameters.codec_id);
    AvCodecContextPtr pCodec(avcodec_alloc_context3(pDecoder));
    avcodec_parameters_to_context(pCodec.get(), &parameters);
    pCodec->thread_count = 1;
    if (avcodec_open2(pCodec.get(), pDecoder, nullptr) < 0)
        throw std::runtime_error("no decoder");
    std::map<std::int64_t, char> decoded;
    AvFramePtr pFrame(av_frame_alloc());
    const auto receive = [&] {
        while (avcodec_receive_frame(pCodec.get(), pFrame.get()) == 0) {
            decoded[pFrame->pts] = av_get_picture_type_char(pFrame->pict_type);
            av_frame_unref(pFrame.get());
        }
    };
    AvPacketPtr pPacket(av_packet_alloc());
    std::int64_t nPacket = 0;
    while (av_read_frame(pInput.get(), pPacket.get()) >= 0) {
        if (pPacket->stream_index == nStream) {
            if (const int nFound = CDisplayOrder::VopTimeIncrementBits(pPacket->data, pPacket->size))
                nBits = nFound;
            types.strRead += CDisplayOrder::VopType(pPacket->data, pPacket->size, nBits);
            types.strWithoutLayer += CDisplayOrder::VopType(pPacket->data, pPacket->size, 0);
            pPacket->pts = nPacket++;
            pPacket->dts = AV_NOPTS_VALUE;
            avcodec_send_packet(pCodec.get(), pPacket.get());
            receive();
        }
        av_packet_unref(pPacket.get());
    }
    avcodec_send_packet(pCodec.get(), nullptr);
    receive();
    for (std::int64_t i = 0; i < nPacket; ++i)
        types.strDecoded += decoded.count(i) != 0 ? decoded[i] : '-';
    return types;
}

} // namespace

TEST(VopType, EachPacketsCodingTypeIsTheDecodersPictures)
{
    TempFolder dir;
    CountedClipRecipe recipe;
    recipe.nFrames = 40;
    recipe.arrCodec = {"-c:v", "mpeg4", "-bf", "2", "-g", "12", "-q:v", "4"};
    MakeCountedClip(dir / "clip.avi", recipe);
    Remux(dir / "clip.avi", dir / "clip.mp4");
    for (const std::string& strPath : {dir / "clip.avi", dir / "clip.mp4"}) {
        SCOPED_TRACE(strPath);
        const Types types = ReadTypes(strPath);
        ASSERT_EQ(types.strRead.size(), 40u);
        EXPECT_EQ(types.strRead, types.strDecoded);
        EXPECT_NE(types.strRead.find('B'), std::string::npos) << types.strRead;
        EXPECT_EQ(types.strWithoutLayer, std::string(40, '?'));
    }
}
