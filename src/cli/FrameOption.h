#pragma once

#include <iosfwd>
#include <optional>
#include <string>

class CFrameIndex;
struct RecordingStart;

// The frame an option of qvvinspect names (--from, --to): a frame number, a
// media time or a clock time of the recording, as Go To Frame reads them.
// -1 with the reason on err.
int ReadFrameOption(const char* pOption, const std::string& entry, const CFrameIndex& index,
                    const RecordingStart& start, std::ostream& err);

// The first and last frames --from and --to name; the recording's first and
// last frame where one is not given. false with the reasons on err (both
// options are read, so both mistakes show at once).
bool ReadFrameRange(const std::optional<std::string>& from, const std::optional<std::string>& to,
                    const CFrameIndex& index, const RecordingStart& start, std::ostream& err, int& nFirst,
                    int& nLast);
