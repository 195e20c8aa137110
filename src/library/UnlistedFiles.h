#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Why a file of the package is not in the list of videos.
enum class UnlistedReason {
    otherVideoType,  // a video of a type the scan does not list (.mkv, .mov, ...)
    flatEventCamera, // a video in a sub-folder of an event that holds videos itself
    outsideEvents,   // a video at the top of the package, in no event folder
    notPlayable,     // a file no player reads
};

// One file of the package that the list does not show, by its path as the
// scan met it.
struct UnlistedFile {
    std::string strPath;
    UnlistedReason reason = UnlistedReason::notPlayable;
    bool operator==(const UnlistedFile&) const = default;
};

// The files of a package (or of one event) that the list of videos does not
// show, each with why. A package may hold any number of them: the first
// kMostListed in listing order are kept, and m_nCount says how many there
// are in all.
struct UnlistedFiles {
    static constexpr std::size_t kMostListed = 1000;

    std::vector<UnlistedFile> m_arrFiles;
    std::size_t m_nCount = 0;

    void Add(UnlistedFile file);
    // Appends another list after this one's files, counting all of its own.
    void Append(const UnlistedFiles& other);
    // How many are counted but not kept.
    std::size_t Untold() const { return m_nCount - m_arrFiles.size(); }
    bool Empty() const { return m_nCount == 0; }

    // What a reviewer reads: "a video of another type".
    static const char* ReasonText(UnlistedReason reason);
    // The reason's name in the JSON document: "otherVideoType".
    static const char* ReasonKey(UnlistedReason reason);
    // Whether the file is a video a player opens by itself.
    static bool IsVideo(UnlistedReason reason) { return reason != UnlistedReason::notPlayable; }

    // Whether a file name is one the package is expected to hold beside its
    // videos: a metadata file (".xml"), an audit log (".qvva"), a checksum
    // list ("manifest-sha256.txt", "SHA256SUMS", ".sha256") or the package's
    // ".qvplayer" marker. Letter case does not matter.
    static bool IsKnownFile(std::string_view name);
    // Whether a file name is a video of a type the scan does not list:
    // .mkv, .mov, .m4v, .3gp, .asf, .flv, .webm.
    static bool IsOtherVideo(std::string_view name);
};
