#pragma once

#include "frames/AvHandles.h"
#include "frames/CFrameIndex.h"
#include "frames/CPacketPlace.h"

#include <atomic>
#include <cstdint>
#include <string>

// A recording opened for cutting a clip: its streams' parameters read from
// the first packets where the container does not state them (a transport
// stream's sound), so its sound can be copied or decoded.
AvInputPtr OpenClipInput(const std::string& strPath, std::string& strError, const std::atomic<bool>& stop);

// A recording opened for cutting with the streams a clip takes: its video
// and the sound that goes with it (-1: none); every other stream is
// discarded by the demuxer. False with the reason (no video stream among
// them).
struct ClipStreams {
    AvInputPtr pInput;
    int nVideo = -1;
    int nSound = -1;
    // The video packets' places in the file, counted since it was opened or
    // sought, as the frame index counted them.
    CPacketPlace place;
};
bool OpenClipStreams(const std::string& strPath, const std::atomic<bool>& stop, ClipStreams& streams,
                     std::string& strError);
// The same for frames nFirst to nLast of the recording's index, refused
// when they are not all in it.
bool OpenClipStreams(const std::string& strPath, const CFrameIndex& index, int nFirst, int nLast,
                     const std::atomic<bool>& stop, ClipStreams& streams, std::string& strError);

// The frame of the index a video packet holds (-1: none, or outside the
// container's edit): by its place in the file where display order came
// from the decoder, else by its presentation time.
int FrameOfClipPacket(const CFrameIndex& index, const AVPacket& packet, std::int64_t nPlace);
// The place in the file of the next video packet read (CPacketPlace): to be
// asked once for every video packet, in the order they are read.
std::int64_t NextClipPacketPlace(ClipStreams& streams, const AVPacket& packet);

// Sets the reading a little before key frame nKey, so sound stored ahead of
// it is not missed (a video whose display order came from its decoder is
// sought by the key frame's decoding time); with bFromStart, or where the
// seek fails, the file is opened anew and read from its start (a container
// whose seek may land after the key frame). False with the reason.
bool SeekBeforeKeyFrame(const std::string& strPath, const CFrameIndex& index, int nKey, bool bFromStart,
                        const std::atomic<bool>& stop, ClipStreams& streams, std::string& strError);
