#pragma once

#include <string>

// Where a file of the package leads once every link on its way is followed.
// This is the one rule every reader of a package's files keeps (hashing,
// --verify, the printed files pages, the tree's marks, a snapshot's source
// hash, the player's playlists): a name that leads out of the package folder
// is never opened, hashed or looked at, only reported.
enum class PackagePlace {
    inside,     // a place below the package folder (resolved names it)
    outside,    // out of the package folder: nothing there may be read
    missing,    // nothing there (no such entry, a dangling link)
    unreadable, // the way there could not be followed (see the error)
};

struct PlacedFile {
    PackagePlace place = PackagePlace::unreadable;
    std::string resolved; // the real path, links resolved; only when inside
    int error = 0;        // errno for missing and unreadable
};

// What reports say of a file that leads out of the package.
inline constexpr const char* kLeadsOutOfPackageText = "leads out of the package, not read";

// `path` as the file system reads it (absolute, or relative to the working
// folder, as the library lists the package's files). An empty `packageDir`
// means there is no package (a file opened on its own): every path is then
// its own place.
PlacedFile PlaceInPackage(const std::string& packageDir, const std::string& path);

// The same for a path relative to the package folder (or absolute), with the
// folder's real path already resolved: the entries of a checksum list.
PlacedFile PlaceInRealPackage(const std::string& packageRealDir, const std::string& path);

// The real path of a folder, links resolved; empty when it cannot be resolved.
std::string RealFolderPath(const std::string& folder);
