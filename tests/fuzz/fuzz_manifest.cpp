// The package's checksum list: any file is read without a crash, a hang or a
// leak; the buffered reader gives exactly the lines of the file, each parsed
// as the one-line parser parses it; every entry is a relative path inside
// the package with a lower-case SHA-256; an entry written back in the form
// the checksum tools write reads back as the same entry; and the package's
// view of the list (expected hashes, missing files, bad lines) agrees with
// the entries read.

#include "FuzzInputFile.h"

#include "integrity/CManifestReader.h"
#include "integrity/CPackageManifest.h"
#include "integrity/ManifestLine.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsSoundEntry(const ManifestEntry& entry)
{
    if (entry.sha256.size() != 64 || !std::all_of(entry.sha256.begin(), entry.sha256.end(), IsLowerHex))
        return false;
    const std::string_view path = entry.path;
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\0') != path.npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static FuzzInputFile file(".list");
    const std::string& strPath = file.Hold(pData, nSize);
    const std::string_view text(reinterpret_cast<const char*>(pData), nSize);

    // The lines as a plain split of the whole text sees them.
    std::vector<std::string_view> arrLines;
    for (std::size_t nStart = 0; nStart < text.size();) {
        const std::size_t nEnd = std::min(text.find('\n', nStart), text.size());
        arrLines.push_back(text.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }

    CManifestReader reader;
    if (!reader.Open(strPath))
        std::abort();
    ParsedManifestLine parsed;
    std::uint64_t nLine = 0;
    std::size_t nRead = 0;
    std::vector<ManifestEntry> arrEntries;
    std::vector<std::uint64_t> arrEntryLines;
    std::uint64_t nBad = 0;
    while (reader.Next(parsed, nLine)) {
        if (nRead >= arrLines.size() || nLine != nRead + 1)
            std::abort();
        const std::string_view line = arrLines[nRead++];
        if (line.size() > CManifestReader::kMaxLineLength) {
            if (parsed.kind != ManifestLineKind::bad)
                std::abort();
        } else {
            const ParsedManifestLine alone = ParseManifestLine(line);
            if (alone.kind != parsed.kind || alone.entry.sha256 != parsed.entry.sha256 ||
                alone.entry.path != parsed.entry.path)
                std::abort();
        }
        if (parsed.kind == ManifestLineKind::bad) {
            ++nBad;
            continue;
        }
        if (parsed.kind != ManifestLineKind::entry)
            continue;
        if (!IsSoundEntry(parsed.entry))
            std::abort();
        // Written back as the checksum tools write it, it reads the same.
        std::string strWritten = FormatManifestLine(parsed.entry.sha256, parsed.entry.path);
        if (strWritten.empty() || strWritten.back() != '\n')
            std::abort();
        strWritten.pop_back();
        if (strWritten.find('\n') != std::string::npos)
            std::abort();
        const ParsedManifestLine again = ParseManifestLine(strWritten);
        if (again.kind != ManifestLineKind::entry || again.entry.sha256 != parsed.entry.sha256 ||
            again.entry.path != parsed.entry.path)
            std::abort();
        arrEntries.push_back(parsed.entry);
        arrEntryLines.push_back(nLine);
    }
    if (reader.Error() != 0 || nRead != arrLines.size())
        std::abort();

    // The package's view: every other entry is asked about, the rest is
    // missing from the package, here a plain file, which holds nothing (and
    // leaves nothing behind: libFuzzer ends without running destructors).
    std::unordered_set<std::string> wanted;
    for (std::size_t i = 0; i < arrEntries.size(); i += 2)
        wanted.insert(arrEntries[i].path);
    std::map<std::string, std::string> expected;
    std::uint64_t nMissing = 0;
    for (const ManifestEntry& entry : arrEntries) {
        if (wanted.count(entry.path) == 0) {
            ++nMissing;
            continue;
        }
        const auto [found, added] = expected.emplace(entry.path, entry.sha256);
        if (!added && found->second != entry.sha256)
            ++nBad;
    }
    CPackageManifest manifest;
    if (!manifest.Load(strPath, strPath, wanted))
        std::abort();
    for (const auto& [strListed, strHash] : expected) {
        const std::string* pExpected = manifest.ExpectedFor(strListed);
        if (pExpected == nullptr || *pExpected != strHash)
            std::abort();
    }
    if (manifest.GetBadLineCount() != nBad || manifest.GetMissingCount() != nMissing ||
        manifest.GetBadLines().size() != std::min<std::uint64_t>(nBad, CPackageManifest::kMaxKeptReports) ||
        manifest.GetMissing().size() != std::min<std::uint64_t>(nMissing, CPackageManifest::kMaxKeptReports))
        std::abort();
    return 0;
}
