/*
 * Keeps two things from an exact copy so that its read-back can check it. The first is what the
 * recording's decoder was set up from, taken in SetSetup. The second is each video packet's frame
 * and size, in the order Add is called. Only the first packet's bytes are kept: SameSetup searches
 * them when the clip's stream states a codec header that the recording's did not.
 */
#include "clips/CCopiedVideo.h"

#include <algorithm>

namespace {

// The codec's header bytes as a vector; empty where the parameters have none or a size of zero or
// less.
std::vector<std::uint8_t> HeaderOf(const AVCodecParameters& parameters)
{
    if (parameters.extradata == nullptr || parameters.extradata_size <= 0)
        return {};
    return {parameters.extradata, parameters.extradata + parameters.extradata_size};
}

} // namespace

void CCopiedVideo::SetSetup(const AVCodecParameters& parameters)
{
    m_codec = parameters.codec_id;
    m_nTag = parameters.codec_tag;
    m_nWidth = parameters.width;
    m_nHeight = parameters.height;
    m_nFormat = parameters.format;
    m_nBitsPerCodedSample = parameters.bits_per_coded_sample;
    m_arrHeader = HeaderOf(parameters);
}

void CCopiedVideo::Add(int nFrame, const std::uint8_t* pData, int nSize)
{
    // Only the packet added first is kept (the key frame), and only when it has bytes.
    if (m_arrFrames.empty() && pData != nullptr && nSize > 0)
        m_arrFirstPacket.assign(pData, pData + nSize);
    m_arrFrames.push_back(nFrame);
    m_arrSizes.push_back(nSize);
}

bool CCopiedVideo::SameSetup(const AVCodecParameters& clip) const
{
    if (clip.codec_id != m_codec || clip.codec_tag != m_nTag || clip.width != m_nWidth ||
        clip.height != m_nHeight || clip.bits_per_coded_sample != m_nBitsPerCodedSample)
        return false;
    // A side whose container does not state the pictures' format leaves it
    // to the decoder, which reads it from the pictures.
    if (clip.format != m_nFormat && clip.format >= 0 && m_nFormat >= 0)
        return false;
    const std::vector<std::uint8_t> header = HeaderOf(clip);
    if (header == m_arrHeader)
        return true;
    // The one other match: the recording stated no header, and the clip's header bytes lie within
    // the copied key frame.
    return m_arrHeader.empty() && !header.empty() &&
           std::search(m_arrFirstPacket.begin(), m_arrFirstPacket.end(), header.begin(), header.end()) !=
               m_arrFirstPacket.end();
}
