#pragma once

#include <iosfwd>
#include <string>

class CFrameIndex;
struct RecordingStart;

// The frame an option of qvvinspect names (--from, --to): a frame number, a
// media time or a clock time of the recording, as Go To Frame reads them.
// -1 with the reason on err.
int ReadFrameOption(const char* pOption, const std::string& entry, const CFrameIndex& index,
                    const RecordingStart& start, std::ostream& err);
