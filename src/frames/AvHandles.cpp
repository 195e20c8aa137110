#include "frames/AvHandles.h"

#include "frames/CMovieSampleTables.h"
#include "frames/CodecMessages.h"

#include <algorithm>
#include <thread>

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace {

int IsStopped(void* pStop)
{
    return static_cast<const std::atomic<bool>*>(pStop)->load() ? 1 : 0;
}

} // namespace

AvInputPtr OpenAvInput(const std::string& strPath, std::string& strError, const std::atomic<bool>* pStop)
{
    struct stat status {};
    if (::stat(strPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        strError = "not a regular file";
        return nullptr;
    }
    // A movie header that claims more frames than the index's budget would
    // have the demuxer make an entry for each before anything is read.
    if (!CMovieSampleTables::DemuxerMayOpen(strPath, strError))
        return nullptr;
    KeepCodecMessagesQuiet();
    AVFormatContext* pContext = avformat_alloc_context();
    if (pContext == nullptr) {
        strError = "out of memory";
        return nullptr;
    }
    if (pStop != nullptr) {
        pContext->interrupt_callback.callback = IsStopped;
        // Read only, through the callback.
        pContext->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(pStop);
    }
    // The file is read from the start only; no protocol but the file itself.
    AVDictionary* pOptions = nullptr;
    av_dict_set(&pOptions, "protocol_whitelist", "file", 0);
    const int nResult = avformat_open_input(&pContext, strPath.c_str(), nullptr, &pOptions);
    av_dict_free(&pOptions);
    if (nResult < 0) {
        char strText[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(nResult, strText, sizeof strText);
        strError = strText;
        return nullptr;
    }
    return AvInputPtr(pContext);
}

int FindVideoStream(AVFormatContext& context)
{
    // A container without a header (a program stream) makes its streams as
    // their packets come: the first packets are read to find them.
    // Its video comes within the first packs: the first megabyte (or half
    // a second) is enough, and reading it is what an index read then costs
    // beyond its packets.
    if (FirstVideoStream(context) < 0 && (context.ctx_flags & AVFMTCTX_NOHEADER) != 0) {
        context.probesize = 1 << 20;
        context.max_analyze_duration = AV_TIME_BASE / 2;
        avformat_find_stream_info(&context, nullptr);
    }
    return FirstVideoStream(context);
}

int FirstVideoStream(const AVFormatContext& context)
{
    for (unsigned i = 0; i < context.nb_streams; ++i)
        if (context.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (context.streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return static_cast<int>(i);
    return -1;
}

void KeepOnlyStream(AVFormatContext& context, int nStream)
{
    for (unsigned i = 0; i < context.nb_streams; ++i)
        if (static_cast<int>(i) != nStream)
            context.streams[i]->discard = AVDISCARD_ALL;
}

AvCodecContextPtr OpenPictureDecoder(const AVStream& stream, std::string& strError)
{
    const AVCodec* pDecoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (pDecoder == nullptr) {
        strError = "no decoder for the video";
        return nullptr;
    }
    AvCodecContextPtr pCodec(avcodec_alloc_context3(pDecoder));
    if (!pCodec || avcodec_parameters_to_context(pCodec.get(), stream.codecpar) < 0) {
        strError = "the decoder cannot be set up";
        return nullptr;
    }
    pCodec->pkt_timebase = stream.time_base;
    pCodec->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if (avcodec_open2(pCodec.get(), pDecoder, nullptr) < 0) {
        strError = "the decoder cannot be opened";
        return nullptr;
    }
    return pCodec;
}

AvInputPtr OpenVideoInput(const std::string& strPath, int& nStream, std::string& strError,
                          const std::atomic<bool>* pStop, bool* pUncut)
{
    if (pUncut != nullptr)
        *pUncut = false;
    AvInputPtr pInput = OpenAvInput(strPath, strError, pStop);
    if (!pInput)
        return nullptr;
    // Streams found by reading packets leave those packets cut and queued.
    const bool bNamed = FirstVideoStream(*pInput) >= 0;
    nStream = FindVideoStream(*pInput);
    if (nStream < 0) {
        strError = "no video stream";
        return nullptr;
    }
    KeepOnlyStream(*pInput, nStream);
    if (pUncut != nullptr && bNamed && std::string_view(pInput->iformat->name) == "mpegts" &&
        pInput->streams[nStream]->codecpar->codec_id == AV_CODEC_ID_H264) {
        pInput->flags |= AVFMT_FLAG_NOPARSE;
        *pUncut = true;
    }
    return pInput;
}
