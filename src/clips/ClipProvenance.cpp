/*
 * Builds the clip's provenance JSON by writing hand-formed text into an ostringstream, section by
 * section in a fixed order: clip, source, frames, media time, clock time, an optional side-by-side
 * section, then the exact copy's packets or the encoding settings depending on the request's way,
 * the read-back check, and who made it. Every string value goes through JsonQuote, and numbers are
 * written bare. Frame numbers in the text count from 1, while ClipRequest and the copy results
 * count from 0, which is why +1 appears throughout. The facts' request and pIndex are dereferenced
 * without a check, so both must be set.
 */
#include "clips/ClipProvenance.h"

#include "common/JsonText.h"
#include "frames/CFrameIndex.h"
#include "writer/CopyProvenance.h"

#include <cstdio>
#include <sstream>

namespace {

// The recording's picture size, and the black edge an odd one is padded
// with to the encoder's even size.
std::string PictureText(const CCaptionedCopy::Result& encoded)
{
    // The edge is the gap between the encoded size and the picture's own: a 1921x1081 picture
    // encoded at 1922x1082 reads "1921x1081, the recording's own size, every pixel, padded to
    // 1922x1082 with a black edge of 1 column on the right and 1 row at the bottom".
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
    // " and " joins the two edges only when both are present, so a single edge reads as one
    // phrase.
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
    // Hours are not wrapped at 24, so they can run past two digits. Traced for 65250 ms: 0 hours,
    // 65250 / 60000 % 60 = 1 minute, 65 % 60 = 5 seconds and 250 ms, giving "00:01:05.250".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", nMs / 3'600'000, nMs / 60'000 % 60,
                  nMs / 1000 % 60, nMs % 1000);
    return text;
}

std::string ClipProvenanceText(const ClipProvenanceFacts& facts)
{
    const ClipRequest& request = *facts.request;
    const CFrameIndex& index = *facts.pIndex;
    std::string strRelative;
    // SourceListState fills strRelative, which becomes the source's "path" value below, and
    // returns the checksum-list state text.
    const std::string strListState =
        SourceListState(request.strSource, request.strPackageDir, facts.sourceHash, strRelative);
    const bool bExact = request.way == ClipRequest::Way::ExactCopy;
    // The clip ends where the frame after its last one starts, or at the recording's duration when
    // the last frame is the final one. With 100 frames and nLast 99, nLast + 1 is 100, which is
    // not below Count(), so DurationMs() is used.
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
    // With nFirst 10 and nLast 19 this writes first 11 and last 20. The count is the requested
    // span (10) for an exact copy, but for a captioned copy it is the frame count read back from
    // the clip.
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
    // ClockText maps the index's media times onto the recording's clock. Without a clock the
    // section is still written, holding only a "none" key with Describe()'s text.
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
        // The copy can start before the requested first frame, at the key frame it decodes from.
        // With nCopiedFrom 40 and nFirst 45 this reads "frames 41 to 45", which are the 0-based
        // frames 40 to 44 counted from 1.
        if (exact.nCopiedFrom < request.nFirst)
            out << "    \"frames before the first\": "
                << JsonQuote("frames " + std::to_string(exact.nCopiedFrom + 1) + " to " +
                             std::to_string(request.nFirst) + " are copied to decode from the key frame" +
                             (exact.bEditList ? "; the edit list does not show them" : " and are shown"))
                << ",\n";
        // With nLast 59 and nCopiedTo 62 this reads "frames 61 to 63". Here nLast + 2 is the
        // number, counted from 1, of the first frame past the last.
        if (exact.nCopiedTo > request.nLast)
            out << "    \"frames after the last\": "
                << JsonQuote("frames " + std::to_string(request.nLast + 2) + " to " +
                             std::to_string(exact.nCopiedTo + 1) + " end the last frame's group" +
                             (exact.bEditList ? "; the edit list does not show them" : " and are shown"))
                << ",\n";
        // The packet counts and hashes come from the read-back of the finished clip, not from the
        // copy's own result.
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
    // The "how" text depends on bPlacedByPackets. In the other case, the clause about hashing the
    // packets is appended only for an exact copy, since only that way has packet hashes.
    out << "  \"read back\": {\n"
        << "    \"how\": "
        << JsonQuote(
               readBack.bPlacedByPackets
                   ? std::string("the clip opened as a player opens it (its edit list applied): its frames "
                                 "counted and each placed among the recording's packets copied; its "
                                 "packets hashed as they lie in the file (its edit list ignored), each of "
                                 "the size copied, and its decoder set up as the recording's (codec, tag, "
                                 "picture size and format, codec header), so the pictures it shows first "
                                 "and last are decoded from the recording's own packets from the same key "
                                 "frame: those of the recording's frames named here")
                   : std::string("the clip opened as a player opens it (its edit list applied): its frames "
                                 "counted, its first and last pictures decoded and matched to the "
                                 "recording's frames") +
                         (bExact ? "; its packets hashed as they lie in the file (its edit list ignored)"
                                 : ""))
        << ",\n"
        << "    \"frames shown\": " << readBack.nFrames << ",\n"
        << "    \"first frame shown\": " << readBack.nFirstSource + 1 << ",\n"
        << "    \"last frame shown\": " << readBack.nLastSource + 1 << "\n"
        << "  },\n";
    // "made" is always the last object and has no trailing comma, which is what lets every earlier
    // section end in "}," and still form valid JSON.
    out << "  \"made\": {\n"
        << "    \"program\": " << JsonQuote(request.strProgram) << ",\n"
        << "    \"user\": " << JsonQuote(CopyMakerName()) << ",\n"
        << "    \"at\": " << JsonQuote(CopyMadeAtText()) << "\n"
        << "  }\n";
    out << "}\n";
    return out.str();
}
