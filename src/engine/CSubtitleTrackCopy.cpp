/*
 * Make first opens the recording only to check its subtitle tracks and closes it; Copy then opens
 * it again and remuxes every subtitle packet, unchanged, into subtitles.mp4 inside a fresh folder
 * made by mkdtemp under the system temporary directory. Copy records the folder and the path as
 * soon as they exist, so Remove, which Make calls on any failure and the destructor calls always,
 * can delete whatever part was made. Errors go into m_strError.
 */
#include "engine/CSubtitleTrackCopy.h"

#include "frames/AvHandles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

struct AvOutputCloser {
    void operator()(AVFormatContext* pContext) const
    {
        if (pContext->pb != nullptr)
            avio_closep(&pContext->pb);
        avformat_free_context(pContext);
    }
};
using AvOutputPtr = std::unique_ptr<AVFormatContext, AvOutputCloser>;

std::string AvErrorText(int nError)
{
    char strText[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(nError, strText, sizeof strText);
    return strText;
}

} // namespace

CSubtitleTrackCopy::Result CSubtitleTrackCopy::Make(const std::string& strSource,
                                                    const std::atomic<bool>& stop)
{
    // A copy left from an earlier Make is removed first, so Path() never points at an old file.
    Remove();
    m_strError.clear();
    AvInputPtr pInput = OpenAvInput(strSource, m_strError);
    if (!pInput)
        return Result::Failed;
    bool bSubtitles = false;
    for (unsigned i = 0; i < pInput->nb_streams; ++i) {
        const AVCodecParameters& codec = *pInput->streams[i]->codecpar;
        if (codec.codec_type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        // One track of any other codec ends the scan: a copy is made only when every subtitle
        // track is mov_text.
        if (codec.codec_id != AV_CODEC_ID_MOV_TEXT)
            return Result::OtherTracks;
        bSubtitles = true;
    }
    if (!bSubtitles)
        return Result::NoSubtitles;
    pInput.reset();
    if (Copy(strSource, stop))
        return Result::Copied;
    Remove();
    // A stop replaces whatever error the interrupted step left.
    if (stop)
        m_strError = "stopped";
    return Result::Failed;
}

bool CSubtitleTrackCopy::Copy(const std::string& strSource, const std::atomic<bool>& stop)
{
    std::error_code error;
    // mkdtemp fills in the trailing XXXXXX in place, which is why the string's own buffer is
    // passed.
    std::string strFolder = (std::filesystem::temp_directory_path(error) / "qvv-subtitles-XXXXXX").string();
    if (error || ::mkdtemp(strFolder.data()) == nullptr) {
        m_strError = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return false;
    }
    m_strFolder = strFolder;
    m_strPath = m_strFolder + "/subtitles.mp4";

    AvInputPtr pInput = OpenAvInput(strSource, m_strError);
    if (!pInput)
        return false;
    AVFormatContext* pOutputContext = nullptr;
    int nResult = avformat_alloc_output_context2(&pOutputContext, nullptr, "mp4", m_strPath.c_str());
    if (nResult < 0) {
        m_strError = AvErrorText(nResult);
        return false;
    }
    AvOutputPtr pOutput(pOutputContext);
    // Each subtitle track of the recording keeps its time base, so every
    // packet keeps its own times.
    std::vector<int> arrOutputStream(pInput->nb_streams, -1);
    for (unsigned i = 0; i < pInput->nb_streams; ++i) {
        AVStream* pIn = pInput->streams[i];
        if (pIn->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) {
            // Other streams are discarded so the demuxer can skip their packets; the map keeps -1
            // for them.
            pIn->discard = AVDISCARD_ALL;
            continue;
        }
        AVStream* pOut = avformat_new_stream(pOutput.get(), nullptr);
        if (pOut == nullptr || avcodec_parameters_copy(pOut->codecpar, pIn->codecpar) < 0) {
            m_strError = "cannot copy a subtitle track";
            return false;
        }
        // The tag is cleared so the mp4 muxer chooses its own tag for the codec.
        pOut->codecpar->codec_tag = 0;
        pOut->time_base = pIn->time_base;
        av_dict_copy(&pOut->metadata, pIn->metadata, 0);
        pOut->disposition = pIn->disposition;
        arrOutputStream[i] = pOut->index;
    }
    nResult = avio_open(&pOutput->pb, m_strPath.c_str(), AVIO_FLAG_WRITE);
    if (nResult >= 0)
        nResult = avformat_write_header(pOutput.get(), nullptr);
    if (nResult < 0) {
        m_strError = AvErrorText(nResult);
        return false;
    }
    AvPacketPtr pPacket(av_packet_alloc());
    while (!stop && (nResult = av_read_frame(pInput.get(), pPacket.get())) >= 0) {
        const int nOut = arrOutputStream[static_cast<std::size_t>(pPacket->stream_index)];
        if (nOut < 0) {
            av_packet_unref(pPacket.get());
            continue;
        }
        // Rescaling changes nothing while both time bases match, but writing the header may have
        // changed the output stream's time base.
        av_packet_rescale_ts(pPacket.get(), pInput->streams[pPacket->stream_index]->time_base,
                             pOutput->streams[nOut]->time_base);
        pPacket->stream_index = nOut;
        // The packet's byte position in the recording has no meaning in the new file.
        pPacket->pos = -1;
        // The interleaving write takes over the packet's data and leaves the packet blank for the
        // next read.
        nResult = av_interleaved_write_frame(pOutput.get(), pPacket.get());
        if (nResult < 0) {
            m_strError = AvErrorText(nResult);
            return false;
        }
    }
    if (stop)
        return false;
    // Reading ended on an error other than end of file, so the copy may be missing packets.
    if (nResult != AVERROR_EOF) {
        m_strError = "the recording could not be read to its end";
        return false;
    }
    nResult = av_write_trailer(pOutput.get());
    if (nResult < 0) {
        m_strError = AvErrorText(nResult);
        return false;
    }
    return true;
}

void CSubtitleTrackCopy::Remove()
{
    if (!m_strPath.empty())
        ::unlink(m_strPath.c_str());
    if (!m_strFolder.empty())
        ::rmdir(m_strFolder.c_str());
    m_strPath.clear();
    m_strFolder.clear();
}
