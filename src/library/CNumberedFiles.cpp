/*
 * Checks the numbered files of a folder against each other. Names are grouped by series key and
 * split into recordings where the numbers start again. Each file's start, from its name or from
 * the end of the file before, plus its container length, is then compared with the next file's
 * start. Gaps of a second or more become joins that count as findings, creation times more than a
 * second off the name become disagreements, and whatever stops a check becomes a note.
 */
#include "library/CNumberedFiles.h"

#include "library/CClockTime.h"
#include "library/CRecordingName.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {

constexpr long long kSecondUs = 1000000;

std::string Seconds(long long nUs)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(nUs) / 1e6);
    return text;
}

std::string When(long long nUs)
{
    // A time that CClockTime cannot format is described as out of range rather than formatted.
    return CClockTime::IsInRange(nUs) ? CClockTime::Format(nUs) : std::string("a time outside 1970 to 9999");
}

// Why the time in a numbered file's name cannot be its start; empty when
// it can.
std::string ImpossibleNameTime(const CRecordingName& name, bool bOutOfPlace)
{
    switch (name.GetTimeKind()) {
    case CRecordingName::Time::Impossible:
        return name.GetStamp() + ", is no possible date and time";
    case CRecordingName::Time::OutOfRange:
        return name.GetStamp() + ", falls before 1970";
    case CRecordingName::Time::None:
    case CRecordingName::Time::Valid:
        break;
    }
    // For a Valid time, only a file placed by number against its time order is refused.
    if (bOutOfPlace)
        return When(name.GetTimeUs()) +
               ", is impossible: it comes after the times of files numbered after it";
    return {};
}

} // namespace

bool CNumberedFiles::Join::IsFinding() const
{
    // A gap under one second, in either direction, is no finding.
    return std::llabs(GapUs()) >= kSecondUs;
}

std::string CNumberedFiles::Join::Text() const
{
    const long long nGap = GapUs();
    std::string text = nGap > 0   ? "hole of " + Seconds(nGap)
                       : nGap < 0 ? "overlap of " + Seconds(-nGap)
                                  : "no hole";
    // For example, a gap of 400000 us reads "no hole (hole of 0.400 s, within the second the names
    // give)".
    if (!IsFinding() && nGap != 0)
        text = "no hole (" + text + ", within the second the names give)";
    return text + " between " + strBefore + " (ends " + When(nEndBeforeUs) + ": " + strEndSource + ") and " +
           strAfter + " (starts " + When(nStartAfterUs) + ": " + strStartSource + ")";
}

std::string CNumberedFiles::Disagreement::Text() const
{
    return strFile + ": the file name gives " + When(nNameUs) + ", the container's creation time " +
           When(nContainerUs) + " (UTC), " + Seconds(std::llabs(nContainerUs - nNameUs)) + " apart";
}

bool CNumberedFiles::HasFindings() const
{
    for (const Join& join : m_arrJoins)
        if (join.IsFinding())
            return true;
    return !m_arrDisagreements.empty();
}

// Reads container times from disk; the other constructor takes any reader in its place, called for
// each single-numbered file whose name time is usable.
CNumberedFiles::CNumberedFiles(const std::vector<std::string>& arrPaths)
    : CNumberedFiles(arrPaths, [](const std::string& path) { return CContainerTimes::Read(path); })
{
}

CNumberedFiles::CNumberedFiles(const std::vector<std::string>& arrPaths, const ContainerReader& reader)
{
    // The numbered files of the folder by their key, in the order of their
    // times and numbers; a number that does not rise begins another
    // recording (its numbers start again), and one held twice is said.
    struct Numbered {
        std::string strStamp;
        int nNumber = 0;
        std::string strPath;
        bool operator<(const Numbered& other) const
        {
            return strStamp != other.strStamp ? strStamp < other.strStamp : nNumber < other.nNumber;
        }
    };
    // A file whose name holds fourteen digits that give no possible time
    // still holds its number: it is there, only its time is not.
    std::map<std::string, std::vector<Numbered>> byKey;
    for (const std::string& strPath : arrPaths) {
        const CRecordingName name(strPath);
        // Only names that give both a number and some kind of time are kept, grouped by series
        // key.
        if (name.GetSegment() && name.GetTimeKind() != CRecordingName::Time::None)
            byKey[name.GetSeriesKey()].push_back({name.GetStamp(), *name.GetSegment(), strPath});
    }
    std::vector<std::map<int, std::vector<std::string>>> recordings;
    // Files whose name's time comes after that of a file numbered after them
    // (a camera's clock set to 9999): they fill their place by number.
    std::set<std::string> outOfPlace;
    for (auto& [key, arrFiles] : byKey) {
        std::sort(arrFiles.begin(), arrFiles.end());
        int nLast = -1;
        for (const Numbered& file : arrFiles) {
            // Example: stamps sort files 1, 3, 2 when file 2's clock read 9999. With nLast at 3,
            // number 2 lies above the recording's first number 1 and is not held yet, so it fills
            // its place and is marked out of place, and nLast stays 3.
            if (!recordings.empty() && nLast >= 0 && file.nNumber < nLast &&
                file.nNumber > recordings.back().begin()->first && !recordings.back().count(file.nNumber)) {
                recordings.back()[file.nNumber].push_back(file.strPath);
                outOfPlace.insert(file.strPath);
                continue;
            }
            // A number below the last one, or the first file of a key (nLast is -1), starts a new
            // recording; an equal number lands in the same slot, so duplicates show up as several
            // paths.
            if (recordings.empty() || file.nNumber < nLast || (nLast < 0))
                recordings.emplace_back();
            recordings.back()[file.nNumber].push_back(file.strPath);
            nLast = file.nNumber;
        }
    }
    for (const auto& files : recordings) {
        // The map is ordered by number, so first is the recording's lowest-numbered file.
        const CRecordingName first(files.begin()->second.front());
        bool bAlike = true;
        std::optional<Join> pending; // the file before: its end
        std::optional<std::string> unreadable;
        int nLastNumber = 0;
        for (const auto& [number, paths] : files) {
            const CRecordingName name(paths.front());
            if (unreadable) {
                m_arrNotes.push_back(*unreadable);
                unreadable.reset();
            }
            // Duplicates break the chain: pending is dropped, so neither neighbour is compared
            // with them.
            if (paths.size() > 1) {
                m_arrNotes.push_back("more than one file is " + name.GetRecordingKey() + " number " +
                                     std::to_string(number) + ": the files around it are not checked");
                pending.reset();
                continue;
            }
            // Example: if 5 follows 3, the note names 4, taken as the text after the last
            // underscore of its segment name, and 5 is not compared with 3.
            if (pending && number != nLastNumber + 1) {
                const std::string strMissing = name.SegmentName(nLastNumber + 1);
                m_arrNotes.push_back("file number " + strMissing.substr(strMissing.rfind('_') + 1) +
                                     " is missing: " + name.GetFileName() +
                                     " is not checked against the file before it");
                pending.reset();
            }
            nLastNumber = number;
            // An impossible or out-of-place name time breaks the chain in both directions, and the
            // container is not read.
            if (const std::string strWhy = ImpossibleNameTime(name, outOfPlace.count(paths.front()) > 0);
                !strWhy.empty()) {
                m_arrNotes.push_back(name.GetFileName() + " is there, but the time in its name, " + strWhy +
                                     ": the files around it are not checked against it");
                pending.reset();
                continue;
            }
            const CContainerTimes times = reader(paths.front());
            // Only a creation time that is present, in range and more than one second from the
            // name's time is reported.
            if (times.m_nCreationUs && CClockTime::IsInRange(*times.m_nCreationUs) &&
                std::llabs(*times.m_nCreationUs - name.GetTimeUs()) > kSecondUs)
                m_arrDisagreements.push_back({name.GetFileName(), name.GetTimeUs(), *times.m_nCreationUs});
            const bool bOwnTime = name.GetStamp() != first.GetStamp();
            bAlike = bAlike && !bOwnTime;
            long long nStartUs = name.GetTimeUs();
            std::string strStartSource = "its file name";
            // A join is recorded only when this file has its own stamp; a file stamped like the
            // first has no start of its own, so it is taken to start where the one before ended.
            if (pending && bOwnTime) {
                pending->strAfter = name.GetFileName();
                pending->nStartAfterUs = nStartUs;
                pending->strStartSource = strStartSource;
                m_arrJoins.push_back(*pending);
            } else if (pending) {
                // Named alike: it starts where the one before ended.
                nStartUs = pending->nEndBeforeUs;
                strStartSource = "the end of " + pending->strBefore;
            }
            if (!times.m_nDurationUs || !times.IsLengthHeld()) {
                // Said when a file follows it.
                unreadable = "the length of " + name.GetFileName() +
                             " cannot be read: the file after it is not checked";
                pending.reset();
                continue;
            }
            Join next;
            next.strBefore = name.GetFileName();
            // Example: a start of 10:00:00 and a length of 60.5 s give an end of 10:01:00.5, which
            // the next file's start is measured against.
            next.nEndBeforeUs = nStartUs + *times.m_nDurationUs;
            next.strEndSource = "its start (" + strStartSource + ") plus its length from its container, " +
                                Seconds(*times.m_nDurationUs);
            pending = next;
        }
        // With every file stamped like the first, no join could be recorded, so this note accounts
        // for the missing checks.
        if (bAlike && files.size() > 1)
            m_arrNotes.push_back("the numbered files of " + first.GetRecordingKey() +
                                 " are all named with the first one's time: each follows the one before by "
                                 "length, and no hole between them can be seen");
    }
}
