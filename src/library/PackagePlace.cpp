#include "library/PackagePlace.h"

#include "library/CPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// A name that names nothing in the package: no such entry, a file where a
// folder is named, or a name longer than the system allows.
bool IsAbsent(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

std::string RealPath(const std::string& path, int& error)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        error = errno;
        return {};
    }
    return real.get();
}

} // namespace

std::string RealFolderPath(const std::string& folder)
{
    int error = 0;
    return RealPath(folder, error);
}

namespace {

// Where a name the file system reads (absolute, or relative to the working
// folder) leads against the package folder's real path.
PlacedFile Place(const std::string& packageRealDir, const std::string& named)
{
    PlacedFile placed;
    placed.resolved = RealPath(named, placed.error);
    if (placed.resolved.empty()) {
        placed.place = IsAbsent(placed.error) ? PackagePlace::missing : PackagePlace::unreadable;
        return placed;
    }
    const std::string prefix = packageRealDir == "/" ? packageRealDir : packageRealDir + CPath::kSeparator;
    if (packageRealDir.empty() || placed.resolved.size() <= prefix.size() ||
        placed.resolved.compare(0, prefix.size(), prefix) != 0) {
        placed.resolved.clear();
        placed.place = PackagePlace::outside;
        return placed;
    }
    placed.place = PackagePlace::inside;
    return placed;
}

} // namespace

PlacedFile PlaceInRealPackage(const std::string& packageRealDir, const std::string& path)
{
    return Place(packageRealDir, !path.empty() && path.front() == CPath::kSeparator
                                     ? path
                                     : CPath::Join(packageRealDir, path));
}

PlacedFile PlaceInPackage(const std::string& packageDir, const std::string& path)
{
    if (packageDir.empty()) {
        PlacedFile placed;
        placed.place = PackagePlace::inside;
        placed.resolved = path;
        return placed;
    }
    PlacedFile placed;
    const std::string real = RealPath(packageDir, placed.error);
    if (real.empty()) {
        placed.place = PackagePlace::unreadable;
        return placed;
    }
    return Place(real, path);
}
