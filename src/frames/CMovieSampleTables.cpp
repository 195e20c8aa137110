#include "frames/CMovieSampleTables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr std::uint32_t Tag(const char (&strName)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(strName[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(strName[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(strName[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(strName[3]));
}

// The movie header is read whole; a bigger one is not a recording's.
constexpr std::uint64_t kMaxMovieHeader = 256u << 20;
// The demuxer takes composition offsets this large for broken tables.
constexpr std::int64_t kMaxCompositionOffset = std::int64_t{1} << 28;

// Big-endian fields of one box's contents, read with their bounds checked:
// a read past the end leaves the reader failed and gives zeros.
class CFields {
  public:
    CFields(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    bool Failed() const { return m_bFailed; }
    std::size_t Left() const { return m_bFailed ? 0 : m_nSize - m_nAt; }
    void Skip(std::size_t nBytes) { Take(nBytes); }
    std::uint32_t U32()
    {
        const std::uint8_t* p = Take(4);
        return p == nullptr
                   ? 0
                   : static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    }
    std::uint64_t U64()
    {
        const std::uint64_t nHigh = U32();
        return nHigh << 32 | U32();
    }
    std::uint8_t U8()
    {
        const std::uint8_t* p = Take(1);
        return p == nullptr ? 0 : *p;
    }
    // A count of entries of nEntryBytes each that must fit in what is left.
    std::uint32_t Count(std::size_t nEntryBytes)
    {
        const std::uint32_t nCount = U32();
        if (static_cast<std::uint64_t>(nCount) * nEntryBytes > Left())
            m_bFailed = true;
        return m_bFailed ? 0 : nCount;
    }

  private:
    const std::uint8_t* Take(std::size_t nBytes)
    {
        if (m_bFailed || m_nSize - m_nAt < nBytes) {
            m_bFailed = true;
            return nullptr;
        }
        const std::uint8_t* p = m_pData + m_nAt;
        m_nAt += nBytes;
        return p;
    }

    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nAt = 0;
    bool m_bFailed = false;
};

struct Span {
    const std::uint8_t* pData = nullptr;
    std::size_t nSize = 0;
    bool IsSet() const { return pData != nullptr; }
    CFields Fields() const { return {pData, nSize}; }
};

// Calls visit(type, contents) for each box in the span; false when a box
// does not fit.
bool ForEachBox(Span span, const std::function<bool(std::uint32_t, Span)>& visit)
{
    std::size_t nAt = 0;
    while (nAt < span.nSize) {
        CFields header(span.pData + nAt, span.nSize - nAt);
        std::uint64_t nBoxSize = header.U32();
        const std::uint32_t nType = header.U32();
        std::size_t nHeader = 8;
        if (nBoxSize == 1) {
            nBoxSize = header.U64();
            nHeader = 16;
        } else if (nBoxSize == 0) {
            nBoxSize = span.nSize - nAt;
        }
        if (header.Failed() || nBoxSize < nHeader || nBoxSize > span.nSize - nAt)
            return false;
        if (!visit(nType, {span.pData + nAt + nHeader, static_cast<std::size_t>(nBoxSize) - nHeader}))
            return false;
        nAt += static_cast<std::size_t>(nBoxSize);
    }
    return true;
}

// The boxes of one track that the frame times come from.
struct Track {
    bool bVideo = false;
    std::uint32_t nTimeScale = 0;
    Span stts, ctts, stss, stsz, stsc, stco, elst;
    bool bMayReorder = false;
    // Boxes whose meaning the reader does not follow.
    std::string strUnknown;
};

bool ReadSampleTable(Span stbl, Track& track)
{
    return ForEachBox(stbl, [&track](std::uint32_t nType, Span box) {
        switch (nType) {
        case Tag("stts"):
            track.stts = box;
            break;
        case Tag("ctts"):
            track.ctts = box;
            break;
        case Tag("stss"):
            track.stss = box;
            break;
        case Tag("stsz"):
            track.stsz = box;
            break;
        case Tag("stsc"):
            track.stsc = box;
            break;
        case Tag("stco"):
        case Tag("co64"):
            track.stco = box;
            break;
        case Tag("stsd"): {
            // A codec with B-pictures but no composition offsets: the
            // decoding times are no display order (a file remuxed from a
            // container that keeps none). The packets and the decoder tell.
            CFields fields = box.Fields();
            fields.Skip(12);
            const std::uint32_t nCodec = fields.U32();
            if (nCodec == Tag("mp4v") || nCodec == Tag("mpg2") || nCodec == Tag("WMV3") ||
                nCodec == Tag("vc-1"))
                track.bMayReorder = true;
            break;
        }
        case Tag("stz2"):
            track.strUnknown = "compact sample sizes";
            break;
        case Tag("stps"):
            track.strUnknown = "partial sync samples";
            break;
        case Tag("sbgp"): {
            // Random-access groups mark key frames of their own.
            CFields fields = box.Fields();
            fields.Skip(4);
            if (fields.U32() == Tag("rap "))
                track.strUnknown = "random access groups";
            break;
        }
        default:
            break;
        }
        return true;
    });
}

bool ReadTrack(Span trak, Track& track)
{
    return ForEachBox(trak, [&track](std::uint32_t nType, Span box) {
        if (nType == Tag("edts"))
            return ForEachBox(box, [&track](std::uint32_t nEdit, Span edit) {
                if (nEdit == Tag("elst"))
                    track.elst = edit;
                return true;
            });
        if (nType != Tag("mdia"))
            return true;
        return ForEachBox(box, [&track](std::uint32_t nMedia, Span media) {
            if (nMedia == Tag("mdhd")) {
                CFields fields = media.Fields();
                const std::uint8_t nVersion = fields.U8();
                fields.Skip(3 + (nVersion == 1 ? 16 : 8));
                track.nTimeScale = fields.U32();
                return !fields.Failed();
            }
            if (nMedia == Tag("hdlr")) {
                CFields fields = media.Fields();
                fields.Skip(8);
                track.bVideo = fields.U32() == Tag("vide");
                return !fields.Failed();
            }
            if (nMedia != Tag("minf"))
                return true;
            return ForEachBox(media, [&track](std::uint32_t nInfo, Span info) {
                return nInfo != Tag("stbl") || ReadSampleTable(info, track);
            });
        });
    });
}

// What the movie header gives: the movie's time scale (for the edit list)
// and the first video track; the reason when it is not plain.
struct Movie {
    std::uint32_t nTimeScale = 0;
    Track video;
    bool bHasVideo = false;
    std::string strWhyNot;
};

Movie ReadMovie(Span moov)
{
    Movie movie;
    const bool bRead = ForEachBox(moov, [&movie](std::uint32_t nType, Span box) {
        if (nType == Tag("mvhd")) {
            CFields fields = box.Fields();
            const std::uint8_t nVersion = fields.U8();
            fields.Skip(3 + (nVersion == 1 ? 16 : 8));
            movie.nTimeScale = fields.U32();
            return !fields.Failed();
        }
        if (nType == Tag("mvex")) {
            movie.strWhyNot = "a fragmented movie";
            return true;
        }
        if (nType == Tag("trak") && !movie.bHasVideo) {
            Track track;
            if (!ReadTrack(box, track))
                return false;
            if (track.bVideo) {
                movie.video = track;
                movie.bHasVideo = true;
            }
        }
        return true;
    });
    if (!bRead && movie.strWhyNot.empty())
        movie.strWhyNot = "a box of the movie header does not fit";
    return movie;
}

// Reads the movie header's bytes; an empty result with the reason when the
// file is not a plain movie file.
std::vector<std::uint8_t> ReadMovieHeader(int nFile, std::uint64_t nFileSize, std::string& strWhyNot)
{
    std::vector<std::uint8_t> arrMovie;
    std::uint64_t nAt = 0;
    bool bFirst = true;
    while (nAt < nFileSize) {
        std::uint8_t arrHeader[16] = {};
        const ssize_t nRead = ::pread(nFile, arrHeader, sizeof arrHeader, static_cast<off_t>(nAt));
        if (nRead < 8) {
            strWhyNot = "a box header is cut short";
            return {};
        }
        CFields header(arrHeader, static_cast<std::size_t>(nRead));
        std::uint64_t nBoxSize = header.U32();
        const std::uint32_t nType = header.U32();
        std::uint64_t nHeader = 8;
        if (nBoxSize == 1) {
            nBoxSize = header.U64();
            nHeader = 16;
        } else if (nBoxSize == 0) {
            nBoxSize = nFileSize - nAt;
        }
        if (header.Failed() || nBoxSize < nHeader || nBoxSize > nFileSize - nAt) {
            strWhyNot = "a box does not fit in the file";
            return {};
        }
        if (bFirst && nType != Tag("ftyp") && nType != Tag("moov") && nType != Tag("mdat") &&
            nType != Tag("free") && nType != Tag("skip") && nType != Tag("wide")) {
            strWhyNot = "not a movie file";
            return {};
        }
        bFirst = false;
        if (nType == Tag("moof") || nType == Tag("mfra") || nType == Tag("sidx")) {
            strWhyNot = "a fragmented movie";
            return {};
        }
        if (nType == Tag("moov")) {
            if (!arrMovie.empty() || nBoxSize - nHeader > kMaxMovieHeader || nBoxSize == nHeader) {
                strWhyNot = "an unusual movie header";
                return {};
            }
            arrMovie.resize(static_cast<std::size_t>(nBoxSize - nHeader));
            std::size_t nDone = 0;
            while (nDone < arrMovie.size()) {
                const ssize_t nPart = ::pread(nFile, arrMovie.data() + nDone, arrMovie.size() - nDone,
                                              static_cast<off_t>(nAt + nHeader + nDone));
                if (nPart <= 0) {
                    strWhyNot = "the movie header cannot be read";
                    return {};
                }
                nDone += static_cast<std::size_t>(nPart);
            }
        }
        nAt += nBoxSize;
    }
    if (arrMovie.empty())
        strWhyNot = "no movie header";
    return arrMovie;
}

// One run of a table: nCount samples sharing nValue.
struct Run {
    std::uint32_t nCount;
    std::int64_t nValue;
};

// The runs of a time-to-sample or composition-offset table, whose counts
// must add up to nSamples. Composition offsets are signed, as the demuxer
// reads them.
bool ReadRuns(Span box, bool bSigned, std::uint64_t nSamples, std::vector<Run>& arrRuns)
{
    CFields fields = box.Fields();
    fields.Skip(4);
    const std::uint32_t nEntries = fields.Count(8);
    arrRuns.reserve(nEntries);
    std::uint64_t nTotal = 0;
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        const std::uint32_t nCount = fields.U32();
        const std::uint32_t nValue = fields.U32();
        if (nCount == 0)
            continue;
        arrRuns.push_back({nCount, bSigned ? static_cast<std::int64_t>(static_cast<std::int32_t>(nValue))
                                           : static_cast<std::int64_t>(nValue)});
        nTotal += nCount;
    }
    return !fields.Failed() && nTotal == nSamples;
}

// The samples the chunk tables place: the sample-to-chunk runs over the
// chunk offsets' count.
std::uint64_t SamplesInChunks(const Track& track)
{
    CFields chunks = track.stco.Fields();
    chunks.Skip(4);
    const std::uint64_t nChunks = chunks.U32();
    CFields runs = track.stsc.Fields();
    runs.Skip(4);
    const std::uint32_t nEntries = runs.Count(12);
    std::uint64_t nSamples = 0;
    std::uint64_t nFirst = 0;
    std::uint64_t nPerChunk = 0;
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        const std::uint64_t nNextFirst = runs.U32();
        if (i > 0) {
            if (nNextFirst <= nFirst || nNextFirst > nChunks + 1)
                return 0;
            nSamples += (nNextFirst - nFirst) * nPerChunk;
        } else if (nNextFirst != 1) {
            return 0;
        }
        nFirst = nNextFirst;
        nPerChunk = runs.U32();
        runs.Skip(4);
    }
    if (runs.Failed() || chunks.Failed() || nEntries == 0)
        return 0;
    return nSamples + (nChunks + 1 - nFirst) * nPerChunk;
}

// The single edit that may stand before the track: where in the media it
// starts (nMediaTime) and how long it lasts, in the track's time scale.
struct Edit {
    bool bPresent = false;
    std::int64_t nMediaTime = 0;
    std::int64_t nDuration = 0;
};

bool ReadEdit(const Track& track, std::uint32_t nMovieScale, Edit& edit, std::string& strWhyNot)
{
    if (!track.elst.IsSet())
        return true;
    CFields fields = track.elst.Fields();
    const std::uint8_t nVersion = fields.U8();
    fields.Skip(3);
    const std::uint32_t nEntries = fields.Count(nVersion == 1 ? 20 : 12);
    if (fields.Failed() || nEntries > 1 || nMovieScale == 0) {
        strWhyNot = "an edit list of several edits";
        return false;
    }
    if (nEntries == 0)
        return true;
    const std::uint64_t nDuration = nVersion == 1 ? fields.U64() : fields.U32();
    const std::int64_t nMediaTime =
        nVersion == 1 ? static_cast<std::int64_t>(fields.U64()) : static_cast<std::int32_t>(fields.U32());
    const std::uint32_t nRate = fields.U32();
    if (fields.Failed() || nMediaTime < 0 || nRate != 0x00010000u || nDuration == 0 ||
        nDuration > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / track.nTimeScale)) {
        strWhyNot = "an edit that is empty, at another rate or too long";
        return false;
    }
    edit.bPresent = true;
    edit.nMediaTime = nMediaTime;
    // In the movie's time scale; rounded to the nearest, as the demuxer does.
    const auto nScaled = static_cast<std::int64_t>(nDuration) * track.nTimeScale;
    edit.nDuration = (nScaled + nMovieScale / 2) / nMovieScale;
    return true;
}

} // namespace

std::optional<CFrameIndex> CMovieSampleTables::Read(const std::string& strPath, std::string& strWhyNot)
{
    // Not blocking on a FIFO named like a video; only a regular file is read.
    const int nFile = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (nFile < 0) {
        strWhyNot = "the file cannot be opened";
        return std::nullopt;
    }
    struct stat status {};
    std::vector<std::uint8_t> arrMovie;
    if (::fstat(nFile, &status) != 0 || !S_ISREG(status.st_mode))
        strWhyNot = "not a regular file";
    else
        arrMovie = ReadMovieHeader(nFile, static_cast<std::uint64_t>(status.st_size), strWhyNot);
    ::close(nFile);
    if (arrMovie.empty())
        return std::nullopt;

    const Movie movie = ReadMovie({arrMovie.data(), arrMovie.size()});
    if (!movie.strWhyNot.empty()) {
        strWhyNot = movie.strWhyNot;
        return std::nullopt;
    }
    const Track& track = movie.video;
    if (!movie.bHasVideo || track.nTimeScale == 0 ||
        track.nTimeScale > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
        !track.stts.IsSet() || !track.stsz.IsSet() || !track.stsc.IsSet() || !track.stco.IsSet()) {
        strWhyNot = "no video track with complete sample tables";
        return std::nullopt;
    }
    if (!track.strUnknown.empty()) {
        strWhyNot = track.strUnknown;
        return std::nullopt;
    }
    if (track.bMayReorder && !track.ctts.IsSet()) {
        strWhyNot = "decoding times alone for a codec that reorders its pictures";
        return std::nullopt;
    }
    CFields sizes = track.stsz.Fields();
    sizes.Skip(8);
    const std::uint64_t nSamples = sizes.U32();
    if (sizes.Failed() || nSamples == 0 ||
        nSamples > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        SamplesInChunks(track) != nSamples) {
        strWhyNot = "the sample tables do not add up";
        return std::nullopt;
    }
    std::vector<Run> arrDeltas;
    std::vector<Run> arrOffsets;
    if (!ReadRuns(track.stts, false, nSamples, arrDeltas) ||
        (track.ctts.IsSet() && !ReadRuns(track.ctts, true, nSamples, arrOffsets))) {
        strWhyNot = "the sample tables do not add up";
        return std::nullopt;
    }
    for (const Run& run : arrDeltas)
        if (run.nValue == 0 || run.nValue > std::numeric_limits<std::int32_t>::max()) {
            strWhyNot = "samples without a duration";
            return std::nullopt;
        }
    for (const Run& run : arrOffsets)
        if (run.nValue < 0 || run.nValue >= kMaxCompositionOffset) {
            strWhyNot = "negative or broken composition offsets";
            return std::nullopt;
        }
    // Key frames: sample numbers from 1, ascending; without the table every
    // sample is one.
    std::vector<std::uint32_t> arrSync;
    if (track.stss.IsSet()) {
        CFields fields = track.stss.Fields();
        fields.Skip(4);
        const std::uint32_t nEntries = fields.Count(4);
        arrSync.reserve(nEntries);
        for (std::uint32_t i = 0; i < nEntries; ++i) {
            const std::uint32_t nSample = fields.U32();
            if (nSample == 0 || (!arrSync.empty() && nSample <= arrSync.back())) {
                strWhyNot = "an unordered key frame table";
                return std::nullopt;
            }
            arrSync.push_back(nSample);
        }
        if (fields.Failed() || arrSync.empty()) {
            strWhyNot = "an empty key frame table";
            return std::nullopt;
        }
    }
    Edit edit;
    if (!ReadEdit(track, movie.nTimeScale, edit, strWhyNot))
        return std::nullopt;

    // Every sample's decoding time (from 0) plus its composition offset.
    std::vector<std::int64_t> arrPts;
    arrPts.reserve(static_cast<std::size_t>(nSamples));
    std::vector<bool> arrKey;
    arrKey.reserve(static_cast<std::size_t>(nSamples));
    std::vector<std::int64_t> arrDts;
    arrDts.reserve(static_cast<std::size_t>(nSamples) + 1);
    {
        std::int64_t nDts = 0;
        std::size_t nOffsetRun = 0;
        std::uint32_t nInOffsetRun = 0;
        std::size_t nSync = 0;
        for (const Run& run : arrDeltas)
            for (std::uint32_t i = 0; i < run.nCount; ++i) {
                std::int64_t nOffset = 0;
                if (!arrOffsets.empty()) {
                    nOffset = arrOffsets[nOffsetRun].nValue;
                    if (++nInOffsetRun == arrOffsets[nOffsetRun].nCount) {
                        ++nOffsetRun;
                        nInOffsetRun = 0;
                    }
                }
                const auto nSample = static_cast<std::uint32_t>(arrPts.size() + 1);
                const bool bKey = arrSync.empty() || (nSync < arrSync.size() && arrSync[nSync] == nSample);
                if (bKey && !arrSync.empty())
                    ++nSync;
                arrDts.push_back(nDts);
                arrPts.push_back(nDts + nOffset);
                arrKey.push_back(bKey);
                nDts += run.nValue;
            }
        arrDts.push_back(nDts);
    }

    if (edit.bPresent) {
        // The demuxer keeps the frames the edit shows, starting from the key
        // frame at or before its start, and stops at the first key frame
        // that reaches its end: plain only when the edit starts at the first
        // sample, a key frame, and no frame lies outside it before the last.
        const std::int64_t nEnd = edit.nMediaTime + edit.nDuration;
        if (!arrKey[0]) {
            strWhyNot = "the first sample is not a key frame";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < arrPts.size(); ++i) {
            if (arrPts[i] < edit.nMediaTime || arrPts[i] >= nEnd) {
                strWhyNot = "frames outside the edit";
                return std::nullopt;
            }
            if (i > 0 && arrKey[i] && arrDts[i] <= edit.nMediaTime) {
                strWhyNot = "the edit starts after a later key frame";
                return std::nullopt;
            }
            if (i + 1 < arrPts.size() && arrKey[i] && arrPts[i] + (arrDts[i + 1] - arrDts[i]) >= nEnd) {
                strWhyNot = "a key frame reaches the end of the edit before the last sample";
                return std::nullopt;
            }
        }
        // Its times are moved so the first frame shown is at 0.
        const std::int64_t nFirst = *std::min_element(arrPts.begin(), arrPts.end());
        if (nFirst > 0)
            for (std::int64_t& nPts : arrPts)
                nPts -= nFirst;
    }

    std::vector<std::int64_t> arrKeyPts;
    for (std::size_t i = 0; i < arrPts.size(); ++i)
        if (arrKey[i])
            arrKeyPts.push_back(arrPts[i]);
    return CFrameIndex(std::move(arrPts), arrKeyPts, 1, static_cast<int>(track.nTimeScale));
}
