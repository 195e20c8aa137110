/*
 * Reports what a package folder holds, as the library loader sees it. InspectLibrary first checks
 * that the folder can be opened, then loads the library together with its unreadable folders and
 * unlisted files. It sends each unreadable folder to err and prints the events, their camera
 * folders and videos, either as text or as one JSON document. PrintLibraryJson also serves other
 * reports, which add members to each event through eventMembers.
 */
#include "cli/Reports.h"
#include "common/JsonText.h"
#include "common/TerminalText.h"

#include "library/VideoLibrary.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

// Gives the reason the folder cannot be read, or an empty string when it can. stat must succeed,
// the path must be a directory, and opendir must succeed, which also catches a folder without read
// permission.
std::string PackageFolderProblem(const std::string& packageDir)
{
    struct stat st {};
    if (stat(packageDir.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return std::strerror(ENOTDIR);
    DIR* dir = opendir(packageDir.c_str());
    if (!dir)
        return std::strerror(errno);
    closedir(dir);
    return {};
}

namespace {

// Every name, path and label goes through TerminalText: they come from the
// package and may hold line breaks or terminal escapes.
void PrintText(const std::string& packageDir, const VideoLibrary& library, const UnlistedFiles& unlisted,
               std::ostream& out)
{
    // Singular or plural follows the count: 1 gives "1 event", 0 gives "0 events".
    out << "Package " << TerminalText(packageDir) << ": " << library.GetSize()
        << (library.GetSize() == 1 ? " event\n" : " events\n");
    for (const auto& event : library) {
        out << TerminalText(event->GetName()) << "\n";
        // An empty path means the event has no audit log; otherwise the line also tells whether
        // the log was loaded.
        if (event->m_auditLogFile.m_strPath.empty())
            out << "  Audit log: none\n";
        else
            out << "  Audit log: " << TerminalText(event->m_auditLogFile.m_strPath)
                << (event->m_auditLogFile.m_bLoaded ? " (loaded)\n" : " (not loaded)\n");
        for (const auto& directory : event->m_arrDirectories) {
            out << "  " << TerminalText(directory->GetCameraLabel()) << "  folder \""
                << TerminalText(directory->m_strName) << "\" in " << TerminalText(directory->m_strPath)
                << "\n";
            for (const auto& video : directory->m_arrFiles)
                out << "    " << TerminalText(video->GetLabel()) << "  " << TerminalText(video->GetFullPath())
                    << "\n"
                    << "      left: " << TerminalText(video->GetAudioLeft())
                    << "  right: " << TerminalText(video->GetAudioRight()) << "\n";
        }
    }
    if (unlisted.Empty())
        return;
    // m_nCount counts every unlisted file, while only those in m_arrFiles are printed one by one;
    // a nonzero Untold adds a closing "and N more" line.
    out << "Not in the list: " << unlisted.m_nCount << (unlisted.m_nCount == 1 ? " file\n" : " files\n");
    for (const UnlistedFile& file : unlisted.m_arrFiles)
        out << "  " << TerminalText(file.strPath) << "  (" << UnlistedFiles::ReasonText(file.reason) << ")\n";
    if (unlisted.Untold() != 0)
        out << "  and " << unlisted.Untold() << " more\n";
}

} // namespace

void PrintLibraryJson(const std::string& packageDir, const VideoLibrary& library,
                      const std::vector<UnreadableFolder>& unreadable, const UnlistedFiles& unlisted,
                      std::ostream& out, const EventJsonMembers& eventMembers)
{
    // Writes a JSON array with commas only between items. The items are pointers, hence the
    // dereference before printItem.
    const auto list = [&out](const auto& items, auto&& printItem) {
        out << '[';
        bool first = true;
        for (const auto& item : items) {
            if (!first)
                out << ',';
            first = false;
            printItem(*item);
        }
        out << ']';
    };

    // Every string goes through JsonQuote, so names holding arbitrary bytes still give a document
    // that parses.
    out << "{\"base\":" << JsonQuote(packageDir) << ",\"events\":";
    list(library, [&](const ParentFolder& event) {
        out << "{\"name\":" << JsonQuote(event.GetName())
            << ",\"auditLog\":{\"path\":" << JsonQuote(event.m_auditLogFile.m_strPath)
            << ",\"loaded\":" << (event.m_auditLogFile.m_bLoaded ? "true" : "false") << "},\"cameras\":";
        list(event.m_arrDirectories, [&](const CVideoDirectory& directory) {
            out << "{\"label\":" << JsonQuote(directory.GetCameraLabel())
                << ",\"name\":" << JsonQuote(directory.m_strName)
                << ",\"path\":" << JsonQuote(directory.m_strPath) << ",\"videos\":";
            list(directory.m_arrFiles, [&](const CVideoFile& video) {
                out << "{\"label\":" << JsonQuote(video.GetLabel())
                    << ",\"path\":" << JsonQuote(video.m_strPath)
                    << ",\"fullPath\":" << JsonQuote(video.GetFullPath())
                    << ",\"audioLeft\":" << JsonQuote(video.GetAudioLeft())
                    << ",\"audioRight\":" << JsonQuote(video.GetAudioRight()) << '}';
            });
            out << '}';
        });
        // Extra members are written after "cameras" and before the event's closing brace, so the
        // caller's text must begin with a comma.
        if (eventMembers)
            eventMembers(event, out);
        out << '}';
    });
    // Only the files kept in m_arrFiles get an entry here; unlistedCount carries m_nCount, the
    // full count.
    out << ",\"unlisted\":[";
    for (std::size_t i = 0; i < unlisted.m_arrFiles.size(); ++i) {
        const UnlistedFile& file = unlisted.m_arrFiles[i];
        out << (i == 0 ? "" : ",") << "{\"path\":" << JsonQuote(file.strPath)
            << ",\"kind\":" << JsonQuote(UnlistedFiles::ReasonKey(file.reason))
            << ",\"reason\":" << JsonQuote(UnlistedFiles::ReasonText(file.reason)) << '}';
    }
    out << "],\"unlistedCount\":" << unlisted.m_nCount;
    out << ",\"unreadable\":[";
    // Each unreadable folder carries its errno value, and its reason is the strerror text of that
    // value.
    for (std::size_t i = 0; i < unreadable.size(); ++i)
        out << (i == 0 ? "" : ",") << "{\"path\":" << JsonQuote(unreadable[i].strPath)
            << ",\"reason\":" << JsonQuote(std::strerror(unreadable[i].nError)) << '}';
    out << "]}\n";
}

int InspectLibrary(const std::string& packageDir, bool json, std::ostream& out, std::ostream& err)
{
    // A folder that cannot be opened ends the run with kExitInputError before anything is loaded
    // or printed.
    const std::string problem = PackageFolderProblem(packageDir);
    if (!problem.empty()) {
        err << "qvvinspect: cannot read package folder " << TerminalText(packageDir) << ": " << problem
            << "\n";
        return kExitInputError;
    }

    // What could not be read is said, and everything else listed, as the
    // player lists it.
    VideoLibrary library;
    std::vector<UnreadableFolder> unreadable;
    UnlistedFiles unlisted;
    LoadVideoLibrary(packageDir, library, &unreadable, &unlisted);
    // Unreadable folders go to err in both modes, and the JSON document lists them too; the run
    // still ends with kExitOk.
    for (const UnreadableFolder& folder : unreadable)
        err << "qvvinspect: cannot read folder " << TerminalText(folder.strPath) << ": "
            << std::strerror(folder.nError) << "\n";
    if (json)
        PrintLibraryJson(packageDir, library, unreadable, unlisted, out);
    else
        PrintText(packageDir, library, unlisted, out);
    return kExitOk;
}
