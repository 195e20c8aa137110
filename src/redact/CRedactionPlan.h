#pragma once

#include "redact/CRedactionRegion.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A span of the sound covered in the copy.
struct SoundRange {
    enum class Channels { both, left, right };
    enum class Effect { mute, tone };
    long long nFromMs = 0; // media times, from the first frame
    long long nToMs = 0;
    Channels channels = Channels::both;
    Effect effect = Effect::mute;
    // The plan's clock times ("2015-06-11 15:45:02.500"), when it gave them
    // so: their media times are found when the plan is held against the
    // recording.
    std::string strFromClock;
    std::string strToClock;
};

const char* ChannelsName(SoundRange::Channels channels);
const char* SoundEffectName(SoundRange::Effect effect);
// "00:01:02.500"
std::string PlanTimeText(long long nMs);

// What a redacted copy covers: its regions and its sound ranges, read from a
// plan file (JSON):
//   {"regions": [{"label": "bystander 1", "shape": "rectangle", "effect": "solid",
//                 "from": 1, "to": 250, "track": false,
//                 "keys": [{"frame": 1, "x": 100, "y": 80, "w": 120, "h": 140}]}],
//    "audio": [{"from": "00:00:02.000", "to": "00:00:03.500", "channels": "both",
//               "effect": "mute"}]}
// A region may also say "source" ("drawn" or "suggested"), "accepted" (a
// suggestion the reviewer accepted), "who" and "when"; a keyframe its
// "source" ("drawn", "tracked", "suggested") and "lost" (no box from it to
// the next keyframe). Frames count from 1 in the file and from 0 here. A
// sound range's times are media times ("HH:MM:SS.mmm"), or clock times of
// the recording given with their date ("2015-06-11 15:45:02.500").
class CRedactionPlan {
  public:
    static constexpr std::size_t kMaxBytes = 16u << 20;
    static constexpr std::size_t kMaxRegions = 10'000;

    // Reads a plan file of at most kMaxBytes; nullopt with the reason.
    static std::optional<CRedactionPlan> Read(const std::string& strPath, std::string& strError);
    // The plan in a text; nullopt with the reason, naming the region.
    static std::optional<CRedactionPlan> Parse(std::string_view text, std::string& strError);

    // Holds the plan against the recording: every frame in it, every box cut
    // to the picture (arrNotes gets a line for each box cut), every sound
    // range within the recording's time. False with the reason, naming the
    // region, otherwise.
    // clockToMediaMs: the media time of a clock time of the recording (none
    // when the recording has no clock or the text is no time of it).
    using ClockReader = std::function<std::optional<long long>(std::string_view)>;
    bool Fit(int nFrames, int nWidth, int nHeight, long long nDurationMs, const ClockReader& clockToMediaMs,
             std::vector<std::string>& arrNotes, std::string& strError);

    // The plan in the form Parse reads back to the same regions and sound
    // ranges (a box cut to the picture is written whole, as it was given).
    std::string Text() const;

    // "region 2 ('bystander 1')"
    static std::string RegionName(std::size_t nIndex, const CRedactionRegion& region);

    std::vector<CRedactionRegion> m_arrRegions;
    std::vector<SoundRange> m_arrSound;
};
