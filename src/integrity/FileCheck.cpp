/*
 * Turns an event file and its hash result into the row shown for it: its path relative to the
 * package, its identity, its listed hash and how the hashes compare. CheckFile blanks the hash of
 * anything that leads out of the package before deciding; VerificationText and EventFileKindName
 * turn the results into the words shown.
 */
#include "integrity/FileCheck.h"

#include "integrity/CPackageManifest.h"
#include "library/PackagePlace.h"

FileCheck CheckFile(const EventFile& file, const std::string& packageDir, const CPackageManifest* manifest,
                    FileHashResult hash)
{
    FileCheck check;
    check.path = file.path;
    check.kind = file.kind;
    check.relativePath = PackageRelativePath(packageDir, file.path);
    check.hash = std::move(hash);
    // Whatever hash was handed in, nothing of a file that leads out of the
    // package is shown: not its hash, not its size, not its time.
    const PlacedFile placed = PlaceInPackage(packageDir, file.path);
    if (placed.place == PackagePlace::outside) {
        check.hash = FileHashResult{};
        check.hash.outcome = HashOutcome::outsidePackage;
    }
    // The identity comes from the hash when there is one, else from a fresh stat of the resolved
    // name, made only for a file placed inside the package.
    check.hasIdentity =
        check.hash.outcome == HashOutcome::hashed ||
        (placed.place == PackagePlace::inside && ReadFileIdentity(placed.resolved, check.identity));
    if (check.hash.outcome == HashOutcome::hashed)
        check.identity = check.hash.identity;
    const std::string* expected = manifest != nullptr ? manifest->ExpectedFor(check.relativePath) : nullptr;
    if (expected != nullptr)
        check.expected = *expected;
    // The tests run in order, so a file without a hash is notHashed even when the list names it;
    // `expected` is still filled in then.
    if (check.hash.outcome != HashOutcome::hashed)
        check.verification = Verification::notHashed;
    else if (manifest == nullptr)
        check.verification = Verification::noManifest;
    else if (expected == nullptr)
        check.verification = Verification::notListed;
    else
        check.verification = *expected == check.hash.sha256 ? Verification::verified : Verification::differs;
    return check;
}

std::string VerificationText(const FileCheck& check, const std::string& manifestName)
{
    switch (check.verification) {
    case Verification::verified:
        return "verified against " + manifestName;
    case Verification::differs:
        return "DIFFERS from " + manifestName;
    case Verification::notListed:
        return "not listed in " + manifestName;
    case Verification::noManifest:
        return "no checksum list in the package";
    case Verification::notHashed:
        break;
    }
    // notHashed falls through to the hash outcome's own text, such as "changed while reading".
    return HashOutcomeText(check.hash);
}

const char* EventFileKindName(EventFileKind kind)
{
    switch (kind) {
    case EventFileKind::video:
        return "video";
    case EventFileKind::auditLog:
        return "audit log";
    case EventFileKind::metadata:
        return "metadata";
    }
    // Reached only for a value outside the enumeration, which is shown as a video.
    return "video";
}
