#include "library/VideoLibrary.h"

#include "library/CEventScanner.h"
#include "library/CJFile.h"
#include "library/CPath.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char* kAnyName = "*.*";

// A base folder given with trailing separators (as a package's marker path
// may give it) would double the separator in every path joined to it.
std::string WithoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && folder.back() == CPath::kSeparator)
        folder.pop_back();
    return folder;
}

// Below this many events one thread scans them all: starting another costs
// more than it saves.
constexpr std::size_t kEventsPerExtraThread = 64;
// More threads than this gain nothing on a folder walk that soon waits on
// the disk as much as on the processor.
constexpr unsigned kMostThreads = 4;

unsigned ThreadsFor(std::size_t nEvents)
{
    const unsigned nCores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t nWanted = std::max<std::size_t>(1, nEvents / kEventsPerExtraThread);
    return static_cast<unsigned>(std::min<std::size_t>({nWanted, nCores, kMostThreads}));
}

// Scans the events of one package on several threads, each with a scanner
// of its own taking the next event not yet taken; the results keep the
// events' listing order, and the folders that could not be read keep the
// order in which a scan of one event after another would meet them.
class LibraryScanner {
  public:
    explicit LibraryScanner(std::string baseFolder) : m_baseFolder(std::move(baseFolder))
    {
        m_files.SetBoundary(m_baseFolder);
    }

    void Scan(VideoLibrary& arrFolders, std::vector<UnreadableFolder>* pUnreadable, UnlistedFiles* pUnlisted)
    {
        const std::vector<std::string> eventFolders =
            m_files.FindDirectoryEntries(CPath::Join(m_baseFolder, kAnyName), CJFile::kAttrDirectory);
        std::vector<CEventScanner::Event> events(eventFolders.size());
        std::atomic<std::size_t> nNext{0};
        std::mutex failureLock;
        std::exception_ptr failure; // the first exception a thread met, under failureLock
        const auto scanEvents = [&] {
            try {
                CEventScanner scanner(m_baseFolder);
                for (std::size_t i = nNext++; i < eventFolders.size(); i = nNext++)
                    events[i] = scanner.Scan(eventFolders[i]);
            } catch (...) {
                nNext = eventFolders.size();
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (unsigned n = 1; n < ThreadsFor(eventFolders.size()); ++n)
                helpers.emplace_back(scanEvents);
            scanEvents();
        }
        if (failure)
            std::rethrow_exception(failure);

        UnlistedFiles unlisted = CEventScanner::TopLevelFiles(m_files, m_baseFolder);
        std::vector<UnreadableFolder> unreadable = m_files.GetUnreadableFolders();
        std::unordered_set<std::string> reported;
        for (const UnreadableFolder& folder : unreadable)
            reported.insert(folder.strPath);
        for (CEventScanner::Event& event : events) {
            unlisted.Append(event.folder ? event.folder->m_unlisted : event.unlisted);
            if (event.folder)
                arrFolders.Add(std::move(event.folder));
            // Scanners of their own each report a folder once; the library
            // reports it once, where it was first met.
            for (UnreadableFolder& folder : event.unreadable)
                if (reported.insert(folder.strPath).second)
                    unreadable.push_back(std::move(folder));
        }
        if (pUnreadable != nullptr)
            *pUnreadable = std::move(unreadable);
        if (pUnlisted != nullptr)
            *pUnlisted = std::move(unlisted);
    }

  private:
    std::string m_baseFolder;
    CJFile m_files;
};

} // namespace

void ClearVideoLibrary(VideoLibrary& arrFolders)
{
    arrFolders.RemoveAll();
}

void LoadVideoLibrary(const std::string& baseFolder, VideoLibrary& arrFolders,
                      std::vector<UnreadableFolder>* pUnreadable, UnlistedFiles* pUnlisted)
{
    ClearVideoLibrary(arrFolders);
    if (pUnreadable != nullptr)
        pUnreadable->clear();
    if (pUnlisted != nullptr)
        *pUnlisted = {};
    if (baseFolder.empty())
        return; // no folder at all, not the working directory
    // Events keep the order in which their folders are listed; the library is
    // never sorted by the events' addresses, which would carry no meaning.
    LibraryScanner scanner(WithoutTrailingSeparators(baseFolder));
    scanner.Scan(arrFolders, pUnreadable, pUnlisted);
}
