// The display order of H.264 frames read from their slice headers, against
// the order FFmpeg's decoder gives the same frames out, over AVI files (no
// presentation times) of the kinds cameras and remuxing tools write; and a
// stream the headers cannot order gets no answer, with the reason.

#include "FrameClips.h"
#include "frames/AvHandles.h"
#include "frames/CH264PictureOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace qvvtest;

namespace {

struct Packets {
    // arrExtra holds the codec's extra data, and arrData the bytes of each video packet in file
    // order.
    std::vector<std::uint8_t> arrExtra;
    std::vector<std::vector<std::uint8_t>> arrData;
};

// Throws with the opener's reason if the file can't be opened, and keeps only the chosen video
// stream's packets.
Packets ReadPackets(const std::string& strPath)
{
    Packets packets;
    std::string strError;
    int nStream = -1;
    const AvInputPtr pInput = OpenVideoInput(strPath, nStream, strError);
    if (!pInput)
        throw std::runtime_error(strError);
    const AVCodecParameters& parameters = *pInput->streams[nStream]->codecpar;
    packets.arrExtra.assign(parameters.extradata, parameters.extradata + parameters.extradata_size);
    AvPacketPtr pPacket(av_packet_alloc());
    while (av_read_frame(pInput.get(), pPacket.get()) >= 0) {
        if (pPacket->stream_index == nStream)
            packets.arrData.emplace_back(pPacket->data, pPacket->data + pPacket->size);
        // Each packet is unreferenced before the next read reuses it.
        av_packet_unref(pPacket.get());
    }
    return packets;
}

// Packet numbers in the order the decoder gives their pictures out, every
// picture decoded in full.
std::vector<int> DecoderOrder(const Packets& packets)
{
    const AVCodec* pDecoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    AvCodecContextPtr pCodec(avcodec_alloc_context3(pDecoder));
    if (!packets.arrExtra.empty()) {
        // FFmpeg expects extra data allocated by its own allocator, with
        // AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes after it.
        pCodec->extradata =
            static_cast<std::uint8_t*>(av_mallocz(packets.arrExtra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(packets.arrExtra.begin(), packets.arrExtra.end(), pCodec->extradata);
        pCodec->extradata_size = static_cast<int>(packets.arrExtra.size());
    }
    pCodec->thread_count = 1;
    EXPECT_GE(avcodec_open2(pCodec.get(), pDecoder, nullptr), 0);
    std::vector<int> arrOrder;
    AvFramePtr pFrame(av_frame_alloc());
    // Drains every frame ready after a send; each frame's pts is the packet number set below, so
    // arrOrder records which packet each output picture came from.
    const auto receive = [&] {
        while (avcodec_receive_frame(pCodec.get(), pFrame.get()) == 0) {
            arrOrder.push_back(static_cast<int>(pFrame->pts));
            av_frame_unref(pFrame.get());
        }
    };
    AvPacketPtr pPacket(av_packet_alloc());
    for (std::size_t i = 0; i < packets.arrData.size(); ++i) {
        av_new_packet(pPacket.get(), static_cast<int>(packets.arrData[i].size()));
        std::copy(packets.arrData[i].begin(), packets.arrData[i].end(), pPacket->data);
        // The packet's number goes in as its pts, so the output order can be traced back to input
        // packets.
        pPacket->pts = static_cast<std::int64_t>(i);
        avcodec_send_packet(pCodec.get(), pPacket.get());
        av_packet_unref(pPacket.get());
        receive();
    }
    // Sending nullptr starts draining, which gives out the frames still held back for reordering.
    avcodec_send_packet(pCodec.get(), nullptr);
    receive();
    return arrOrder;
}

// The keys of each packet in turn; stops at the first packet without one.
std::vector<std::int64_t> Keys(const Packets& packets, std::string& strWhyNot)
{
    // Empty extra data is passed as a null pointer with length 0.
    CH264PictureOrder order(packets.arrExtra.empty() ? nullptr : packets.arrExtra.data(),
                            static_cast<int>(packets.arrExtra.size()));
    std::vector<std::int64_t> arrKeys;
    for (const std::vector<std::uint8_t>& data : packets.arrData) {
        const std::optional<std::int64_t> key = order.Add(data.data(), static_cast<int>(data.size()));
        if (!key)
            break;
        arrKeys.push_back(*key);
    }
    // The reason is read after the loop, so it explains why the first unanswered packet got no
    // key.
    strWhyNot = order.WhyNot();
    return arrKeys;
}

std::vector<std::string> H264(std::vector<std::string> arrMore)
{
    // A base libx264 setup; each case appends its own B-frame, group and x264 options.
    std::vector<std::string> arrArgs = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "23"};
    arrArgs.insert(arrArgs.end(), arrMore.begin(), arrMore.end());
    return arrArgs;
}

} // namespace

TEST(H264PictureOrder, SliceHeadersGiveTheDecodersDisplayOrder)
{
    struct Case {
        const char* pName;
        std::vector<std::string> arrCodec;
        // Encoded into an MP4 and copied into the AVI, so its units carry
        // length prefixes and the parameter sets lie in the extra data.
        bool bThroughMp4 = false;
    };
    const Case arrCases[] = {
        {"B-frames in a pyramid, several slices a picture, weighted prediction",
         H264({"-bf", "3", "-g", "30", "-x264-params", "b-pyramid=normal:slices=3:weightp=2:open-gop=1"})},
        {"the same, length-prefixed",
         H264({"-bf", "3", "-g", "30", "-x264-params", "b-pyramid=normal:slices=3"}), true},
        {"no B-frames (order counted from frame numbers)", H264({"-bf", "0", "-g", "30"})},
        {"one long group: frame numbers and order counts wrap", H264({"-bf", "2", "-g", "1000"})},
        {"interlaced, both fields in each picture", H264({"-bf", "2", "-g", "30", "-flags", "+ildct+ilme"})},
    };
    TempFolder dir;
    for (const Case& testCase : arrCases) {
        SCOPED_TRACE(testCase.pName);
        CountedClipRecipe recipe;
        recipe.nFrames = 150;
        recipe.arrCodec = testCase.arrCodec;
        const std::string strAvi = dir / "clip.avi";
        if (testCase.bThroughMp4) {
            MakeCountedClip(dir / "clip.mp4", recipe);
            // The AVI takes the MP4's stored packets, so their units carry length prefixes instead
            // of start codes.
            Remux(dir / "clip.mp4", strAvi);
        } else
            MakeCountedClip(strAvi, recipe);
        const Packets packets = ReadPackets(strAvi);
        // One packet per frame: 150 frames give 150 packets.
        ASSERT_EQ(packets.arrData.size(), 150u);
        std::string strWhyNot;
        const std::vector<std::int64_t> arrKeys = Keys(packets, strWhyNot);
        // Every packet must get a key before the order is compared.
        ASSERT_EQ(arrKeys.size(), packets.arrData.size()) << strWhyNot;
        std::vector<int> arrOrder(arrKeys.size());
        // Sorts the packet numbers by their keys, which gives the display order the keys claim, to
        // compare with the order the decoder gives out.
        std::iota(arrOrder.begin(), arrOrder.end(), 0);
        std::sort(arrOrder.begin(), arrOrder.end(), [&](int a, int b) {
            return arrKeys[static_cast<std::size_t>(a)] < arrKeys[static_cast<std::size_t>(b)];
        });
        EXPECT_EQ(arrOrder, DecoderOrder(packets));
        // B-frames are in fact reordered where the encoder made them.
        EXPECT_EQ(std::is_sorted(arrKeys.begin(), arrKeys.end()),
                  testCase.arrCodec[std::find(testCase.arrCodec.begin(), testCase.arrCodec.end(), "-bf") -
                                    testCase.arrCodec.begin() + 1] == "0");
    }
}

TEST(H264PictureOrder, AStreamTheHeadersCannotOrderGetsNoAnswerWithTheReason)
{
    TempFolder dir;
    CountedClipRecipe recipe;
    recipe.nFrames = 40;
    recipe.arrCodec = H264({"-bf", "2", "-g", "20"});
    MakeCountedClip(dir / "clip.avi", recipe);
    const Packets whole = ReadPackets(dir / "clip.avi");
    ASSERT_EQ(whole.arrData.size(), 40u);
    // Where the first packet's IDR slice begins, after the parameter sets.
    const auto idrStart = [](const std::vector<std::uint8_t>& first) {
        for (std::size_t i = 0; i + 3 < first.size(); ++i)
            if (first[i] == 0 && first[i + 1] == 0 && first[i + 2] == 1 && (first[i + 3] & 0x1F) == 5)
                return static_cast<std::ptrdiff_t>(i);
        return std::ptrdiff_t{0};
    };
    // Packet 1 is the first P-frame; packets 2 and 3 its B-frames.
    struct Case {
        const char* pName;
        std::function<void(Packets&)> change;
        std::size_t nKeyed;
        const char* pWhy;
    };
    const Case arrCases[] = {
        {"begins after its IDR picture (the parameter sets kept as extra data)",
         [&](Packets& p) {
             // The bytes before the IDR slice become extra data, and the first packet is dropped,
             // so the stream opens on the first P-frame. No key can be given, and the case expects
             // 0.
             p.arrExtra.assign(p.arrData[0].begin(), p.arrData[0].begin() + idrStart(p.arrData[0]));
             p.arrData.erase(p.arrData.begin());
         },
         0, "does not begin with an IDR picture"},
        {"a reference frame lost", [](Packets& p) { p.arrData.erase(p.arrData.begin() + 1); }, 1,
         "a gap in the video's frame numbers"},
        {"two frames in one packet",
         [](Packets& p) {
             // Packet 2's bytes are appended to packet 1, and packet 2 is removed, so one packet
             // holds two frames.
             p.arrData[1].insert(p.arrData[1].end(), p.arrData[2].begin(), p.arrData[2].end());
             p.arrData.erase(p.arrData.begin() + 2);
         },
         1, "more than one frame"},
        {"a slice header cut short", [](Packets& p) { p.arrData[1].resize(6); }, 1, "cannot be read"},
        {"no parameter sets before its first slice",
         [&](Packets& p) {
             // The parameter sets are cut from the first packet, and there is no extra data to
             // fall back on, so the first slice refers to sets that were never seen.
             p.arrData[0].erase(p.arrData[0].begin(), p.arrData[0].begin() + idrStart(p.arrData[0]));
         },
         0, "parameters the video does not hold"},
    };
    for (const Case& testCase : arrCases) {
        SCOPED_TRACE(testCase.pName);
        // Each case edits its own copy, so edits never build on one another.
        Packets packets = whole;
        testCase.change(packets);
        std::string strWhyNot;
        EXPECT_EQ(Keys(packets, strWhyNot).size(), testCase.nKeyed);
        // The reason need only contain the expected words; the full text is printed on failure.
        EXPECT_NE(strWhyNot.find(testCase.pWhy), std::string::npos) << strWhyNot;
    }
}
