#include "clips/ClipProvenance.h"

#include "common/JsonText.h"
#include "frames/CFrameIndex.h"
#include "integrity/CPackageManifest.h"
#include "integrity/FileCheck.h"

#include <pwd.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace {

std::string UserName()
{
    const uid_t nUid = ::geteuid();
    struct passwd entry {};
    struct passwd* pFound = nullptr;
    char buffer[4096];
    if (::getpwuid_r(nUid, &entry, buffer, sizeof buffer, &pFound) == 0 && pFound != nullptr)
        return pFound->pw_name;
    return "uid " + std::to_string(nUid);
}

std::string UtcNow()
{
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    struct tm utc {};
    const time_t nSeconds = now.tv_sec;
    gmtime_r(&nSeconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char milli[8];
    std::snprintf(milli, sizeof milli, ".%03dZ", static_cast<int>(now.tv_usec / 1000));
    return std::string(text) + milli;
}

// How the source stands against the package's checksum list.
std::string ChecksumListState(const ClipRequest& request, const FileHashResult& hash,
                              std::string& strRelative)
{
    strRelative = request.strSource;
    if (request.strPackageDir.empty())
        return "the recording is not read from a package";
    // Both as absolute paths: either may be given relative to the working folder.
    std::error_code error;
    const std::string strSource =
        std::filesystem::absolute(request.strSource, error).lexically_normal().string();
    const std::string strPackage =
        std::filesystem::absolute(request.strPackageDir, error).lexically_normal().string();
    if (std::string strInside = PackageRelativePath(strPackage, strSource); !strInside.empty())
        strRelative = strInside;
    FileCheck check;
    check.hash = hash;
    const std::string strManifest = CPackageManifest::FindManifest(request.strPackageDir);
    CPackageManifest manifest;
    if (hash.outcome != HashOutcome::hashed) {
        check.verification = Verification::notHashed;
    } else if (strManifest.empty()) {
        check.verification = Verification::noManifest;
    } else if (!manifest.Load(strManifest, request.strPackageDir, {strRelative})) {
        return "the checksum list could not be read";
    } else if (const std::string* pExpected = manifest.ExpectedFor(strRelative); pExpected == nullptr) {
        check.verification = Verification::notListed;
    } else {
        check.verification = *pExpected == hash.sha256 ? Verification::verified : Verification::differs;
    }
    return VerificationText(check, manifest.GetName().empty() ? strManifest : manifest.GetName());
}

// The recording's picture size, and the black edge an odd one is padded
// with to the encoder's even size.
std::string PictureText(const CCaptionedCopy::Result& encoded)
{
    const int nRight = encoded.nWidth - encoded.nPictureWidth;
    const int nBottom = encoded.nHeight - encoded.nPictureHeight;
    std::string strText = std::to_string(encoded.nPictureWidth) + "x" +
                          std::to_string(encoded.nPictureHeight) + ", the recording's own size";
    if (nRight == 0 && nBottom == 0)
        return strText + ", every pixel";
    strText += ", every pixel, padded to " + std::to_string(encoded.nWidth) + "x" +
               std::to_string(encoded.nHeight) + " with a black edge of ";
    if (nRight > 0)
        strText += std::to_string(nRight) + (nRight == 1 ? " column" : " columns") + " on the right";
    if (nRight > 0 && nBottom > 0)
        strText += " and ";
    if (nBottom > 0)
        strText += std::to_string(nBottom) + (nBottom == 1 ? " row" : " rows") + " at the bottom";
    return strText;
}

} // namespace

std::string MediaTimeText(long long nMs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", nMs / 3'600'000, nMs / 60'000 % 60,
                  nMs / 1000 % 60, nMs % 1000);
    return text;
}

std::string ClipProvenanceText(const ClipProvenanceFacts& facts)
{
    const ClipRequest& request = *facts.request;
    const CFrameIndex& index = *facts.pIndex;
    std::string strRelative;
    const std::string strListState = ChecksumListState(request, facts.sourceHash, strRelative);
    const bool bExact = request.way == ClipRequest::Way::ExactCopy;
    const long long nEndMs =
        request.nLast + 1 < index.Count() ? index.MediaMs(request.nLast + 1) : index.DurationMs();

    std::ostringstream out;
    out << "{\n";
    out << "  \"clip\": {\n"
        << "    \"file\": " << JsonQuote(facts.strClipName) << ",\n"
        << "    \"sha256\": " << JsonQuote(facts.strClipSha256) << ",\n"
        << "    \"way\": " << JsonQuote(WayName(request.way)) << "\n"
        << "  },\n";
    out << "  \"source\": {\n"
        << "    \"path\": " << JsonQuote(strRelative) << ",\n"
        << "    \"sha256\": "
        << (facts.sourceHash.outcome == HashOutcome::hashed ? JsonQuote(facts.sourceHash.sha256)
                                                            : JsonQuote(HashOutcomeText(facts.sourceHash)))
        << ",\n"
        << "    \"checksum list\": " << JsonQuote(strListState) << ",\n"
        << "    \"camera\": " << JsonQuote(request.strCamera) << ",\n"
        << "    \"frames\": " << index.Count() << "\n"
        << "  },\n";
    out << "  \"frames\": {\n"
        << "    \"first\": " << request.nFirst + 1 << ",\n"
        << "    \"last\": " << request.nLast + 1 << ",\n"
        << "    \"count\": " << (bExact ? request.nLast - request.nFirst + 1 : facts.readBack.nFrames)
        << ",\n"
        << "    \"of\": " << index.Count() << "\n"
        << "  },\n";
    out << "  \"media time\": {\n"
        << "    \"first frame\": " << JsonQuote(MediaTimeText(index.MediaMs(request.nFirst))) << ",\n"
        << "    \"last frame\": " << JsonQuote(MediaTimeText(index.MediaMs(request.nLast))) << ",\n"
        << "    \"end\": " << JsonQuote(MediaTimeText(nEndMs)) << "\n"
        << "  },\n";
    out << "  \"clock time\": {\n";
    if (facts.start.HasClock())
        out << "    \"first frame\": " << JsonQuote(facts.start.ClockText(index.MediaMs(request.nFirst)))
            << ",\n"
            << "    \"last frame\": " << JsonQuote(facts.start.ClockText(index.MediaMs(request.nLast)))
            << ",\n"
            << "    \"source\": " << JsonQuote(facts.start.Describe()) << "\n";
    else
        out << "    \"none\": " << JsonQuote(facts.start.Describe()) << "\n";
    out << "  },\n";
    if (request.sideBySide) {
        const ClipRequest::SideBySide& together = *request.sideBySide;
        const int nShift = together.nOffsetFrames;
        std::string strCameras;
        for (const std::string& strCamera : together.arrCameras)
            strCameras += (strCameras.empty() ? "" : ", ") + JsonQuote(strCamera);
        out << "  \"cameras side by side\": {\n"
            << "    \"event\": " << JsonQuote(together.strEvent) << ",\n"
            << "    \"clock range\": {\"from\": " << JsonQuote(together.strFrom)
            << ", \"to\": " << JsonQuote(together.strTo) << "},\n"
            << "    \"cut\": \"at the frames this camera shows at the range's first and last moments\",\n"
            << "    \"camera shifted\": "
            << JsonQuote(nShift == 0
                             ? std::string("no")
                             : (nShift > 0 ? "+" : "") + std::to_string(nShift) + " frames by the reviewer")
            << ",\n"
            << "    \"cameras\": [" << strCameras << "]\n"
            << "  },\n";
    }
    if (bExact) {
        const CExactCopy::Result& exact = facts.exact;
        out << "  \"exact copy\": {\n"
            << "    \"container\": " << JsonQuote(exact.container.strName) << ",\n"
            << "    \"why this container\": " << JsonQuote(exact.container.strWhy) << ",\n"
            << "    \"copied frames\": {\"first\": " << exact.nCopiedFrom + 1
            << ", \"last\": " << exact.nCopiedTo + 1 << "},\n";
        if (exact.nCopiedFrom < request.nFirst)
            out << "    \"frames before the first\": "
                << JsonQuote("frames " + std::to_string(exact.nCopiedFrom + 1) + " to " +
                             std::to_string(request.nFirst) + " are copied to decode from the key frame" +
                             (exact.bEditList ? "; the edit list does not show them" : " and are shown"))
                << ",\n";
        if (exact.nCopiedTo > request.nLast)
            out << "    \"frames after the last\": "
                << JsonQuote("frames " + std::to_string(request.nLast + 2) + " to " +
                             std::to_string(exact.nCopiedTo + 1) + " end the last frame's group" +
                             (exact.bEditList ? "; the edit list does not show them" : " and are shown"))
                << ",\n";
        out << "    \"edit list\": " << (exact.bEditList ? "true" : "false") << ",\n"
            << "    \"video packets\": {\"count\": " << facts.readBack.nVideoPackets
            << ", \"sha256\": " << JsonQuote(facts.readBack.strVideoSha256) << "},\n"
            << "    \"sound packets\": {\"count\": " << facts.readBack.nSoundPackets
            << ", \"sha256\": " << JsonQuote(facts.readBack.strSoundSha256) << "},\n"
            << "    \"packets\": \"byte for byte as in the source; each sha256 is of the stream's packets' "
               "bytes "
               "in the file's order\"\n"
            << "  },\n";
    } else {
        const CCaptionedCopy::Result& encoded = facts.encoded;
        out << "  \"encoding\": {\n"
            << "    \"video\": " << JsonQuote(encoded.strVideoSettings) << ",\n"
            << "    \"picture\": " << JsonQuote(PictureText(encoded)) << ",\n"
            << "    \"sound\": " << JsonQuote(encoded.bSound ? encoded.strSoundSettings : "none") << ",\n"
            << "    \"frames\": " << encoded.nFrames << ",\n"
            << "    \"captions\": " << JsonQuote(request.captions.Any() ? request.captions.Text() : "none")
            << "\n"
            << "  },\n";
    }
    const CClipReadBack::Result& readBack = facts.readBack;
    out << "  \"read back\": {\n"
        << "    \"how\": "
        << JsonQuote(std::string("the clip opened as a player opens it (its edit list applied): its frames "
                                 "counted, its first and last pictures decoded and matched to the "
                                 "recording's frames") +
                     (bExact ? "; its packets hashed as they lie in the file (its edit list ignored)" : ""))
        << ",\n"
        << "    \"frames shown\": " << readBack.nFrames << ",\n"
        << "    \"first frame shown\": " << readBack.nFirstSource + 1 << ",\n"
        << "    \"last frame shown\": " << readBack.nLastSource + 1 << "\n"
        << "  },\n";
    out << "  \"made\": {\n"
        << "    \"program\": " << JsonQuote(request.strProgram) << ",\n"
        << "    \"user\": " << JsonQuote(UserName()) << ",\n"
        << "    \"at\": " << JsonQuote(UtcNow()) << "\n"
        << "  }\n";
    out << "}\n";
    return out.str();
}
