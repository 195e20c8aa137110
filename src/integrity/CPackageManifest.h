#pragma once

#include "integrity/ManifestLine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct BadManifestLine {
    std::uint64_t lineNumber = 0;
    std::string reason;
};

// The checksum list a package carries at its top: its entries for the files
// asked about, the files it lists that the package lacks, and its bad lines.
// Only what was asked about is kept, and reports are kept up to a limit
// (then only counted), so memory stays bounded by the package, not the list.
class CPackageManifest {
  public:
    static constexpr std::size_t kMaxKeptReports = 1000;

    // The checksum list at the top of the package folder: "manifest-sha256.txt",
    // else "SHA256SUMS", else the first "*.sha256" by name. Empty when none.
    static std::string FindManifest(const std::string& packageDir);

    // Streams the list, calling onEntry for each entry and onBad for each bad
    // line, until the end or until `stop` is set. False with `error` (an
    // errno value; ECANCELED when stopped) when it was not read to the end.
    static bool ReadEntries(const std::string& manifestPath,
                            const std::function<void(const ManifestEntry&, std::uint64_t)>& onEntry,
                            const std::function<void(std::uint64_t, const char*)>& onBad, int& error,
                            const std::atomic<bool>* stop = nullptr);

    // Reads the list of `packageDir`, keeping the expected hashes of the
    // `wanted` relative paths; every other listed path is looked up (never
    // opened) to find those that are missing.
    bool Load(const std::string& manifestPath, const std::string& packageDir,
              const std::unordered_set<std::string>& wanted, const std::atomic<bool>* stop = nullptr);

    const std::string& GetPath() const { return m_path; }
    std::string GetName() const;
    int GetError() const { return m_error; }
    // The expected hash of a relative path, or nullptr when not listed.
    const std::string* ExpectedFor(const std::string& relativePath) const;
    const std::vector<std::string>& GetMissing() const { return m_missing; }
    std::uint64_t GetMissingCount() const { return m_missingCount; }
    const std::vector<BadManifestLine>& GetBadLines() const { return m_badLines; }
    std::uint64_t GetBadLineCount() const { return m_badLineCount; }

  private:
    void AddBad(std::uint64_t lineNumber, std::string reason);

    std::string m_path;
    int m_error = 0;
    std::unordered_map<std::string, std::string> m_expected;
    std::vector<std::string> m_missing;
    std::uint64_t m_missingCount = 0;
    std::vector<BadManifestLine> m_badLines;
    std::uint64_t m_badLineCount = 0;
};

// The path of a package's file relative to the package folder, normalised
// as list entries are; empty when it does not lie below the folder.
std::string PackageRelativePath(const std::string& packageDir, const std::string& path);

// Resolves a listed relative path inside the package. False when it does not
// exist (`missing`), or when it resolves to a place outside the package
// (through a link): then nothing there may be opened.
bool ResolveInsidePackage(const std::string& packageRealDir, const std::string& relativePath,
                          std::string& resolved, bool& missing);
