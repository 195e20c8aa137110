/*
 * Runs the timeline check over each hashed video and keeps its report lines, any error included,
 * under the video's path.
 */
#include "auditdlg/EventTimelines.h"

#include "frames/CTimelineCheck.h"

#include <atomic>

void ReadEventTimelines(ReportEventFiles& files)
{
    // Never raised, so each check reads its file to the end.
    const std::atomic<bool> stop{false};
    for (const FileCheck& check : files.files)
        if (check.kind == EventFileKind::video && check.hash.outcome == HashOutcome::hashed) {
            std::string error;
            files.timelines[check.path] =
                CTimelineCheck::ReportLines(CTimelineCheck::OfFile(check.path, stop, error), error);
        }
}
