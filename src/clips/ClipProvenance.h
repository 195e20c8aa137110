#pragma once

#include "clips/CCaptionedCopy.h"
#include "clips/CClipReadBack.h"
#include "clips/CExactCopy.h"
#include "clips/ClipRequest.h"
#include "integrity/FileHash.h"
#include "library/CRecordingClock.h"

#include <string>

class CFrameIndex;

// What a clip's provenance states.
struct ClipProvenanceFacts {
    const ClipRequest* request = nullptr;
    const CFrameIndex* pIndex = nullptr;
    RecordingStart start;
    FileHashResult sourceHash;
    CExactCopy::Result exact;       // for an exact copy
    CCaptionedCopy::Result encoded; // for a copy with captions
    CClipReadBack::Result readBack; // what the clip was found to hold
    std::string strClipName;
    std::string strClipSha256;
};

// The provenance document (JSON): the source's path in the package, its
// SHA-256 and how it stands against the package's checksum list; the frames
// (N to M of the source's total), their media and clock times with the
// clock's source; the way and what it did (the packets' SHA-256 for an exact
// copy, the encoders' settings otherwise); the program, the user and the
// moment; the clip's own SHA-256.
std::string ClipProvenanceText(const ClipProvenanceFacts& facts);

// "00:01:05.250": a media time in milliseconds.
std::string MediaTimeText(long long nMs);
