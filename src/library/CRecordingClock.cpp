/*
 * Works out the wall-clock start of a recording file and why it is known or not. A name with a
 * time gives it directly; a name without one falls back to the container's creation time; a
 * numbered file after the first takes its own named time when the camera stamps each file
 * separately, and otherwise the named time plus the lengths of the files numbered before it.
 * RecordingStart carries either a source and a start or a reason, and ClockText turns it into
 * text. The overloads that take a library video or a bare path gather its folder's videos and call
 * the one that takes a list.
 */
#include "library/CRecordingClock.h"

#include "library/CClockTime.h"
#include "library/CJFile.h"
#include "library/CPath.h"
#include "library/CRecordingName.h"
#include "library/CVideoDirectory.h"
#include "library/VideoLibrary.h"

#include <map>

std::string RecordingStart::Describe() const
{
    // With no source, the reason stored by NoClock is the description.
    switch (source) {
    case Source::FileName:
        return kFromFileName;
    case Source::Container:
        return kFromContainer;
    case Source::None:
        break;
    }
    return strReason;
}

std::string RecordingStart::ClockText(long long nMediaMs) const
{
    if (!HasClock())
        return "no clock time (" + strReason + ")";
    // A start that is held can still fall outside the printable range once media time is added, so
    // the range is checked before formatting.
    if (!CClockTime::IsInRange(ClockTimeUs(nMediaMs)))
        return "no clock time (" + std::string(kOutOfRange) + ")";
    return CClockTime::Format(ClockTimeUs(nMediaMs)) + " (" + Describe() + ")";
}

namespace {

RecordingStart NoClock(std::string reason)
{
    RecordingStart start;
    start.strReason = std::move(reason);
    return start;
}

RecordingStart Clock(RecordingStart::Source source, long long startUs)
{
    RecordingStart start;
    start.source = source;
    start.nStartUs = startUs;
    return start;
}

} // namespace

// By default containers are read from disk; the other constructor takes any reader in its place.
CRecordingClock::CRecordingClock()
    : CRecordingClock([](const std::string& path) { return CContainerTimes::Read(path); })
{
}

CRecordingClock::CRecordingClock(ContainerReader reader) : m_reader(std::move(reader)) {}

RecordingStart CRecordingClock::StartOf(const std::string& path,
                                        const std::vector<std::string>& folderVideos) const
{
    const CRecordingName name(path);
    switch (name.GetTimeKind()) {
    case CRecordingName::Time::Impossible:
        return NoClock("the time in the file name, " + name.GetStamp() + ", is not a possible date and time");
    case CRecordingName::Time::OutOfRange:
        return NoClock("the time in the file name, " + name.GetStamp() + ", falls before 1970");
    case CRecordingName::Time::None: {
        // The container is read only when the name holds no time at all.
        const CContainerTimes times = m_reader(path);
        // A creation time that is present but outside the range gives no clock, instead of falling
        // through to the other messages.
        if (times.m_nCreationUs && !CClockTime::IsInRange(*times.m_nCreationUs))
            return NoClock("the container's creation time falls outside 1970 to 9999");
        if (times.m_nCreationUs)
            return Clock(RecordingStart::Source::Container, *times.m_nCreationUs);
        if (times.m_bGivenUp)
            return NoClock("the container's header lies behind more than " +
                           std::to_string(CContainerTimes::kMaxBoxesWalked) + " boxes, which are not read");
        return NoClock("the file name holds no time and the container no creation time");
    }
    case CRecordingName::Time::Valid:
        break;
    }
    const std::optional<int> segment = name.GetSegment();
    // An unnumbered file, or one numbered 1 or lower, starts at the time in its name.
    if (!segment || *segment <= 1)
        return Clock(RecordingStart::Source::FileName, name.GetTimeUs());

    // A camera that names each numbered file with its own start time: the
    // file named first in the series bears another time than this one.
    // This file then starts at its own time, whatever came between.
    std::optional<int> firstNumber;
    std::string firstStamp;
    // Finds the lowest-numbered earlier file of the same series whose valid time is not later than
    // this one's.
    for (const std::string& other : folderVideos) {
        const CRecordingName otherName(other);
        if (otherName.GetSeriesKey() == name.GetSeriesKey() && otherName.GetSegment() &&
            *otherName.GetSegment() < *segment && otherName.GetTimeKind() == CRecordingName::Time::Valid &&
            otherName.GetTimeUs() <= name.GetTimeUs() &&
            (!firstNumber || *otherName.GetSegment() < *firstNumber)) {
            firstNumber = *otherName.GetSegment();
            firstStamp = otherName.GetStamp();
        }
    }
    // Example: _0001 stamped 15:40:00 and _0003 stamped 15:45:03 differ, so _0003 starts at
    // 15:45:03. Had _0003 also been stamped 15:40:00, the lengths below would decide.
    if (firstNumber && firstStamp != name.GetStamp())
        return Clock(RecordingStart::Source::FileName, name.GetTimeUs());

    // The earlier files of the same recording, by number. Two files with one
    // number (a .mp4 and a .ts) leave the order of the recording open.
    std::map<int, std::vector<std::string>> earlier;
    for (const std::string& other : folderVideos) {
        const CRecordingName otherName(other);
        if (otherName.GetRecordingKey() == name.GetRecordingKey() && otherName.GetSegment() &&
            *otherName.GetSegment() >= 1 && *otherName.GetSegment() < *segment)
            earlier[*otherName.GetSegment()].push_back(other);
    }
    long long startUs = name.GetTimeUs();
    // Each of the numbers 1 up to this one's minus 1 must be held by exactly one file with a
    // readable, held length. Example: _0003 named 15:40:00 after _0001 and _0002 of 600 s each
    // starts at 15:40:00 + 1200 s = 16:00:00.
    for (int number = 1; number < *segment; ++number) {
        const auto files = earlier.find(number);
        if (files == earlier.end())
            return NoClock(name.SegmentName(number) +
                           " is missing from the numbered files of this recording, so where " +
                           name.GetFileName() + " starts is not known");
        if (files->second.size() > 1)
            return NoClock("more than one file is " + name.SegmentName(number) +
                           " of this recording, so where " + name.GetFileName() + " starts is not known");
        const CContainerTimes times = m_reader(files->second.front());
        const std::string earlierName = CRecordingName(files->second.front()).GetFileName();
        if (!times.m_nDurationUs)
            return NoClock("the length of " + earlierName + " cannot be read, so where " +
                           name.GetFileName() + " starts is not known");
        if (!times.IsLengthHeld())
            return NoClock(earlierName + " states a length of " +
                           std::to_string(*times.m_nDurationUs / 1000000) + " s, more than its " +
                           std::to_string(*times.m_nFileBytes) + " bytes can hold, so where " +
                           name.GetFileName() + " starts is not known");
        // A sum past what the count holds is out of range too.
        long long nextUs = 0;
        // __builtin_add_overflow returns true when the sum does not fit in a long long, which is
        // reported like a start past the range.
        if (__builtin_add_overflow(startUs, *times.m_nDurationUs, &nextUs) || !CClockTime::IsInRange(nextUs))
            return NoClock("the start of " + name.GetFileName() +
                           " computed from the lengths of the files before it falls after 9999");
        startUs = nextUs;
    }
    return Clock(RecordingStart::Source::FileName, startUs);
}

RecordingStart CRecordingClock::StartOf(const CVideoFile& video) const
{
    std::vector<std::string> folderVideos;
    // A video without a parent folder passes an empty list, so a file numbered 2 or higher ends at
    // the missing first file and gets no clock.
    if (video.m_pParent != nullptr)
        for (const auto& file : video.m_pParent->m_arrFiles)
            folderVideos.push_back(file->GetFullPath());
    return StartOf(video.GetFullPath(), folderVideos);
}

RecordingStart CRecordingClock::StartOf(const std::string& path) const
{
    CJFile listing;
    std::vector<std::string> folderVideos;
    const std::string folder = CPath(path).GetDirectory();
    // Lists the path's own folder with the video patterns; a path without a directory lists ".".
    listing.FindFilesForPatterns(folder.empty() ? std::string(".") : folder, kVideoPatterns, CJFile::kMaskAll,
                                 folderVideos);
    return StartOf(path, folderVideos);
}
