#include "integrity/FileHash.h"

#include "common/CFileDescriptor.h"
#include "integrity/CSha256.h"
#include "library/PackagePlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

std::int64_t Nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& st)
{
    FileIdentity identity;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = static_cast<std::int64_t>(st.st_size);
    identity.modifiedNs = Nanoseconds(st.st_mtim);
    identity.changedNs = Nanoseconds(st.st_ctim);
    return identity;
}

FileHashResult Failed(HashOutcome outcome, int error = 0)
{
    FileHashResult result;
    result.outcome = outcome;
    result.error = error;
    return result;
}

} // namespace

bool ReadFileIdentity(const std::string& path, FileIdentity& identity)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    identity = IdentityOf(st);
    return true;
}

FileHashResult HashFile(const std::string& path, const HashControl& control)
{
    if (!control.packageDir.empty()) {
        // Only what lies inside the package is read, by its resolved name and
        // never again through a link.
        const PlacedFile placed = PlaceInPackage(control.packageDir, path);
        switch (placed.place) {
        case PackagePlace::inside:
            break;
        case PackagePlace::outside:
            return Failed(HashOutcome::outsidePackage);
        case PackagePlace::missing:
            return Failed(HashOutcome::missing, placed.error);
        case PackagePlace::unreadable:
            return Failed(HashOutcome::unreadable, placed.error);
        }
        HashControl inside = control;
        inside.packageDir.clear();
        inside.refuseLinks = true;
        FileHashResult result = HashFile(placed.resolved, inside);
        // The name asked about must still lead to the file that was read.
        struct stat named {};
        if (result.outcome == HashOutcome::hashed &&
            (::stat(path.c_str(), &named) != 0 || named.st_dev != result.identity.device ||
             named.st_ino != result.identity.inode))
            return Failed(HashOutcome::changedWhileReading);
        return result;
    }
    // The type is looked at before anything is opened: opening a device or
    // a FIFO can have effects of its own (or wait for a writer).
    struct stat before {};
    if ((control.refuseLinks ? ::lstat(path.c_str(), &before) : ::stat(path.c_str(), &before)) != 0)
        return Failed(errno == ENOENT || errno == ENOTDIR ? HashOutcome::missing : HashOutcome::unreadable,
                      errno);
    if (!S_ISREG(before.st_mode))
        return Failed(HashOutcome::notRegular);

    // Should a FIFO take the file's place after the look, the opening
    // returns at once instead of waiting for a writer.
    const CFileDescriptor file = CFileDescriptor::OpenForReading(path, control.refuseLinks ? O_NOFOLLOW : 0);
    if (file.get() < 0)
        return Failed(errno == ENOENT ? HashOutcome::missing : HashOutcome::unreadable, errno);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        return Failed(HashOutcome::unreadable, errno);
    if (!S_ISREG(opened.st_mode))
        return Failed(HashOutcome::notRegular);
    const FileIdentity identity = IdentityOf(opened);
    if (!(identity == IdentityOf(before)))
        return Failed(HashOutcome::changedWhileReading);

    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kHashBlockSize]);
    CSha256 digest;
    std::int64_t done = 0;
    for (;;) {
        if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed))
            return Failed(HashOutcome::cancelled);
        const ssize_t n = ::read(file.get(), buffer.get(), kHashBlockSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failed(HashOutcome::unreadable, errno);
        }
        if (n == 0)
            break;
        digest.Update(buffer.get(), static_cast<std::size_t>(n));
        done += n;
        if (control.progress)
            control.progress(done, identity.size);
    }

    // Whatever was written meanwhile, through any name, shows in the times
    // or the size; a path that now names another file is a change too.
    struct stat after {};
    struct stat named {};
    if (::fstat(file.get(), &after) != 0 || !(IdentityOf(after) == identity) || done != identity.size ||
        ::stat(path.c_str(), &named) != 0 || named.st_dev != identity.device ||
        named.st_ino != identity.inode)
        return Failed(HashOutcome::changedWhileReading);

    FileHashResult result;
    result.outcome = HashOutcome::hashed;
    result.sha256 = digest.FinishHex();
    result.identity = identity;
    return result;
}

std::string HashOutcomeText(const FileHashResult& result)
{
    switch (result.outcome) {
    case HashOutcome::hashed:
        return "hashed";
    case HashOutcome::missing:
        return "missing";
    case HashOutcome::notRegular:
        return "not a regular file";
    case HashOutcome::unreadable:
        return result.error != 0 ? std::string("unreadable: ") + std::strerror(result.error) : "unreadable";
    case HashOutcome::changedWhileReading:
        return "changed while reading";
    case HashOutcome::cancelled:
        return "not hashed";
    case HashOutcome::outsidePackage:
        return kLeadsOutOfPackageText;
    }
    return "unreadable";
}
