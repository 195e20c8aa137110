#pragma once

#include "auditdlg/CEventFilesPage.h"

// Reads the timeline of each video of the event that could be read for its
// hash (its frames, length, usual rate and the findings of its check) into
// files.timelines, for the report's closing pages. Each video is read whole
// where this is called; a video that could not be hashed gets no entry.
void ReadEventTimelines(ReportEventFiles& files);
