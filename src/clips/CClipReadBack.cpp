#include "clips/CClipReadBack.h"

#include "clips/CClipEndPictures.h"
#include "clips/CCopiedVideo.h"
#include "clips/CSourceFramePictures.h"
#include "frames/AvHandles.h"
#include "frames/CFrameDecoder.h"
#include "frames/CFrameIndex.h"
#include "integrity/CSha256.h"
#include "writer/ClipInput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace {

// The clip's packets: with bIgnoreEditList as they lie in the file, else as
// a player's demuxer gives them (those outside the edit marked).
AvInputPtr OpenClip(const std::string& strPath, bool bIgnoreEditList)
{
    AVFormatContext* pContext = nullptr;
    AVDictionary* pOptions = nullptr;
    if (bIgnoreEditList)
        av_dict_set(&pOptions, "ignore_editlist", "1", 0);
    const int nOpen = avformat_open_input(&pContext, strPath.c_str(), nullptr, &pOptions);
    av_dict_free(&pOptions);
    if (nOpen < 0)
        return nullptr;
    AvInputPtr pInput(pContext);
    // A movie header states its streams: their packets as they lie need no
    // look into the first of them.
    if (!bIgnoreEditList && avformat_find_stream_info(pContext, nullptr) < 0)
        return nullptr;
    return pInput;
}

// How alike two pictures are over the rows above the caption (the top
// third) and the columns both have, as the luma-like mean of their colour
// bytes: the peak signal-to-noise ratio in dB (99 for equal ones).
double Likeness(const CFramePicture& a, const CFramePicture& b)
{
    const int nWidth = std::min(a.nWidth, b.nWidth);
    const int nHeight = std::min(a.nHeight, b.nHeight) / 3;
    if (nWidth <= 0 || nHeight <= 0)
        return 0;
    double fSum = 0;
    std::size_t nCount = 0;
    for (int y = 0; y < nHeight; ++y) {
        const std::uint8_t* pA = a.arrPixels.data() + static_cast<std::size_t>(y) * a.nWidth * 4;
        const std::uint8_t* pB = b.arrPixels.data() + static_cast<std::size_t>(y) * b.nWidth * 4;
        for (int i = 0; i < nWidth * 4; ++i) {
            if (i % 4 == 3)
                continue;
            const double fDiff = static_cast<double>(pA[i]) - pB[i];
            fSum += fDiff * fDiff;
            ++nCount;
        }
    }
    if (fSum == 0)
        return 99;
    return std::min(99.0, 10 * std::log10(255.0 * 255.0 / (fSum / static_cast<double>(nCount))));
}

// The source's pictures a clip's ends are compared with, by frame (null:
// it could not be decoded).
using SourcePictures = std::map<int, std::unique_ptr<CFramePicture>>;

// Decodes the source's frames In and Out (and, for a copy encoded again,
// the frames beside them), in ascending order.
SourcePictures DecodeSourcePictures(const std::string& strSource,
                                    const std::shared_ptr<const CFrameIndex>& pIndex,
                                    const CClipReadBack::Expected& expected, const std::atomic<bool>& stop)
{
    std::set<int> frames = {expected.nFirst, expected.nLast};
    if (!expected.bSamePictures)
        for (const int nEnd : {expected.nFirst, expected.nLast})
            for (const int nBeside : {nEnd - 1, nEnd + 1})
                if (nBeside >= 0 && nBeside < pIndex->Count())
                    frames.insert(nBeside);
    SourcePictures pictures = CSourceFramePictures::Decode(strSource, *pIndex, frames, stop);
    // What that way could not give, the player's own decoder gives.
    std::optional<CFrameDecoder> source;
    for (const int nFrame : frames)
        if (pictures.count(nFrame) == 0) {
            if (!source)
                source.emplace(strSource, pIndex, 16u << 20, &stop);
            pictures[nFrame] = source->Picture(nFrame);
        }
    return pictures;
}

// Whether a picture of the clip is the source's frame nFrame: the same
// pictures for a copy; for one encoded again, close to it and not clearly
// closer to a frame beside it (where that differs from it).
bool IsFrame(const CFramePicture& clip, const SourcePictures& source, int nFrame, bool bSame,
             std::string& strWhyNot)
{
    const auto it = source.find(nFrame);
    if (it == source.end() || !it->second) {
        strWhyNot =
            "the recording's frame " + std::to_string(nFrame + 1) + " could not be decoded to compare";
        return false;
    }
    const CFramePicture& picture = *it->second;
    const double fLike = Likeness(clip, picture);
    if (bSame)
        return fLike >= 48;
    if (fLike < 30)
        return false;
    for (const int nBeside : {nFrame - 1, nFrame + 1}) {
        const auto beside = source.find(nBeside);
        if (beside != source.end() && beside->second && Likeness(*beside->second, picture) < 60 &&
            Likeness(clip, *beside->second) > fLike + 0.5)
            return false;
    }
    return true;
}

} // namespace

bool CClipReadBack::Check(int nClipFile, const std::string& strSource,
                          const std::shared_ptr<const CFrameIndex>& pSourceIndex, const Expected& expected,
                          const std::atomic<bool>& stop, Result& result, std::string& strWhyNot)
{
    const std::string strClip = "/proc/self/fd/" + std::to_string(nClipFile);
    // An exact copy is opened as the recording was for it (OpenClipStreams:
    // the streams' parameters as the container states them, the first
    // packets read only where it does not), for its decoder setup to be
    // compared with the recording's; else as a player opens it.
    const CCopiedVideo* pCopied = expected.pCopied;
    ClipStreams streams;
    std::string strNotOpened;
    if (pCopied != nullptr && !OpenClipStreams(strClip, stop, streams, strNotOpened))
        streams = ClipStreams();
    AvInputPtr pInput = std::move(streams.pInput);
    // An exact copy read with the recording's decoder setup shows the
    // recording's pictures of the packets it holds (CCopiedVideo): which
    // frames it shows is known from its packets. Otherwise its first and
    // last pictures are decoded and compared.
    const bool bPlace = pInput && pCopied != nullptr && expected.bHashPackets && expected.bSamePictures &&
                        pCopied->SameSetup(*pInput->streams[streams.nVideo]->codecpar);
    result.bPlacedByPackets = bPlace;
    int nVideo = streams.nVideo;
    int nSound = streams.nSound;
    if (!bPlace) {
        pInput = OpenClip(strClip, false);
        if (!pInput) {
            strWhyNot = "the clip cannot be opened again";
            return false;
        }
        nVideo = av_find_best_stream(pInput.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        nSound = av_find_best_stream(pInput.get(), AVMEDIA_TYPE_AUDIO, -1, nVideo, nullptr, 0);
        if (nVideo < 0) {
            strWhyNot = "the clip has no video stream";
            return false;
        }
    }
    const bool bEditLists = std::string_view(pInput->iformat->name).substr(0, 4) == "mov,";

    // The source's pictures are decoded on a thread of their own while the
    // clip is read: the two take the two cores instead of one after the
    // other. A stop ends both.
    std::atomic<bool> bGiveUp{false};
    struct StopBoth {
        std::atomic<bool>& bGiveUp;
        std::future<SourcePictures>& source;
        ~StopBoth()
        {
            bGiveUp = true;
            if (source.valid())
                source.wait();
        }
    };
    std::future<SourcePictures> source;
    const StopBoth stopBoth{bGiveUp, source};
    if (!bPlace)
        source = std::async(std::launch::async, [&strSource, &pSourceIndex, &expected, &bGiveUp] {
            return DecodeSourcePictures(strSource, pSourceIndex, expected, bGiveUp);
        });
    const auto stopped = [&stop, &bGiveUp] {
        if (stop)
            bGiveUp = true;
        return stop.load();
    };
    CSha256 video;
    CSha256 sound;
    const auto hashPackets = [&result, &video, &sound](int nVideoIn, int nSoundIn, const AVPacket& packet) {
        if (packet.stream_index == nVideoIn) {
            video.Update(packet.data, static_cast<std::size_t>(packet.size));
            ++result.nVideoPackets;
        } else if (nSoundIn >= 0 && packet.stream_index == nSoundIn) {
            sound.Update(packet.data, static_cast<std::size_t>(packet.size));
            ++result.nSoundPackets;
        }
    };
    // The copied packet a video packet read is: by its place in the file
    // (a movie file's player reading leaves some out) or by its turn. A
    // packet of another size than the copied one of its place is a fault.
    std::unordered_map<std::int64_t, std::size_t> placeOfPosition;
    bool bPlaceFault = false;
    const auto placeOf = [&](const AVPacket& packet, std::size_t nTurn, bool bByPosition) -> std::size_t {
        std::size_t nPlace = nTurn;
        if (bByPosition) {
            const auto it = placeOfPosition.find(packet.pos);
            nPlace = it != placeOfPosition.end() ? it->second : pCopied->Count();
        }
        if (nPlace >= pCopied->Count() || pCopied->Size(nPlace) != packet.size) {
            bPlaceFault = true;
            return 0;
        }
        return nPlace;
    };
    // A movie file's edit list shows part of what it holds: its packets are
    // hashed as they lie in the file in a reading of their own. Other
    // containers give a player the packets as they lie, so one reading
    // hashes them and counts the frames shown.
    if (expected.bHashPackets && bEditLists) {
        auto pAsLaid = OpenClip(strClip, true);
        if (!pAsLaid) {
            strWhyNot = "the clip cannot be opened again";
            return false;
        }
        const int nVideoAsLaid = av_find_best_stream(pAsLaid.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int nSoundAsLaid =
            av_find_best_stream(pAsLaid.get(), AVMEDIA_TYPE_AUDIO, -1, nVideoAsLaid, nullptr, 0);
        AvPacketPtr pPacket(av_packet_alloc());
        std::size_t nTurn = 0;
        while (!stopped() && av_read_frame(pAsLaid.get(), pPacket.get()) >= 0) {
            hashPackets(nVideoAsLaid, nSoundAsLaid, *pPacket);
            if (bPlace && pPacket->stream_index == nVideoAsLaid) {
                placeOf(*pPacket, nTurn, false);
                if (pPacket->pos < 0 || !placeOfPosition.emplace(pPacket->pos, nTurn).second)
                    bPlaceFault = true;
                ++nTurn;
            }
            av_packet_unref(pPacket.get());
        }
    }
    if (stop) {
        strWhyNot = "cancelled";
        return false;
    }
    // The frames a player shows: the packets its demuxer does not mark as
    // outside the edit; and the pictures it shows first and last.
    const bool bHashHere = expected.bHashPackets && !bEditLists;
    CClipEndPictures ends;
    if (!bPlace && !ends.Open(*pInput->streams[nVideo], bEditLists, strWhyNot))
        return false;
    int nFirstShown = -1;
    int nLastShown = -1;
    {
        AvPacketPtr pPacket(av_packet_alloc());
        std::size_t nTurn = 0;
        while (!stopped() && av_read_frame(pInput.get(), pPacket.get()) >= 0) {
            if (bHashHere)
                hashPackets(nVideo, nSound, *pPacket);
            if (pPacket->stream_index == nVideo) {
                const bool bShown = (pPacket->flags & AV_PKT_FLAG_DISCARD) == 0;
                if (bShown)
                    ++result.nFrames;
                if (bPlace) {
                    const std::size_t nPlace = placeOf(*pPacket, nTurn++, bEditLists);
                    if (bShown && !bPlaceFault) {
                        const int nFrame = pCopied->Frame(nPlace);
                        nFirstShown = nFirstShown < 0 ? nFrame : std::min(nFirstShown, nFrame);
                        nLastShown = std::max(nLastShown, nFrame);
                    }
                } else {
                    ends.Add(*pPacket);
                }
            }
            av_packet_unref(pPacket.get());
        }
    }
    if (stop) {
        strWhyNot = "cancelled";
        return false;
    }
    if (expected.bHashPackets) {
        result.strVideoSha256 = video.FinishHex();
        if (result.nSoundPackets > 0)
            result.strSoundSha256 = sound.FinishHex();
    }
    const int nWanted = expected.nLast - expected.nFirst + 1;
    if (result.nFrames != nWanted) {
        strWhyNot = "read back as a player plays it, the clip shows " + std::to_string(result.nFrames) +
                    " frames, not the " + std::to_string(nWanted) + " it should";
        return false;
    }
    if (bPlace) {
        if (bPlaceFault) {
            strWhyNot = "its video packets are not the recording's as they were copied";
            return false;
        }
        const struct {
            int nShown;
            int nSourceFrame;
            int* pFound;
            const char* pWhich;
        } arrShownEnds[] = {{nFirstShown, expected.nFirst, &result.nFirstSource, "first"},
                            {nLastShown, expected.nLast, &result.nLastSource, "last"}};
        for (const auto& end : arrShownEnds) {
            if (end.nShown != end.nSourceFrame) {
                strWhyNot = std::string("the clip's ") + end.pWhich +
                            " picture is not the recording's frame " + std::to_string(end.nSourceFrame + 1) +
                            " but its frame " + std::to_string(end.nShown + 1);
                return false;
            }
            *end.pFound = end.nShown;
        }
        return true;
    }
    std::string strError;
    if (!ends.Finish(strError)) {
        strWhyNot = strError;
        return false;
    }
    while (source.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        stopped();
    const SourcePictures pictures = source.get();
    if (stopped()) {
        strWhyNot = "cancelled";
        return false;
    }
    const struct {
        std::unique_ptr<CFramePicture> pPicture;
        int nSourceFrame;
        int* pFound;
        const char* pWhich;
    } arrEnds[] = {{ends.First(), expected.nFirst, &result.nFirstSource, "first"},
                   {ends.Last(), expected.nLast, &result.nLastSource, "last"}};
    for (const auto& end : arrEnds) {
        if (!end.pPicture) {
            strWhyNot = std::string("the clip's ") + end.pWhich + " picture cannot be converted";
            return false;
        }
        if (!IsFrame(*end.pPicture, pictures, end.nSourceFrame, expected.bSamePictures, strWhyNot)) {
            if (strWhyNot.empty())
                strWhyNot = std::string("the clip's ") + end.pWhich +
                            " picture is not the recording's frame " + std::to_string(end.nSourceFrame + 1);
            return false;
        }
        *end.pFound = end.nSourceFrame;
    }
    return true;
}
