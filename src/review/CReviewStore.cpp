/*
 * Stores one package's review markers in a JSON file under the user's data folder. The constructor
 * names the file after the package identity and loads it. An unreadable or foreign file is set
 * aside, and saving is blocked when the file can be neither read nor moved. Add, Replace, Remove
 * and Import each edit a copy of the review, save the copy whole, and adopt it only if the save
 * succeeds, so a failed save leaves m_review unchanged. Free helpers make marker ids, the
 * reviewer's name and UTC stamps.
 */
#include "review/CReviewStore.h"

#include "common/CFileReplacement.h"
#include "common/FileSystemText.h"
#include "review/UnreadableFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace {

constexpr const char* kProgramFolder = "qvvplayer";

// gmtime_r fills caller-owned parts instead of gmtime's shared static; the 40-byte buffer holds
// the 20-character stamp used below with room to spare.
std::string UtcStamp(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[40];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

} // namespace

// Example: with XDG_DATA_HOME unset and HOME "/home/u", the result is
// "/home/u/.local/share/qvvplayer/reviews"; a relative XDG_DATA_HOME falls through to HOME, and
// with neither absolute the empty result means no folder.
std::string CReviewStore::ReviewsFolder()
{
    // Only absolute values count, as the base-directory rules say.
    const char* strData = std::getenv("XDG_DATA_HOME");
    std::string strBase;
    if (strData != nullptr && strData[0] == '/')
        strBase = strData;
    else if (const char* strHome = std::getenv("HOME"); strHome != nullptr && strHome[0] == '/')
        strBase = std::string(strHome) + "/.local/share";
    else
        return {};
    return strBase + "/" + kProgramFolder + "/reviews";
}

CReviewStore::CReviewStore(std::string strFolder, std::string strIdentity, std::string strIdentitySource,
                           std::string strPackageName)
    : m_strFolder(std::move(strFolder))
{
    m_review.packageIdentity = std::move(strIdentity);
    m_review.identitySource = std::move(strIdentitySource);
    m_review.packageName = std::move(strPackageName);
    // Example: identity "abc" in "/r" gives "/r/abc.json"; the identity is set above because Load
    // compares it with the file's.
    m_strPath = m_strFolder + "/" + m_review.packageIdentity + ".json";
    Load();
}

void CReviewStore::Load()
{
    struct stat info {};
    // lstat judges a link as itself; any failure other than absence blocks saving, since the
    // file's state is unknown.
    if (::lstat(m_strPath.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            m_bBlocked = true;
            m_strProblem = "The review file " + m_strPath + " cannot be looked at (" + ErrorText(errno) +
                           "); markers made now are not kept.";
        }
        return; // no review yet
    }
    std::string strContent;
    std::string strWhy = ReadReviewText(m_strPath, strContent);
    ReviewDocument read;
    // The identity is checked only after a clean read and parse; another package's review is set
    // aside, not merged.
    if (strWhy.empty() && ReviewFromJson(strContent, read, strWhy) &&
        read.packageIdentity != m_review.packageIdentity)
        strWhy = "it is the review of another package";
    if (!strWhy.empty()) {
        KeepAside(strWhy);
        return;
    }
    m_review.markers = std::move(read.markers);
}

void CReviewStore::KeepAside(const std::string& strWhy)
{
    // An empty name means the move failed, so the file is left and saving is blocked.
    const std::string strAside = MoveUnreadableAside(m_strPath);
    if (strAside.empty()) {
        m_bBlocked = true;
        m_strProblem =
            "The review file " + m_strPath + " cannot be read (" + strWhy +
            ") and could not be moved aside; it is left as it is, and markers made now are not kept.";
        return;
    }
    m_strProblem = "The review file " + m_strPath + " cannot be read (" + strWhy + "). It was kept as " +
                   strAside + " and a new review begun.";
}

std::string CReviewStore::TakeProblem()
{
    return std::exchange(m_strProblem, std::string());
}

const Marker* CReviewStore::Find(const std::string& strId) const
{
    // Linear search by id; the pointer is into m_review.markers, so any later successful change,
    // which replaces that vector, can leave it dangling.
    const auto it = std::find_if(m_review.markers.begin(), m_review.markers.end(),
                                 [&](const Marker& marker) { return marker.id == strId; });
    return it == m_review.markers.end() ? nullptr : &*it;
}

bool CReviewStore::Save(const ReviewDocument& review)
{
    m_strError.clear();
    // A blocked store never writes, so a file it could neither read nor move is never overwritten.
    if (m_bBlocked) {
        m_strError = "the review file " + m_strPath + " is left as it was found";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(m_strFolder, error);
    if (error) {
        m_strError = m_strFolder + ": " + error.message();
        return false;
    }
    // The review is the user's own: readable by the user alone.
    CFileReplacement file(m_strPath, 0600);
    if (!file.IsOpen() || !file.Write(ReviewToJson(review)) || !file.Commit()) {
        m_strError = m_strPath + ": " + file.Error();
        return false;
    }
    return true;
}

bool CReviewStore::Add(Marker marker)
{
    // The change goes to a copy; m_review takes it only after Save succeeds.
    ReviewDocument changed = m_review;
    changed.markers.push_back(std::move(marker));
    if (!Save(changed))
        return false;
    m_review = std::move(changed);
    return true;
}

bool CReviewStore::Replace(const Marker& marker)
{
    ReviewDocument changed = m_review;
    const auto it = std::find_if(changed.markers.begin(), changed.markers.end(),
                                 [&](const Marker& kept) { return kept.id == marker.id; });
    // An unknown id fails without saving, and a known one keeps its place in the list.
    if (it == changed.markers.end()) {
        m_strError = "no such marker";
        return false;
    }
    *it = marker;
    if (!Save(changed))
        return false;
    m_review = std::move(changed);
    return true;
}

bool CReviewStore::Remove(const std::string& strId)
{
    ReviewDocument changed = m_review;
    const auto it = std::remove_if(changed.markers.begin(), changed.markers.end(),
                                   [&](const Marker& kept) { return kept.id == strId; });
    // remove_if shifts every marker with the id to the tail; a tail starting at end means none
    // matched, otherwise all of them are erased.
    if (it == changed.markers.end()) {
        m_strError = "no such marker";
        return false;
    }
    changed.markers.erase(it, changed.markers.end());
    if (!Save(changed))
        return false;
    m_review = std::move(changed);
    return true;
}

bool CReviewStore::Import(const std::string& strJson, ImportCount& count)
{
    // count is zeroed first, so a parse or package failure reports nothing added.
    count = {};
    ReviewDocument imported;
    if (!ReviewFromJson(strJson, imported, m_strError))
        return false;
    if (imported.packageIdentity != m_review.packageIdentity) {
        m_strError = "the markers belong to another package (" +
                     (imported.packageName.empty() ? imported.packageIdentity : imported.packageName) + ")";
        return false;
    }
    ReviewDocument changed = m_review;
    // Duplicates are judged against the growing copy, so two same-moment markers within one import
    // add only the first.
    for (Marker& marker : imported.markers) {
        const bool bDuplicate = std::any_of(changed.markers.begin(), changed.markers.end(),
                                            [&](const Marker& kept) { return kept.SameMoment(marker); });
        if (bDuplicate) {
            ++count.duplicates;
            continue;
        }
        // Ids are the review's own: one from another review may be taken.
        if (std::any_of(changed.markers.begin(), changed.markers.end(),
                        [&](const Marker& kept) { return kept.id == marker.id; }))
            marker.id = NewMarkerId();
        changed.markers.push_back(std::move(marker));
        ++count.added;
    }
    // With nothing new there is no write, and an all-duplicate import still succeeds.
    if (count.added == 0)
        return true;
    if (!Save(changed))
        return false;
    m_review = std::move(changed);
    return true;
}

std::string NewMarkerId()
{
    // Each thread gets one generator, seeded once; two 64-bit draws printed as 16 hex digits each
    // make a 32-character id.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(generator()),
                  static_cast<unsigned long long>(generator()));
    return text;
}

std::string CurrentReviewerName()
{
    std::string strName;
    struct passwd entry {};
    struct passwd* pFound = nullptr;
    char buffer[4096];
    // getpwuid_r fills a caller buffer instead of a shared static; if 4096 bytes are too small the
    // call fails and the fallbacks below apply.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &pFound) == 0 && pFound != nullptr) {
        // The full name is the first field of the comment.
        strName = pFound->pw_gecos != nullptr ? pFound->pw_gecos : "";
        // Example: a comment of "A Reviewer,Room 1,," gives "A Reviewer"; with no comma, find
        // returns npos and the whole field is kept.
        strName = strName.substr(0, strName.find(','));
        if (strName.empty() && pFound->pw_name != nullptr)
            strName = pFound->pw_name;
    }
    // USER is the last fallback, and the result can still be empty.
    if (strName.empty())
        if (const char* strUser = std::getenv("USER"))
            strName = strUser;
    return strName;
}

std::string UtcNowText()
{
    // Second precision in UTC, marked by the trailing Z.
    return UtcStamp("%Y-%m-%dT%H:%M:%SZ");
}
