#pragma once

#include "clips/CCameraClips.h"
#include "clips/CClipExport.h"

#include <string>
#include <vector>

// A clip kept, as its package's disclosure record is to hold it: the clip
// file, its recording, its frames and their clock (or media) times.
// strProgram is "qvvplayer" or "qvvinspect". Queued on the record's own
// thread; a clip of no package is recorded nowhere.
void QueueClipDisclosure(const ClipRequest& request, const CClipExport::Outcome& outcome,
                         const std::string& strProgram);

// The clips of the cameras side by side kept together: one entry for the
// set, every clip and recording in it.
void QueueCameraClipsDisclosure(const std::vector<CCameraClips::Piece>& arrPieces,
                                const std::vector<CClipExport::Outcome>& arrOutcomes,
                                const std::string& strProgram);
