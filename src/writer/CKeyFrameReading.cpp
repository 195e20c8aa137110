/*
 * Classifies each video packet against the key frame: once the key frame's own packet is seen,
 * every later packet counts as FromKeyFrame.
 */
#include "writer/CKeyFrameReading.h"

CKeyFrameReading::Step CKeyFrameReading::Next(ClipStreams& streams, const AVPacket& packet)
{
    Step step;
    step.nPlace = NextClipPacketPlace(streams, packet);
    step.nFrame = FrameOfClipPacket(m_index, packet, step.nPlace);
    m_bStarted = m_bStarted || step.nFrame == m_nKey;
    if (m_bStarted)
        step.at = At::FromKeyFrame;
    else if (step.nFrame > m_nKey && m_index.IsKeyFrame(step.nFrame))
        step.at = At::PastKeyFrame;
    return step;
}
