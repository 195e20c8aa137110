/*
 * Keeps a bounded list of the package files that the video list leaves out, each with its reason,
 * and sorts file names by wildcard pattern into expected companions and videos of other types. Add
 * and Append count every file but keep only the first kMostListed, so Untold can say how many were
 * dropped. The two reason switches give each reason its reader's text and its JSON key.
 */
#include "library/UnlistedFiles.h"

#include "library/CJFile.h"

#include <array>

namespace {

constexpr std::array<const char*, 7> kOtherVideoPatterns = {"*.mkv", "*.mov", "*.m4v", "*.3gp",
                                                            "*.asf", "*.flv", "*.webm"};
// Metadata, audit logs, checksum lists (as the integrity check finds them)
// and the package's marker.
constexpr std::array<const char*, 6> kKnownPatterns = {"*.xml",      "*.qvva",   "manifest-sha256.txt",
                                                       "SHA256SUMS", "*.sha256", "*.qvplayer"};

// True on the first pattern CJFile::MatchesPattern accepts. A name that matches none of the
// patterns gives false.
template <class Patterns> bool MatchesAny(std::string_view name, const Patterns& patterns)
{
    for (const char* pattern : patterns)
        if (CJFile::MatchesPattern(name, pattern))
            return true;
    return false;
}

} // namespace

void UnlistedFiles::Add(UnlistedFile file)
{
    // The count rises even when the list is full. With 1000 files kept, a 1001st file makes
    // m_nCount 1001 and Untold 1.
    ++m_nCount;
    if (m_arrFiles.size() < kMostListed)
        m_arrFiles.push_back(std::move(file));
}

void UnlistedFiles::Append(const UnlistedFiles& other)
{
    // Only the other list's kept files can be copied; its untold ones reach the count alone. For
    // example, 990 kept here and 20 there keep 1000 files and count 1010, so Untold is 10.
    for (const UnlistedFile& file : other.m_arrFiles) {
        if (m_arrFiles.size() >= kMostListed)
            break;
        m_arrFiles.push_back(file);
    }
    m_nCount += other.m_nCount;
}

const char* UnlistedFiles::ReasonText(UnlistedReason reason)
{
    // notPlayable breaks out of the switch, so the return after it also answers any value outside
    // the enum.
    switch (reason) {
    case UnlistedReason::otherVideoType:
        return "a video of another type";
    case UnlistedReason::flatEventCamera:
        return "in a camera folder of an event that holds its videos directly";
    case UnlistedReason::outsideEvents:
        return "a video outside any event folder";
    case UnlistedReason::notPlayable:
        break;
    }
    return "a file no player reads";
}

const char* UnlistedFiles::ReasonKey(UnlistedReason reason)
{
    switch (reason) {
    case UnlistedReason::otherVideoType:
        return "otherVideoType";
    case UnlistedReason::flatEventCamera:
        return "flatEventCamera";
    case UnlistedReason::outsideEvents:
        return "outsideEvents";
    case UnlistedReason::notPlayable:
        break;
    }
    return "notPlayable";
}

bool UnlistedFiles::IsKnownFile(std::string_view name)
{
    return MatchesAny(name, kKnownPatterns);
}

bool UnlistedFiles::IsOtherVideo(std::string_view name)
{
    return MatchesAny(name, kOtherVideoPatterns);
}
