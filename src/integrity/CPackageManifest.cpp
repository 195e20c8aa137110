/*
 * Reads a package's checksum list and sorts its lines. Entries for wanted paths keep their
 * expected hash, other entries are looked up with lstat to count those the package lacks, and bad
 * lines are counted with the first kMaxKeptReports kept. ReadEntries streams the list and checks
 * the stop flag between lines; Load supplies the callbacks that fill the object's members. Two
 * free functions map a library path onto the relative form entries use and place a relative path
 * inside the real package folder.
 */
#include "integrity/CPackageManifest.h"

#include "integrity/CManifestReader.h"
#include "library/CPath.h"
#include "library/PackageMarks.h"
#include "library/PackagePlace.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// A listed path that names nothing in the package: no such entry, a file
// where a folder is named, or a name longer than the system allows, which
// no file in the package can have.
bool IsAbsent(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

} // namespace

std::string CPackageManifest::FindManifest(const std::string& packageDir)
{
    return FindChecksumList(packageDir);
}

bool CPackageManifest::ReadEntries(const std::string& manifestPath,
                                   const std::function<void(const ManifestEntry&, std::uint64_t)>& onEntry,
                                   const std::function<void(std::uint64_t, const char*)>& onBad, int& error,
                                   const std::atomic<bool>* stop)
{
    CManifestReader reader;
    if (!reader.Open(manifestPath)) {
        error = reader.Error();
        return false;
    }
    ParsedManifestLine parsed;
    std::uint64_t lineNumber = 0;
    while (reader.Next(parsed, lineNumber)) {
        // The flag is looked at once per line, so a stop takes effect after the current line; what
        // the callbacks already stored stays.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            error = ECANCELED;
            return false;
        }
        if (parsed.kind == ManifestLineKind::entry)
            onEntry(parsed.entry, lineNumber);
        else if (parsed.kind == ManifestLineKind::bad)
            onBad(lineNumber, parsed.reason);
    }
    // Leaving the loop means either the end or a failed read; the reader's error tells them apart,
    // 0 meaning the whole list was read.
    error = reader.Error();
    return error == 0;
}

void CPackageManifest::AddBad(std::uint64_t lineNumber, std::string reason)
{
    ++m_badLineCount;
    // The count keeps rising past the limit, so a report can say how many were dropped.
    if (m_badLines.size() < kMaxKeptReports)
        m_badLines.push_back({lineNumber, std::move(reason)});
}

bool CPackageManifest::Load(const std::string& manifestPath, const std::string& packageDir,
                            const std::unordered_set<std::string>& wanted, const std::atomic<bool>* stop)
{
    m_path = manifestPath;
    const auto onEntry = [&](const ManifestEntry& entry, std::uint64_t lineNumber) {
        if (wanted.count(entry.path) != 0) {
            // A wanted path listed twice keeps its first hash; a repeat with the same hash is
            // ignored, one with another hash is a bad line.
            const auto [found, added] = m_expected.emplace(entry.path, entry.sha256);
            if (!added && found->second != entry.sha256)
                AddBad(lineNumber, "listed again with another hash");
            return;
        }
        // Looked up, never opened: a name that leads out of the package
        // through a link is only ever seen by its own folder entry.
        struct stat st {};
        // Only names that are certainly absent count as missing; any other lstat failure, such as
        // EACCES, leaves the entry uncounted.
        if (::lstat(CPath::Join(packageDir, entry.path).c_str(), &st) != 0 && IsAbsent(errno)) {
            ++m_missingCount;
            if (m_missing.size() < kMaxKeptReports)
                m_missing.push_back(entry.path);
        }
    };
    const auto onBad = [&](std::uint64_t lineNumber, const char* reason) { AddBad(lineNumber, reason); };
    return ReadEntries(manifestPath, onEntry, onBad, m_error, stop);
}

std::string CPackageManifest::GetName() const
{
    return CPath(m_path).GetFileName();
}

const std::string* CPackageManifest::ExpectedFor(const std::string& relativePath) const
{
    const auto found = m_expected.find(relativePath);
    return found != m_expected.end() ? &found->second : nullptr;
}

std::string PackageRelativePath(const std::string& packageDir, const std::string& path)
{
    std::string base = packageDir;
    // Trailing separators are dropped but a lone "/" is kept, so "/pkg/" and "/pkg" give the same
    // base.
    while (base.size() > 1 && base.back() == CPath::kSeparator)
        base.pop_back();
    // The path must be longer than the base and go on with a separator: base "/pkg" matches
    // "/pkg/a.mov" but not "/pkgx/a.mov" or "/pkg" itself; below the root base "/" no separator
    // test is needed.
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0 ||
        (path[base.size()] != CPath::kSeparator && base != "/"))
        return {};
    std::string_view rest = std::string_view(path).substr(base.size());
    while (!rest.empty() && rest.front() == CPath::kSeparator)
        rest.remove_prefix(1);
    const char* reason = "";
    return NormaliseManifestPath(rest, reason);
}

bool ResolveInsidePackage(const std::string& packageRealDir, const std::string& relativePath,
                          std::string& resolved, bool& missing)
{
    const PlacedFile placed = PlaceInRealPackage(packageRealDir, relativePath);
    // `missing` is set whatever the outcome, so a caller can tell a missing file from one that
    // leads outside or is unreadable, since all of these return false.
    missing = placed.place == PackagePlace::missing;
    if (placed.place != PackagePlace::inside)
        return false;
    resolved = placed.resolved;
    return true;
}
