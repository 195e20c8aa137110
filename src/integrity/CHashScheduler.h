#pragma once

#include "integrity/FileHash.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// News from the hashing threads: how far a file is, or its result.
struct HashNews {
    enum class Kind { progress, finished };
    Kind kind = Kind::progress;
    std::string path;
    std::int64_t done = 0;
    std::int64_t total = 0;
    FileHashResult result; // for finished
};

// Hashes files in the background, one thread per disk (so two disks are read
// at once and one disk is never read in two places), and keeps every result
// for the run. A kept result stands as long as the file's identity (inode,
// size, times) is unchanged; otherwise the file is hashed again.
//
// The sink is called on the hashing threads; it must only hand the news on
// (to the window's thread, say). All members may be called from any thread.
class CHashScheduler {
  public:
    using Sink = std::function<void(HashNews)>;

    explicit CHashScheduler(Sink sink);
    ~CHashScheduler(); // stops the threads; a file being read is left unfinished
    CHashScheduler(const CHashScheduler&) = delete;
    CHashScheduler& operator=(const CHashScheduler&) = delete;

    // Queues the files that have no valid kept result. Urgent ones go before
    // everything queued (an event just selected), in their order.
    void Request(const std::vector<std::string>& paths, bool urgent);
    // The kept result, when it is still valid for the file as it is now.
    std::optional<FileHashResult> Known(const std::string& path) const;
    // Forgets every queued file (another package was opened).
    void ClearQueue();
    // The package the files belong to: a file that leads out of it is never
    // read (its result says so). Empty: files of no package.
    void SetPackageDir(const std::string& packageDir);
    // Whether any file is queued or being read.
    bool IsBusy() const;

  private:
    struct Disk {
        std::deque<std::string> queue;
        std::thread thread;
    };

    void Run(Disk& disk);
    bool IsKnownLocked(const std::string& path) const;

    Sink m_sink;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<dev_t, std::unique_ptr<Disk>> m_disks;
    // A kept result, with the package folder it was read inside: it stands
    // only for that package.
    struct Kept {
        FileHashResult result;
        std::string packageDir;
    };
    std::unordered_map<std::string, Kept> m_known;
    std::unordered_set<std::string> m_queued; // every path in some disk's queue
    std::string m_packageDir;
    int m_nReading = 0;
    bool m_bStop = false;
    std::atomic<bool> m_bCancel{false};
};
