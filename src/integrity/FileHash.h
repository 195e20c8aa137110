#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What identifies one state of a file's content: the file itself (device,
// inode) and its size and change times. A file whose identity changed since
// it was hashed is hashed again; one whose identity changed while it was
// read gets no hash at all.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // modification time, ns since the epoch
    std::int64_t changedNs = 0;  // status change time, ns since the epoch
    bool operator==(const FileIdentity&) const = default;
};

enum class HashOutcome {
    hashed,              // the whole file was read and did not change meanwhile
    missing,             // no such file
    notRegular,          // a folder, FIFO, device or socket: never opened for reading
    unreadable,          // it could not be opened or read (see the error)
    changedWhileReading, // it grew, shrank or was written to while it was read
    cancelled,           // the caller asked to stop
    outsidePackage,      // it leads out of the package folder: never opened
};

struct FileHashResult {
    HashOutcome outcome = HashOutcome::unreadable;
    std::string sha256; // 64 lower-case hex digits, only when hashed
    FileIdentity identity;
    int error = 0; // errno for unreadable
};

struct HashControl {
    // Called after every block with the bytes read so far and the size.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    // Checked between blocks; the result is then `cancelled`.
    const std::atomic<bool>* cancel = nullptr;
    // The last part of the path must not be a symbolic link (for paths that
    // were resolved and checked to lie inside the package).
    bool refuseLinks = false;
    // The package folder the file belongs to: it is read only where it leads
    // inside that folder, links followed (PackagePlace.h); empty for a file
    // that belongs to no package.
    std::string packageDir;
};

// The size of the blocks files are read in: large enough that reading costs
// next to nothing besides the digest, small enough for a bounded memory.
constexpr std::size_t kHashBlockSize = 1024 * 1024;

// Reads the whole file and returns its SHA-256. Never writes, never opens
// anything but a regular file (the type is checked before opening, and the
// opening does not wait for a writer), and compares the file's identity
// before and after reading.
FileHashResult HashFile(const std::string& path, const HashControl& control = {});

// The identity of the file a path names now (following links); false when
// it cannot be read.
bool ReadFileIdentity(const std::string& path, FileIdentity& identity);

// How a result reads in reports: "verified"-free wording of the outcome
// itself, e.g. "not a regular file", "changed while reading", "unreadable:
// Permission denied".
std::string HashOutcomeText(const FileHashResult& result);
