/*
 * Provides two inspections of video timing. InspectTimeline checks one video, or every video of a
 * package, with CTimelineCheck. For a package it also checks each camera folder's numbered files
 * with CNumberedFiles, paths being shown relative to the given folder. It prints text or JSON, and
 * its status puts unreadable files above findings. ListFrames reads one file's packets with
 * CVideoPackets and lists its frames with times converted by the stream's time base.
 */
#include "cli/TimelineReport.h"

#include "common/JsonText.h"
#include "cli/Reports.h"
#include "common/TerminalText.h"
#include "common/ProgramVersion.h"
#include "frames/CTimelineCheck.h"
#include "frames/CVideoPackets.h"
#include "library/CNumberedFiles.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"
#include "library/VideoLibrary.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

namespace {

// The outcome of one video.
struct VideoCheck {
    // The shown path drops the package prefix, so "pkg/ev/cam/1.mp4" under target "pkg" shows as
    // "ev/cam/1.mp4".
    std::string strPath; // as shown: within the package when checking one
    // No result means the video could not be read, and strError then says why.
    std::optional<CTimelineCheck::Result> result;
    std::string strError;
};

// Converts microseconds to seconds with three decimals: 1234567 gives "1.235".
std::string Seconds(std::int64_t nUs)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nUs) / 1e6);
    return text;
}

std::string Rate(double fRate)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", fRate);
    return text;
}

// Whether the path, links followed, stays inside the package folder.
bool StaysInside(const std::string& strPath, const std::filesystem::path& package)
{
    std::error_code error;
    // canonical follows every link and fails on a missing target. That failure counts as inside,
    // so the later read reports the file as missing.
    const std::filesystem::path real = std::filesystem::canonical(strPath, error);
    if (error)
        return true; // a missing target is read (and fails) like any missing file
    const std::string strReal = real.string();
    const std::string strPackage = package.string();
    // The separator check keeps "/data/pkg2/a" from passing as inside "/data/pkg". It also means
    // the package folder itself never counts as inside.
    return strReal.size() > strPackage.size() && strReal.compare(0, strPackage.size(), strPackage) == 0 &&
           strReal[strPackage.size()] == '/';
}

VideoCheck Check(const std::string& strPath, std::string strShown)
{
    VideoCheck check;
    check.strPath = std::move(strShown);
    // The stop flag is never set, so each check runs to its end.
    const std::atomic<bool> stop{false};
    check.result = CTimelineCheck::OfFile(strPath, stop, check.strError);
    return check;
}

void PrintTextVideo(const VideoCheck& video, std::ostream& out)
{
    out << TerminalText(video.strPath) << ": ";
    if (!video.result) {
        out << "cannot be read: " << video.strError << "\n";
        return;
    }
    const CTimelineCheck::Result& result = *video.result;
    // Writes a line such as "250 frames, 10.000 s, 25.000 frames a second (times from the ...): no
    // gaps".
    out << result.nFrames << " frames, " << Seconds(result.nLengthUs) << " s, " << Rate(result.fUsualRate)
        << " frames a second (times from the " << result.strSource << "): ";
    if (result.arrFindings.empty()) {
        out << "no gaps\n";
        return;
    }
    out << result.arrFindings.size() << (result.arrFindings.size() == 1 ? " finding\n" : " findings\n");
    for (const CTimelineCheck::Finding& finding : result.arrFindings)
        out << "  " << finding.Text() << "\n";
}

void PrintJsonVideo(const VideoCheck& video, std::ostream& out)
{
    // An unreadable video's object holds only "file" and "error".
    out << "{\"file\":" << JsonQuote(video.strPath);
    if (!video.result) {
        out << ",\"error\":" << JsonQuote(video.strError) << "}";
        return;
    }
    const CTimelineCheck::Result& result = *video.result;
    out << ",\"frames\":" << result.nFrames << ",\"length_s\":" << Seconds(result.nLengthUs)
        << ",\"usual_rate\":" << Rate(result.fUsualRate) << ",\"times_from\":" << JsonQuote(result.strSource)
        << ",\"findings\":[";
    for (std::size_t i = 0; i < result.arrFindings.size(); ++i) {
        const CTimelineCheck::Finding& finding = result.arrFindings[i];
        // Every finding but the first is preceded by a comma.
        out << (i ? "," : "") << "{\"kind\":" << JsonQuote(CTimelineCheck::Finding::KindName(finding.kind))
            << ",\"first_frame\":" << finding.nFirstFrame << ",\"last_frame\":" << finding.nLastFrame
            << ",\"media_time\":" << JsonQuote(CTimelineCheck::MediaTimeText(finding.nMediaUs))
            << ",\"length_s\":" << Seconds(finding.nLengthUs)
            << ",\"detail\":" << JsonQuote(finding.strDetail) << ",\"text\":" << JsonQuote(finding.Text())
            << "}";
    }
    out << "]}";
}

} // namespace

int InspectTimeline(const std::string& target, bool json, std::ostream& out, std::ostream& err)
{
    struct stat status {};
    // stat follows links; a target that cannot be stat'ed gives status 2 before anything is
    // checked.
    if (::stat(target.c_str(), &status) != 0) {
        err << "qvvinspect: cannot read " << TerminalText(target) << ": no such file or folder\n";
        return kExitInputError;
    }
    std::vector<VideoCheck> videos;
    // What the numbered files of each camera folder show: holes, overlaps,
    // disagreements (findings) and what could not be checked.
    struct FolderLine {
        std::string strFolder;
        std::string strText;
        bool bFinding = false;
    };
    std::vector<FolderLine> joins;
    if (S_ISDIR(status.st_mode)) {
        // A package folder that cannot be listed is refused with status 2 before the library is
        // loaded.
        const std::string problem = PackageFolderProblem(target);
        if (!problem.empty()) {
            err << "qvvinspect: cannot read package folder " << TerminalText(target) << ": " << problem
                << "\n";
            return kExitInputError;
        }
        std::error_code error;
        // The canonical package folder is the base for StaysInside, which compares canonical
        // paths.
        const std::filesystem::path package = std::filesystem::canonical(target, error);
        VideoLibrary library;
        LoadVideoLibrary(target, library);
        // The prefix ends in exactly one slash, so shown paths never start with one. Paths without
        // the prefix are shown whole.
        const std::string strPrefix = (target.empty() || target.back() == '/') ? target : target + "/";
        for (const auto& event : library)
            for (const auto& directory : event->m_arrDirectories) {
                std::vector<std::string> arrPaths;
                for (const auto& video : directory->m_arrFiles) {
                    const std::string& strPath = video->GetFullPath();
                    const std::string strShown = strPath.compare(0, strPrefix.size(), strPrefix) == 0
                                                     ? strPath.substr(strPrefix.size())
                                                     : strPath;
                    // Every path goes to the numbered-file check, including one that leads out of
                    // the package, even though that video's own contents are not read.
                    arrPaths.push_back(strPath);
                    if (!StaysInside(strPath, package)) {
                        // A video leading out of the package counts as unreadable, so the status
                        // becomes 2.
                        videos.push_back({strShown, std::nullopt, "leads out of the package, not read"});
                        continue;
                    }
                    videos.push_back(Check(strPath, strShown));
                }
                // Each line of a camera folder names the folder (a flat
                // event's is the event's own).
                std::string strFolder = arrPaths.empty()
                                            ? directory->m_strPath
                                            : std::filesystem::path(arrPaths.front()).parent_path().string();
                // The folder is named by its first video's parent, which for a flat event is the
                // event folder. When the folder has no videos, its own path is used.
                if (strFolder.compare(0, strPrefix.size(), strPrefix) == 0)
                    strFolder = strFolder.substr(strPrefix.size());
                // Joins are findings only when they say so. Disagreements are always findings;
                // notes never are.
                const CNumberedFiles numbered(arrPaths);
                for (const CNumberedFiles::Join& join : numbered.Joins())
                    joins.push_back({strFolder, join.Text(), join.IsFinding()});
                for (const CNumberedFiles::Disagreement& disagreement : numbered.Disagreements())
                    joins.push_back({strFolder, disagreement.Text(), true});
                for (const std::string& note : numbered.Notes())
                    joins.push_back({strFolder, note, false});
            }
    } else {
        videos.push_back(Check(target, target));
    }

    // Status 2 for any unreadable video wins over findings, whether they come from a video or from
    // a folder.
    bool bUnreadable = false;
    bool bFound = false;
    for (const VideoCheck& video : videos) {
        bUnreadable = bUnreadable || !video.result;
        bFound = bFound || (video.result && !video.result->arrFindings.empty());
    }
    for (const FolderLine& line : joins)
        bFound = bFound || line.bFinding;

    if (json) {
        out << "{\"program\":\"qvvinspect\",\"version\":" << JsonQuote(kProgramVersion)
            << ",\"target\":" << JsonQuote(target) << ",\"videos\":[";
        // Each video object is preceded by a comma except the first.
        for (std::size_t i = 0; i < videos.size(); ++i) {
            out << (i ? "," : "");
            PrintJsonVideo(videos[i], out);
        }
        out << "],\"numbered_files\":[";
        for (std::size_t i = 0; i < joins.size(); ++i)
            out << (i ? "," : "") << "{\"folder\":" << JsonQuote(joins[i].strFolder)
                << ",\"finding\":" << (joins[i].bFinding ? "true" : "false")
                << ",\"text\":" << JsonQuote(joins[i].strText) << "}";
        out << "]}\n";
    } else {
        // The text header repeats the command as given, with the target escaped for the terminal.
        out << "qvvinspect " << kProgramVersion << " --timeline " << TerminalText(target) << "\n";
        for (const VideoCheck& video : videos)
            PrintTextVideo(video, out);
        if (!joins.empty())
            out << "numbered files:\n";
        for (const FolderLine& line : joins)
            out << "  " << TerminalText(line.strFolder) << ": " << TerminalText(line.strText) << "\n";
    }
    // Read errors go to stderr after the whole report, so stdout holds the complete document in
    // both modes.
    for (const VideoCheck& video : videos)
        if (!video.result)
            err << "qvvinspect: cannot read " << TerminalText(video.strPath) << ": " << video.strError
                << "\n";
    return bUnreadable ? kExitInputError : bFound ? kExitTimelineFindings : kExitOk;
}

int ListFrames(const std::string& file, bool json, std::ostream& out, std::ostream& err)
{
    // Holds one shown packet's times in stream ticks, its size and whether it is a keyframe.
    struct Frame {
        std::int64_t nPts;
        std::int64_t nDts;
        int nBytes;
        bool bKey;
    };
    std::vector<Frame> frames;
    // Runs of rising decoding times, each shown in the order of its times.
    std::vector<std::size_t> runs{0};
    std::int64_t nLastDts = CVideoPackets::kNoTime;
    int nOutside = 0;
    int nNoTime = 0;
    CVideoPackets::Stream stream;
    std::string strError;
    const std::atomic<bool> stop{false};
    const bool bRead = CVideoPackets::Read(
        file, stop, stream,
        [&](const CVideoPackets::Packet& packet) {
            // Packets outside the edit and packets without a presentation time are only counted,
            // never listed.
            if (packet.bOutsideEdit) {
                ++nOutside;
                return;
            }
            if (packet.nPts == CVideoPackets::kNoTime) {
                ++nNoTime;
                return;
            }
            if (packet.nDts != CVideoPackets::kNoTime) {
                // A decoding time lower than the last one starts a new run at the next frame's
                // index. Packets without a decoding time neither split a run nor move the last
                // time.
                if (nLastDts != CVideoPackets::kNoTime && packet.nDts < nLastDts && !frames.empty())
                    runs.push_back(frames.size());
                nLastDts = packet.nDts;
            }
            frames.push_back({packet.nPts, packet.nDts, packet.nBytes, packet.bKey});
        },
        strError,
        [&] {
            // This second callback clears everything gathered so far, so whatever Read delivers
            // after it is counted from nothing.
            frames.clear();
            runs.assign(1, 0);
            nLastDts = CVideoPackets::kNoTime;
            nOutside = 0;
            nNoTime = 0;
        });
    if (!bRead) {
        err << "qvvinspect: cannot read " << TerminalText(file) << ": " << strError << "\n";
        return kExitInputError;
    }
    // Closes the last run. With decoding times 0, 1, 2, 0, 1 the runs become {0, 3, 5}.
    runs.push_back(frames.size());
    // Within each run frames are put in presentation order. The stable sort keeps decoding order
    // for equal times, and runs are never mixed.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        std::stable_sort(frames.begin() + static_cast<std::ptrdiff_t>(runs[i]),
                         frames.begin() + static_cast<std::ptrdiff_t>(runs[i + 1]),
                         [](const Frame& a, const Frame& b) { return a.nPts < b.nPts; });
    // Converts ticks to seconds with the time base: 3003 ticks at 1/90000 give "0.033367". A
    // missing time becomes null in JSON and an empty cell in the text table.
    const auto time = [&](std::int64_t nTicks) -> std::string {
        if (nTicks == CVideoPackets::kNoTime)
            return json ? "null" : "";
        char text[48];
        std::snprintf(text, sizeof text, "%.6f",
                      static_cast<double>(nTicks) * stream.nTimeBaseNum / stream.nTimeBaseDen);
        return text;
    };
    if (json) {
        out << "{\"program\":\"qvvinspect\",\"version\":" << JsonQuote(kProgramVersion)
            << ",\"file\":" << JsonQuote(file) << ",\"codec\":" << JsonQuote(stream.strCodec)
            << ",\"time_base\":\"" << stream.nTimeBaseNum << "/" << stream.nTimeBaseDen << "\",\"frames\":[";
        // Frames are numbered from 1 in the sorted order, not in reading order.
        for (std::size_t i = 0; i < frames.size(); ++i)
            out << (i ? ",\n" : "\n") << "{\"frame\":" << i + 1 << ",\"pts\":" << time(frames[i].nPts)
                << ",\"dts\":" << time(frames[i].nDts) << ",\"key\":" << (frames[i].bKey ? "true" : "false")
                << ",\"bytes\":" << frames[i].nBytes << "}";
        out << "],\"outside_edit\":" << nOutside << ",\"without_time\":" << nNoTime << "}\n";
    } else {
        out << "# qvvinspect " << kProgramVersion << " --frames " << TerminalText(file) << " ("
            << stream.strCodec << ", times in seconds)\n";
        out << "frame\tpts\tdts\tkey\tbytes\n";
        std::string line;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            line = std::to_string(i + 1) + '\t' + time(frames[i].nPts) + '\t' + time(frames[i].nDts) + '\t' +
                   (frames[i].bKey ? "key" : "-") + '\t' + std::to_string(frames[i].nBytes) + '\n';
            out << line;
        }
        // The counted but unlisted packets appear only as comment lines after the table.
        if (nOutside > 0)
            out << "# " << nOutside << " packets outside the container's edit are decoded but never shown\n";
        if (nNoTime > 0)
            out << "# " << nNoTime << " packets carry no presentation time\n";
    }
    // Reading succeeded, so the status is 0 even when no frame was listed.
    return kExitOk;
}
