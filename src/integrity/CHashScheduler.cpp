/*
 * Hashes files in the background with one worker thread per disk, keyed by the device of each
 * file's folder. Files on different disks are read at once, but one disk reads one file at a time.
 * Request puts paths on their disk's deque under one mutex and skips results still valid for the
 * current package folder. Each worker pops a path, hashes it with the lock released, and records
 * hashed results in m_known before reporting. ClearQueue and the destructor set m_bCancel, which
 * each hash is handed as control.cancel; cancelled results are dropped without news.
 */
#include "integrity/CHashScheduler.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace {

constexpr int kBackgroundNice = 10;

// Progress is passed on at most this often per file.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

} // namespace

CHashScheduler::CHashScheduler(Sink sink) : m_sink(std::move(sink)) {}

CHashScheduler::~CHashScheduler()
{
    {
        const std::lock_guard lock(m_mutex);
        // m_bStop makes every worker return when it next wakes, and m_bCancel reaches hashes
        // already running. The joins must finish before members go, since the threads use this.
        m_bStop = true;
        m_bCancel = true;
    }
    m_wake.notify_all();
    for (auto& [device, disk] : m_disks)
        if (disk->thread.joinable())
            disk->thread.join();
}

bool CHashScheduler::IsKnownLocked(const std::string& path) const
{
    const auto found = m_known.find(path);
    if (found == m_known.end())
        return false;
    FileIdentity now;
    // A result counts only while the package folder is the one it was hashed for and the file's
    // identity read now equals the hashed one; otherwise the file is hashed again.
    return found->second.packageDir == m_packageDir && ReadFileIdentity(path, now) &&
           now == found->second.result.identity;
}

void CHashScheduler::Request(const std::vector<std::string>& paths, bool urgent)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_bStop)
            return;
        // A new request lifts an earlier ClearQueue's cancel so its files are hashed.
        m_bCancel = false;
        // The disk of each folder, looked up once: the files of an event lie
        // in a few folders, and a look-up for each of thousands of files
        // held up the window that asked.
        std::string lastFolder;
        dev_t folderDevice = 0;
        // Urgent files are put in front in reverse, so they keep their order.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            const std::string& path = *it;
            if (IsKnownLocked(path))
                continue;
            // With no '/', rfind returns npos and min keeps the whole path.
            const std::string_view folder(path.data(), std::min(path.rfind('/'), path.size()));
            if (lastFolder.empty() || folder != lastFolder) {
                lastFolder.assign(folder.empty() ? std::string_view(".") : folder);
                struct stat st {};
                // A folder that cannot be stat'ed counts as device 0, so all such files share one
                // worker.
                folderDevice = ::stat(lastFolder.c_str(), &st) == 0 ? st.st_dev : 0;
            }
            const dev_t device = folderDevice;
            std::unique_ptr<Disk>& disk = m_disks[device];
            if (!disk) {
                disk = std::make_unique<Disk>();
                // The thread keeps a raw Disk pointer. The unique_ptr keeps that address fixed
                // while m_disks grows.
                disk->thread = std::thread([this, pDisk = disk.get()] { Run(*pDisk); });
            }
            // m_queued holds every queued path across all disks, so a path sits in one queue once.
            if (!m_queued.insert(path).second) {
                // Queued already: an urgent request moves it to the front.
                if (!urgent)
                    continue;
                const auto queued = std::find(disk->queue.begin(), disk->queue.end(), path);
                if (queued != disk->queue.end())
                    disk->queue.erase(queued);
            }
            if (urgent)
                disk->queue.push_front(path);
            else
                disk->queue.push_back(path);
        }
    }
    m_wake.notify_all();
}

std::optional<FileHashResult> CHashScheduler::Known(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    if (!IsKnownLocked(path))
        return std::nullopt;
    return m_known.at(path).result;
}

void CHashScheduler::ClearQueue()
{
    const std::lock_guard lock(m_mutex);
    for (auto& [device, disk] : m_disks)
        disk->queue.clear();
    m_queued.clear();
    m_bCancel = true;
}

void CHashScheduler::SetPackageDir(const std::string& packageDir)
{
    const std::lock_guard lock(m_mutex);
    m_packageDir = packageDir;
}

bool CHashScheduler::IsBusy() const
{
    const std::lock_guard lock(m_mutex);
    if (m_nReading > 0)
        return true;
    // Busy while any worker is reading a file or any disk still has a queue.
    return std::any_of(m_disks.begin(), m_disks.end(),
                       [](const auto& entry) { return !entry.second->queue.empty(); });
}

void CHashScheduler::Run(Disk& disk)
{
    // Hashing is background work: the window's thread goes first whenever
    // both want the processor (a lower priority for this thread only).
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_bStop || !disk.queue.empty(); });
        if (m_bStop)
            return;
        const std::string path = std::move(disk.queue.front());
        disk.queue.pop_front();
        m_queued.erase(path);
        // This is checked again because the same file may have been hashed since it was queued.
        if (IsKnownLocked(path))
            continue;
        ++m_nReading;
        HashControl control;
        // The package folder is captured under the lock. A result hashed while SetPackageDir
        // changed it is kept under the old folder and so fails IsKnownLocked.
        control.packageDir = m_packageDir;
        lock.unlock();

        // Starting the clock at now means the first progress report comes at least 100 ms into the
        // file.
        auto last = std::chrono::steady_clock::now();
        control.cancel = &m_bCancel;
        control.progress = [&](std::int64_t done, std::int64_t total) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < kProgressInterval)
                return;
            last = now;
            m_sink(HashNews{HashNews::Kind::progress, path, done, total, {}});
        };
        FileHashResult result = HashFile(path, control);

        lock.lock();
        --m_nReading;
        // A cancelled hash leaves no record and sends no news; m_nReading has already been
        // lowered.
        if (result.outcome == HashOutcome::cancelled)
            continue;
        if (result.outcome == HashOutcome::hashed)
            m_known[path] = Kept{result, control.packageDir};
        // The sink is called without the lock, so other workers and callers are not held up while
        // it runs.
        lock.unlock();
        m_sink(HashNews{HashNews::Kind::finished, path, result.identity.size, result.identity.size,
                        std::move(result)});
        lock.lock();
    }
}
