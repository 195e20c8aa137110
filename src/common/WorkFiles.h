#pragma once

#include <string>

// The work files an output is written into beside its destination until it
// is whole. Each name carries the process id of the run that made it
// ("<folder>/.qvv-<pid>-XXXXXX", short whatever the destination's name), so
// the work files a run left behind when it was killed (a signal, a power
// cut) are known by their owner having ended, and the next run into the
// folder removes them.

// The mkostemp() template of a new work file of this process in the folder.
std::string WorkFileTemplate(const std::string& strFolder);

// Removes the work files in the folder whose owner process has ended; only
// regular files of this user, never through a link. Returns how many went.
int RemoveAbandonedWorkFiles(const std::string& strFolder);

// A write past the file-size limit (ulimit -f) fails with EFBIG instead of
// killing the program, so the run cleans up and says why. Called once at
// the start of each program, before any thread.
void IgnoreFileSizeLimitSignal();
