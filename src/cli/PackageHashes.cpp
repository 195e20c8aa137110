/*
 * Hashes and checks the files of a package for --hash and --verify. HashPackage scans the package
 * and loads its checksum list, if one is found, against the event files. It then hashes each
 * event's files through CheckEventFiles and either prints checksum-tool lines or folds the results
 * into the library's JSON. VerifyPackage works the other way round: it streams the list's entries,
 * resolves each one inside the package's real path, hashes it and compares, then names the event
 * files the list never mentioned. Both keep one CHashProgress on standard error and clear it
 * before any other line is written.
 */
#include "cli/PackageHashes.h"

#include "cli/HashProgress.h"
#include "cli/Reports.h"
#include "common/JsonText.h"
#include "common/TerminalText.h"
#include "integrity/CPackageManifest.h"
#include "integrity/ManifestLine.h"
#include "library/CPath.h"
#include "library/PackagePlace.h"
#include "library/VideoLibrary.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// The size of a package's file, 0 when it leads out of the package.
std::int64_t SizeOf(const std::string& packageDir, const std::string& path)
{
    // A file that resolves outside the package, or whose identity cannot be read, adds nothing to
    // the total, so the percentage then runs against a smaller number.
    const PlacedFile placed = PlaceInPackage(packageDir, path);
    FileIdentity identity;
    return placed.place == PackagePlace::inside && ReadFileIdentity(placed.resolved, identity) ? identity.size
                                                                                               : 0;
}

// `packageDir`: the package the file belongs to (a file that leads out of
// it is not read); empty for a path already resolved inside it.
FileHashResult HashWithProgress(const std::string& path, CHashProgress& progress, std::int64_t& bytesBefore,
                                const std::string& packageDir)
{
    progress.StartFile(bytesBefore);
    HashControl control;
    control.packageDir = packageDir;
    // refuseLinks is set exactly when packageDir is empty, which is the case of a path already
    // resolved inside the package.
    control.refuseLinks = packageDir.empty();
    // Only the bytes done so far are passed on. The callback's second argument is ignored, because
    // the line's totals come from SetTotal.
    control.progress = [&progress](std::int64_t done, std::int64_t) { progress.Show(done); };
    FileHashResult result = HashFile(path, control);
    // bytesBefore grows by the size the hash reports for each file, so the next StartFile begins
    // from the running total.
    bytesBefore += result.identity.size;
    return result;
}

// A name for a report line: as it is when it goes to a file or a pipe (so the
// checksum tools read it back), with control characters escaped when it goes
// to a terminal, where they would drive the terminal.
std::string ShownName(const std::string& name, bool toTerminal)
{
    return toTerminal ? TerminalText(name) : name;
}

std::string FormatTime(std::int64_t ns)
{
    // Nanoseconds are cut to whole seconds: 1'500'000'000 ns gives 1 s, which prints as
    // 1970-01-01T00:00:01Z.
    const std::time_t seconds = static_cast<std::time_t>(ns / 1'000'000'000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

bool ErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::vector<FileCheck> CheckEventFiles(const ParentFolder& event, const std::string& packageDir,
                                       const CPackageManifest* manifest, CHashProgress& progress)
{
    // Sizes are summed before any hashing, so the progress line can show a percentage of the whole
    // event from the first file on.
    const std::vector<EventFile> files = ListEventFiles(event);
    std::int64_t totalBytes = 0;
    for (const EventFile& file : files)
        totalBytes += SizeOf(packageDir, file.path);
    progress.SetTotal(static_cast<std::int64_t>(files.size()), totalBytes);
    std::vector<FileCheck> checks;
    std::int64_t done = 0;
    // Each file is hashed, then put against the manifest if there is one; done carries the bytes
    // of earlier files into the next progress line.
    for (const EventFile& file : files)
        checks.push_back(
            CheckFile(file, packageDir, manifest, HashWithProgress(file.path, progress, done, packageDir)));
    // The line is wiped before returning, so whatever the caller prints next starts on a clean
    // line.
    progress.Clear();
    return checks;
}

void PrintFileChecksJson(const std::vector<FileCheck>& checks, const std::string& manifestName,
                         std::ostream& out)
{
    out << '[';
    bool first = true;
    for (const FileCheck& check : checks) {
        out << (first ? "" : ",") << "{\"path\":" << JsonQuote(check.path)
            << ",\"kind\":" << JsonQuote(EventFileKindName(check.kind));
        // size and modified appear only when the file's identity was read, and sha256 is null for
        // any file that was not hashed.
        if (check.hasIdentity)
            out << ",\"size\":" << check.identity.size
                << ",\"modified\":" << JsonQuote(FormatTime(check.identity.modifiedNs));
        out << ",\"sha256\":"
            << (check.hash.outcome == HashOutcome::hashed ? JsonQuote(check.hash.sha256)
                                                          : std::string("null"))
            << ",\"state\":" << JsonQuote(VerificationText(check, manifestName)) << '}';
        first = false;
    }
    out << ']';
}

namespace {

// The package scanned, with the checksum list loaded for its event files.
struct ScannedPackage {
    VideoLibrary library;
    std::vector<UnreadableFolder> unreadable;
    UnlistedFiles unlisted;
    CPackageManifest manifest;
    bool hasManifest = false;
};

bool ScanPackage(const std::string& packageDir, ScannedPackage& package, std::ostream& err)
{
    if (const std::string problem = PackageFolderProblem(packageDir); !problem.empty()) {
        err << "qvvinspect: cannot read package folder " << TerminalText(packageDir) << ": " << problem
            << "\n";
        return false;
    }
    LoadVideoLibrary(packageDir, package.library, &package.unreadable, &package.unlisted);
    for (const UnreadableFolder& folder : package.unreadable)
        err << "qvvinspect: cannot read folder " << TerminalText(folder.strPath) << ": "
            << std::strerror(folder.nError) << "\n";
    // The list is loaded against the set of the event files' package-relative paths, gathered from
    // every event.
    const std::string manifestPath = CPackageManifest::FindManifest(packageDir);
    if (!manifestPath.empty()) {
        std::unordered_set<std::string> wanted;
        for (const auto& event : package.library)
            for (const EventFile& file : ListEventFiles(*event))
                wanted.insert(PackageRelativePath(packageDir, file.path));
        package.hasManifest = true;
        if (!package.manifest.Load(manifestPath, packageDir, wanted))
            err << "qvvinspect: cannot read " << TerminalText(manifestPath) << ": "
                << std::strerror(package.manifest.GetError()) << "\n";
    }
    return true;
}

} // namespace

int HashPackage(const std::string& packageDir, bool json, std::ostream& out, std::ostream& err)
{
    ScannedPackage package;
    if (!ScanPackage(packageDir, package, err))
        return kExitInputError;
    // The progress line is drawn only when standard error is a terminal.
    CHashProgress progress(err, ErrorIsTerminal());
    int status = kExitOk;
    const auto checkEvent = [&](const ParentFolder& event) {
        std::vector<FileCheck> checks =
            CheckEventFiles(event, packageDir, package.hasManifest ? &package.manifest : nullptr, progress);
        for (const FileCheck& check : checks)
            if (check.hash.outcome != HashOutcome::hashed) {
                err << "qvvinspect: " << TerminalText(check.path) << ": " << HashOutcomeText(check.hash)
                    << "\n";
                status = kExitNotVerified;
            }
        return checks;
    };

    // In JSON mode each event's files are hashed while its object is being written, inside the
    // eventMembers hook, so the "files" array comes right after "cameras".
    if (json) {
        // The library's own document, each event with its files.
        PrintLibraryJson(packageDir, package.library, package.unreadable, package.unlisted, out,
                         [&](const ParentFolder& event, std::ostream& eventOut) {
                             eventOut << ",\"files\":";
                             PrintFileChecksJson(checkEvent(event), package.manifest.GetName(), eventOut);
                         });
        return status;
    }
    // Only hashed files get a line here; checkEvent has already reported the others on err.
    const bool toTerminal = ::isatty(STDOUT_FILENO) == 1;
    for (const auto& event : package.library)
        for (const FileCheck& check : checkEvent(*event))
            if (check.hash.outcome == HashOutcome::hashed)
                out << FormatManifestLine(check.hash.sha256, ShownName(check.path, toTerminal));
    return status;
}

int VerifyPackage(const std::string& packageDir, std::ostream& out, std::ostream& err)
{
    if (const std::string problem = PackageFolderProblem(packageDir); !problem.empty()) {
        err << "qvvinspect: cannot read package folder " << TerminalText(packageDir) << ": " << problem
            << "\n";
        return kExitInputError;
    }
    // Without a checksum list there is nothing to verify, so this is an input error.
    const std::string manifestPath = CPackageManifest::FindManifest(packageDir);
    if (manifestPath.empty()) {
        err << "qvvinspect: no checksum list (manifest-sha256.txt, SHA256SUMS or *.sha256) in "
            << TerminalText(packageDir) << "\n";
        return kExitInputError;
    }
    // realpath gives the package's canonical path, against which ResolveInsidePackage places every
    // entry; the unique_ptr frees the buffer.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(packageDir.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        err << "qvvinspect: cannot read package folder " << TerminalText(packageDir) << ": "
            << std::strerror(errno) << "\n";
        return kExitInputError;
    }
    const std::string realDir = real.get();
    const std::string manifestName = CPath(manifestPath).GetFileName();

    // The event files, to name those the list leaves out. Only they are
    // remembered, never the list's own entries: memory stays bounded by the
    // package, whatever the size of the list.
    VideoLibrary library;
    LoadVideoLibrary(packageDir, library);
    std::vector<std::string> eventFiles;
    for (const auto& event : library)
        for (const EventFile& file : ListEventFiles(*event))
            eventFiles.push_back(PackageRelativePath(packageDir, file.path));
    // The library is cleared once its paths are copied, so only eventFiles stays in memory while
    // hashing.
    ClearVideoLibrary(library);
    // The string_view keys point into eventFiles, so eventFiles must not grow or change after
    // this, or the keys would dangle.
    std::unordered_map<std::string_view, bool> listed; // keys refer into eventFiles
    listed.reserve(eventFiles.size());
    for (const std::string& path : eventFiles)
        listed.emplace(path, false);

    CHashProgress progress(err, ErrorIsTerminal());
    std::int64_t done = 0;
    std::uint64_t verified = 0, failed = 0, badLines = 0;
    const auto report = [&](const std::string& path, const std::string& what) {
        progress.Clear();
        out << TerminalText(path) << ": " << what << "\n";
    };
    const auto onEntry = [&](const ManifestEntry& entry, std::uint64_t) {
        // An entry that names an event file marks that file as listed. An entry for any other file
        // is still hashed but not remembered.
        if (const auto found = listed.find(entry.path); found != listed.end())
            found->second = true;
        std::string resolved;
        bool missing = false;
        // An entry that does not resolve inside the real package folder fails without being
        // hashed: it reports MISSING when the file is absent, otherwise the text for leading out
        // of the package.
        if (!ResolveInsidePackage(realDir, entry.path, resolved, missing)) {
            ++failed;
            report(entry.path, missing ? "MISSING" : kLeadsOutOfPackageText);
            return;
        }
        // The empty packageDir marks the path as already resolved, so the hash refuses links.
        const FileHashResult result = HashWithProgress(resolved, progress, done, {});
        if (result.outcome != HashOutcome::hashed) {
            ++failed;
            report(entry.path, HashOutcomeText(result));
        } else if (result.sha256 != entry.sha256) {
            ++failed;
            report(entry.path, "DIFFERS (listed " + entry.sha256 + ", found " + result.sha256 + ")");
        } else {
            ++verified;
            report(entry.path, "OK");
        }
    };
    // Malformed lines are counted and named by their line number; any of them makes the run end
    // with kExitNotVerified.
    const auto onBad = [&](std::uint64_t lineNumber, const char* reason) {
        ++badLines;
        progress.Clear();
        out << TerminalText(manifestName) << " line " << lineNumber << ": " << reason << "\n";
    };
    int error = 0;
    // Failing to read the list at all, unlike a bad line, is an input error; results already
    // printed stay printed.
    if (!CPackageManifest::ReadEntries(manifestPath, onEntry, onBad, error)) {
        progress.Clear();
        err << "qvvinspect: cannot read " << TerminalText(manifestPath) << ": " << std::strerror(error)
            << "\n";
        return kExitInputError;
    }
    std::uint64_t notListed = 0;
    // Event files that no entry marked are reported after the whole list has been read. They are
    // counted but do not change the exit status.
    for (const std::string& path : eventFiles)
        if (!listed.at(path)) {
            ++notListed;
            report(path, "NOT LISTED");
        }
    progress.Clear();
    out << TerminalText(manifestName) << ": " << verified << " verified, " << failed
        << " differing, missing or unreadable, " << badLines << " bad lines, " << notListed
        << " event files not listed\n";
    // Only differing, missing or unreadable files and bad lines give kExitNotVerified.
    return failed > 0 || badLines > 0 ? kExitNotVerified : kExitOk;
}
