#pragma once

#include <optional>
#include <string>

// One place in a video as it stood on screen: its frame (numbered from 1, as
// the time pane shows it), its media time and, when the recording has one,
// its clock time with the clock's source.
struct MarkerMoment {
    long long frame = 0;
    long long mediaTimeMs = 0;
    std::optional<long long> clockTimeUs; // CClockTime's count
    std::string clockSource;              // "camera clock, from the file name", or why there is none
    bool operator==(const MarkerMoment&) const = default;
};

// Where a marker belongs: the file it was made on, or the clock moment of
// the cameras side by side (it then shows on every camera of the event).
enum class MarkerScope { file, event };

// A reviewer's marked moment, or range when it has an end. It names the
// file it was made on by the file's path in the package and its SHA-256 then,
// so a file changed since is told apart from the one that was marked.
struct Marker {
    std::string id;         // unique within the review
    std::string file;       // path relative to the package folder
    std::string fileSha256; // 64 lower-case hex digits, or empty when not known then
    std::string camera;     // the camera's name as the window showed it
    std::string event;      // the recording event's folder, relative to the package
    MarkerScope scope = MarkerScope::file;
    long long frameCount = 0;
    MarkerMoment start;
    std::optional<MarkerMoment> end; // a range's last frame
    std::string title;
    std::string note;
    std::string author;
    std::string created; // UTC, "2026-12-14T05:41:23Z"
    bool operator==(const Marker&) const = default;

    // Two markers are one when they name the same file content, frame and
    // title (whoever made them and whatever their notes say).
    bool SameMoment(const Marker& other) const;
};

// The moment of the marker in clock order: its start's clock time, or the
// latest possible for one without (those follow, in frame order).
bool MarkerClockLess(const Marker& a, const Marker& b);
