/*
 * Collects the folders no output may go into, and tells for a destination which of them, if any,
 * refuses it. Each Keep call records the named folder and then walks up from it twice, once along
 * the absolute path as written and once along the path with links resolved, adding every ancestor
 * that holds a package marker or, lacking one, a checksum list. m_arrLookedAt is shared by all
 * Keep calls, so each ancestor is probed on disk once however many recordings lie below it. Find
 * returns the first kept folder that contains the destination, so the order of the Keep calls
 * decides which refusal is reported.
 */
#include "library/COutputGuard.h"

#include "common/OutputPlace.h"
#include "library/PackageMarks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string COutputGuard::Refusal::Text() const
{
    // Every reason but markedFolder returns here; markedFolder drops to the shared text below.
    switch (reason) {
    case Reason::package:
        return "the package folder " + strFolder + ", which is evidence: nothing is written there";
    case Reason::recordingFolder:
        return "the folder of the recording (" + strFolder + "), which is evidence: nothing is written there";
    case Reason::evidenceFolder:
        return strFolder +
               ", the open package or the folder of the video being played, which holds evidence: " +
               "nothing is written there";
    case Reason::markedFolder:
        break;
    }
    // The mark's extension picks the wording: ".qvplayer" is named as the package marker, anything
    // else as the checksum list.
    return strFolder + ", which holds " +
           (fs::path(strMark).extension() == ".qvplayer" ? "the package marker " : "the checksum list ") +
           fs::path(strMark).filename().string() +
           " above the recording: it is a package, which is evidence, and nothing is written there";
}

void COutputGuard::Keep(const std::string& strFolder, Reason reason)
{
    // An empty name keeps nothing, and no folder above it is searched either.
    if (strFolder.empty())
        return;
    m_arrKept.push_back({strFolder, reason, {}});
    // The folder itself is pushed before its marked ancestors, so a destination inside both is
    // refused with the more specific reason.
    KeepMarkedAbove(strFolder);
}

void COutputGuard::KeepPackage(const std::string& strFolder)
{
    Keep(strFolder, Reason::package);
}

void COutputGuard::KeepRecording(const std::string& strPath)
{
    if (strPath.empty())
        return;
    const fs::path parent = fs::path(strPath).parent_path();
    // A bare file name such as "clip.mp4" has an empty parent, so the current folder "." is kept
    // in its place.
    Keep(parent.empty() ? std::string(".") : parent.string(), Reason::recordingFolder);
}

void COutputGuard::KeepFolder(const std::string& strFolder)
{
    Keep(strFolder, Reason::evidenceFolder);
}

void COutputGuard::KeepMarkedAbove(const std::string& strFolder)
{
    // The folders above as named and as they really are: a recording
    // reached through a link lies in the package the link leads into.
    std::error_code error;
    // Either start may fail (canonical fails for a folder that does not exist); only the starts
    // that worked are walked. The error_code overloads clear the error on success, so one variable
    // serves both calls.
    std::vector<fs::path> arrStarts;
    if (const fs::path absolute = fs::absolute(strFolder, error); !error)
        arrStarts.push_back(absolute.lexically_normal());
    if (const fs::path real = fs::canonical(strFolder, error); !error)
        arrStarts.push_back(real);
    for (fs::path folder : arrStarts) {
        for (;;) {
            std::string strAt = folder.string();
            // Trailing slashes are cut so "/a/b/" and "/a/b" count as one folder; parent_path of
            // "/a/b/" gives "/a/b", which would otherwise be probed twice. A lone "/" is kept.
            while (strAt.size() > 1 && strAt.back() == '/')
                strAt.pop_back();
            // A folder reached from both starts, or by an earlier Keep, is skipped here, so its
            // mark is added to m_arrKept only once.
            if (std::find(m_arrLookedAt.begin(), m_arrLookedAt.end(), strAt) == m_arrLookedAt.end()) {
                m_arrLookedAt.push_back(strAt);
                std::string strMark = FindPackageMarker(strAt);
                // A package marker wins over a checksum list; a folder records at most one mark.
                if (strMark.empty())
                    strMark = FindChecksumList(strAt);
                if (!strMark.empty())
                    m_arrKept.push_back({strAt, Reason::markedFolder, strMark});
            }
            // Both starts are absolute, so the walk ends after the root has been probed.
            if (!folder.has_relative_path())
                break;
            folder = folder.parent_path();
        }
    }
}

std::vector<COutputGuard::Refusal>::const_iterator COutputGuard::Find(const std::string& strDestination) const
{
    return std::find_if(m_arrKept.begin(), m_arrKept.end(), [&strDestination](const Refusal& kept) {
        return IsInsideFolder(strDestination, kept.strFolder);
    });
}

std::string COutputGuard::RefusalText(const std::string& strDestination) const
{
    const auto found = Find(strDestination);
    // None() is the end of m_arrKept; the empty string means writing at strDestination is allowed.
    return found == None() ? std::string() : found->Text();
}
