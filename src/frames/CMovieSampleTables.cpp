#include "frames/CMovieSampleTables.h"

#include "common/CFileDescriptor.h"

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

// The movie header is read whole, within the frame index's budget: the
// tables of the most frames an index holds take less (about 12 bytes a
// frame).
constexpr std::uint64_t kMaxMovieHeader = 64u << 20;
// The top-level boxes walked to find it: a recording has a handful.
constexpr int kMaxTopLevelBoxes = 4096;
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

// What the movie header gives: the movie's time scale (for the edit list),
// every track and which is the first video track; the reason when it is not
// plain.
struct Movie {
    std::uint32_t nTimeScale = 0;
    std::vector<Track> arrTracks;
    int nVideo = -1;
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
        if (nType == Tag("trak")) {
            Track track;
            if (!ReadTrack(box, track))
                return false;
            if (track.bVideo && movie.nVideo < 0)
                movie.nVideo = static_cast<int>(movie.arrTracks.size());
            movie.arrTracks.push_back(track);
        }
        return true;
    });
    if (!bRead && movie.strWhyNot.empty())
        movie.strWhyNot = "a box of the movie header does not fit";
    return movie;
}

// Reads the movie header's bytes; an empty result with the reason when the
// file is not a plain movie file, or has no header the budget allows.
// bFragmented: fragments follow the header (read, so its tables can still
// be checked against the file).
std::vector<std::uint8_t> ReadMovieHeader(int nFile, std::uint64_t nFileSize, std::string& strWhyNot,
                                          CMovieSampleTables::Verdict& verdict, bool& bFragmented,
                                          std::uint64_t& nMovieAt)
{
    std::vector<std::uint8_t> arrMovie;
    std::uint64_t nAt = 0;
    bool bFirst = true;
    for (int nBoxes = 0; nAt < nFileSize; ++nBoxes) {
        if (nBoxes == kMaxTopLevelBoxes) {
            strWhyNot = "too many boxes";
            return {};
        }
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
            bFragmented = true;
            if (arrMovie.empty())
                return {};
            break;
        }
        if (nType == Tag("moov")) {
            if (!arrMovie.empty() || nBoxSize == nHeader) {
                strWhyNot = "an unusual movie header";
                return {};
            }
            if (nBoxSize - nHeader > kMaxMovieHeader) {
                // Its tables would hold more frames than an index may.
                strWhyNot = "a movie header of " + std::to_string((nBoxSize - nHeader) >> 20) +
                            " MiB, more than the frame index holds";
                verdict = CMovieSampleTables::Verdict::TooLarge;
                return {};
            }
            arrMovie.resize(static_cast<std::size_t>(nBoxSize - nHeader));
            nMovieAt = nAt + nHeader;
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

// A time-to-sample or composition-offset table's value, as the demuxer
// reads it: composition offsets are signed.
std::int64_t RunValue(std::uint32_t nValue, bool bSigned)
{
    return bSigned ? static_cast<std::int64_t>(static_cast<std::int32_t>(nValue))
                   : static_cast<std::int64_t>(nValue);
}

// Whether a time-to-sample or composition-offset table's counts add up to
// nSamples and each value (of a run of samples) passes valueFits; nothing
// is kept.
bool CheckRuns(Span box, bool bSigned, std::uint64_t nSamples,
               const std::function<bool(std::int64_t)>& valueFits)
{
    CFields fields = box.Fields();
    fields.Skip(4);
    const std::uint32_t nEntries = fields.Count(8);
    std::uint64_t nTotal = 0;
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        const std::uint32_t nCount = fields.U32();
        const std::uint32_t nValue = fields.U32();
        if (nCount == 0)
            continue;
        if (!valueFits(RunValue(nValue, bSigned)))
            return false;
        nTotal += nCount;
    }
    return !fields.Failed() && nTotal == nSamples;
}

// The runs of such a table read again from the file, a block at a time, so
// the frames' times are made after the movie header's memory is let go.
class CFileRuns {
  public:
    // nAt: where the table's first entry lies in the file.
    CFileRuns(int nFile, std::uint64_t nAt, std::uint32_t nEntries, bool bSigned)
        : m_nFile(nFile), m_nAt(nAt), m_nLeft(nEntries), m_bSigned(bSigned)
    {
    }

    // The next run of samples (runs of none skipped); false at the table's
    // end or when the file cannot be read.
    bool Next(std::uint32_t& nCount, std::int64_t& nValue)
    {
        do {
            if (m_nInBlock == m_nBlockEntries && !ReadBlock())
                return false;
            const std::uint8_t* p = m_arrBlock.data() + static_cast<std::size_t>(m_nInBlock) * 8;
            CFields fields(p, 8);
            nCount = fields.U32();
            nValue = RunValue(fields.U32(), m_bSigned);
            ++m_nInBlock;
        } while (nCount == 0);
        return true;
    }

  private:
    bool ReadBlock()
    {
        if (m_nLeft == 0)
            return false;
        m_nBlockEntries = std::min<std::uint32_t>(m_nLeft, kBlockEntries);
        m_arrBlock.resize(static_cast<std::size_t>(m_nBlockEntries) * 8);
        std::size_t nDone = 0;
        while (nDone < m_arrBlock.size()) {
            const ssize_t nPart = ::pread(m_nFile, m_arrBlock.data() + nDone, m_arrBlock.size() - nDone,
                                          static_cast<off_t>(m_nAt + nDone));
            if (nPart <= 0)
                return false;
            nDone += static_cast<std::size_t>(nPart);
        }
        m_nAt += nDone;
        m_nLeft -= m_nBlockEntries;
        m_nInBlock = 0;
        return true;
    }

    static constexpr std::uint32_t kBlockEntries = 8192;
    int m_nFile;
    std::uint64_t m_nAt;
    std::uint32_t m_nLeft;
    bool m_bSigned;
    std::vector<std::uint8_t> m_arrBlock;
    std::uint32_t m_nBlockEntries = 0;
    std::uint32_t m_nInBlock = 0;
};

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

// a * b, or the largest number when that does not fit.
std::uint64_t SaturatedProduct(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
               ? std::numeric_limits<std::uint64_t>::max()
               : a * b;
}

std::uint64_t SaturatedSum(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// The sum of the counts of a table of (count, value) runs, however many its
// entries say it has; only the entries the box holds are read.
std::uint64_t SumOfRunCounts(Span box)
{
    CFields fields = box.Fields();
    fields.Skip(4);
    const std::uint64_t nEntries = std::min<std::uint64_t>(fields.U32(), fields.Left() / 8);
    std::uint64_t nSum = 0;
    for (std::uint64_t i = 0; i < nEntries; ++i) {
        nSum += fields.U32();
        fields.Skip(4);
    }
    return nSum;
}

// The most samples or chunks any of a track's tables claims: what a
// demuxer makes an entry for each of. Counts stated in a field, not backed
// by entries of their own (a sample count with one size for all, the
// samples per chunk), are what a lying header inflates.
std::uint64_t ClaimedSamples(const Track& track)
{
    std::uint64_t nMost = 0;
    if (track.stsz.IsSet()) {
        CFields sizes = track.stsz.Fields();
        sizes.Skip(8);
        nMost = std::max<std::uint64_t>(nMost, sizes.U32());
    }
    for (const Span& runs : {track.stts, track.ctts})
        if (runs.IsSet())
            nMost = std::max(nMost, SumOfRunCounts(runs));
    std::uint64_t nChunks = 0;
    if (track.stco.IsSet()) {
        CFields chunks = track.stco.Fields();
        chunks.Skip(4);
        nChunks = chunks.U32();
        nMost = std::max(nMost, nChunks);
    }
    if (track.stsc.IsSet()) {
        // Each run's samples per chunk over the chunks up to the next run's
        // first (the last run over every chunk left).
        CFields runs = track.stsc.Fields();
        runs.Skip(4);
        const std::uint64_t nEntries = std::min<std::uint64_t>(runs.U32(), runs.Left() / 12);
        std::uint64_t nSamples = 0;
        std::uint64_t nFirst = 0;
        std::uint64_t nPerChunk = 0;
        for (std::uint64_t i = 0; i <= nEntries; ++i) {
            const std::uint64_t nNextFirst = i < nEntries ? runs.U32() : nChunks + 1;
            if (i > 0 && nNextFirst > nFirst)
                nSamples = SaturatedSum(nSamples, SaturatedProduct(nNextFirst - nFirst, nPerChunk));
            if (i < nEntries) {
                nFirst = nNextFirst;
                nPerChunk = runs.U32();
                runs.Skip(4);
            }
        }
        nMost = std::max(nMost, nSamples);
    }
    return nMost;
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

// The index from the header, or the reason and the verdict.
std::optional<CFrameIndex> ReadIndex(const std::string& strPath, std::string& strWhyNot,
                                     CMovieSampleTables::Verdict& verdict, const std::atomic<bool>* pStop)
{
    using Verdict = CMovieSampleTables::Verdict;
    // Not blocking on a FIFO named like a video; only a regular file is read.
    // Open until the frames are made: their tables are read from it again.
    const CFileDescriptor file = CFileDescriptor::OpenForReading(strPath);
    if (!file.IsOpen()) {
        strWhyNot = "the file cannot be opened";
        return std::nullopt;
    }
    const int nFile = file.get();
    struct stat status {};
    std::vector<std::uint8_t> arrMovie;
    std::uint64_t nFileSize = 0;
    bool bFragmented = false;
    std::uint64_t nMovieAt = 0;
    if (::fstat(nFile, &status) != 0 || !S_ISREG(status.st_mode)) {
        strWhyNot = "not a regular file";
    } else {
        nFileSize = static_cast<std::uint64_t>(status.st_size);
        arrMovie = ReadMovieHeader(nFile, nFileSize, strWhyNot, verdict, bFragmented, nMovieAt);
    }
    if (arrMovie.empty())
        return std::nullopt;

    const Movie movie = ReadMovie({arrMovie.data(), arrMovie.size()});
    // Before anything is made for them, and whatever else the header is: a
    // sample takes at least a byte of the file, and so does a chunk.
    for (const Track& each : movie.arrTracks) {
        const std::uint64_t nClaimed = ClaimedSamples(each);
        if (nClaimed > nFileSize) {
            strWhyNot = "its header claims " + std::to_string(nClaimed) + " frames, more than the " +
                        std::to_string(nFileSize) + " bytes of the file can hold";
            verdict = Verdict::Refused;
            return std::nullopt;
        }
    }
    if (movie.nVideo >= 0) {
        const std::uint64_t nClaimed =
            ClaimedSamples(movie.arrTracks[static_cast<std::size_t>(movie.nVideo)]);
        if (nClaimed > static_cast<std::uint64_t>(CFrameIndex::kMaxFrames)) {
            strWhyNot = std::to_string(nClaimed) + " frames, more than a frame index holds (" +
                        std::to_string(CFrameIndex::kMaxFrames) + ")";
            verdict = Verdict::TooLarge;
            return std::nullopt;
        }
    }
    if (bFragmented)
        return std::nullopt;
    if (!movie.strWhyNot.empty()) {
        strWhyNot = movie.strWhyNot;
        return std::nullopt;
    }
    if (movie.nVideo < 0) {
        strWhyNot = "no video track with complete sample tables";
        return std::nullopt;
    }
    const Track& track = movie.arrTracks[static_cast<std::size_t>(movie.nVideo)];
    if (track.nTimeScale == 0 ||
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
    if (sizes.Failed() || nSamples == 0 || SamplesInChunks(track) != nSamples) {
        strWhyNot = "the sample tables do not add up";
        return std::nullopt;
    }
    // The durations and composition offsets are checked here and read
    // again from the file as the frames are made.
    const auto durationFits = [](std::int64_t nValue) {
        return nValue > 0 && nValue <= std::numeric_limits<std::int32_t>::max();
    };
    const auto offsetFits = [](std::int64_t nValue) { return nValue >= 0 && nValue < kMaxCompositionOffset; };
    if (!CheckRuns(track.stts, false, nSamples, [](std::int64_t) { return true; }) ||
        (track.ctts.IsSet() && !CheckRuns(track.ctts, true, nSamples, [](std::int64_t) { return true; }))) {
        strWhyNot = "the sample tables do not add up";
        return std::nullopt;
    }
    if (!CheckRuns(track.stts, false, nSamples, durationFits)) {
        strWhyNot = "samples without a duration";
        return std::nullopt;
    }
    if (track.ctts.IsSet() && !CheckRuns(track.ctts, true, nSamples, offsetFits)) {
        strWhyNot = "negative or broken composition offsets";
        return std::nullopt;
    }
    // Where their entries lie in the file, and how many.
    const auto tableAt = [&](Span box) {
        return nMovieAt + static_cast<std::uint64_t>(box.pData - arrMovie.data()) + 8;
    };
    const auto entries = [](Span box) {
        CFields fields = box.Fields();
        fields.Skip(4);
        return fields.U32();
    };
    CFileRuns deltas(nFile, tableAt(track.stts), entries(track.stts), false);
    std::optional<CFileRuns> offsets;
    if (track.ctts.IsSet())
        offsets.emplace(nFile, tableAt(track.ctts), entries(track.ctts), true);
    // Key frames: sample numbers from 1, ascending; without the table every
    // sample is one.
    std::vector<std::uint32_t> arrSync;
    if (track.stss.IsSet()) {
        CFields fields = track.stss.Fields();
        fields.Skip(4);
        const std::uint32_t nEntries = fields.Count(4);
        if (nEntries > nSamples) {
            strWhyNot = "more key frames than samples";
            return std::nullopt;
        }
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
    // What the frames are made from is copied out of the header: it goes
    // before they are made.
    const auto nTimeScale = static_cast<int>(track.nTimeScale);
    std::vector<std::uint8_t>().swap(arrMovie);

    // Every sample's decoding time (from 0) plus its composition offset, and
    // those of the key frames. With an edit, the demuxer keeps the frames it
    // shows, starting from the key frame at or before its start, and stops
    // at the first key frame that reaches its end: plain only when the edit
    // starts at the first sample, a key frame, and no frame lies outside it
    // before the last.
    std::vector<std::int64_t> arrPts;
    arrPts.reserve(static_cast<std::size_t>(nSamples));
    std::vector<std::int64_t> arrKeyPts;
    arrKeyPts.reserve(arrSync.empty() ? static_cast<std::size_t>(nSamples) : arrSync.size());
    const std::int64_t nEnd = edit.nMediaTime + edit.nDuration;
    std::int64_t nDts = 0;
    std::size_t nSync = 0;
    std::uint32_t nOffsetLeft = 0;
    std::int64_t nOffsetValue = 0;
    std::uint32_t nDeltaCount = 0;
    std::int64_t nDelta = 0;
    // The tables were checked in the header; read again, they must say the
    // same (the file is not to change under the reader).
    const auto changed = [&] {
        strWhyNot = "the sample tables changed while read";
        return std::nullopt;
    };
    while (arrPts.size() < nSamples) {
        if (!deltas.Next(nDeltaCount, nDelta) || !durationFits(nDelta))
            return changed();
        for (std::uint32_t i = 0; i < nDeltaCount; ++i) {
            std::int64_t nOffset = 0;
            if (offsets) {
                if (nOffsetLeft == 0 &&
                    (!offsets->Next(nOffsetLeft, nOffsetValue) || !offsetFits(nOffsetValue)))
                    return changed();
                nOffset = nOffsetValue;
                --nOffsetLeft;
            }
            const std::uint64_t nSample = arrPts.size() + 1;
            if (nSample > nSamples)
                return changed();
            if (pStop != nullptr && nSample % 65536 == 0 && pStop->load()) {
                strWhyNot = "stopped";
                return std::nullopt;
            }
            const bool bKey = arrSync.empty() || (nSync < arrSync.size() && arrSync[nSync] == nSample);
            if (bKey && !arrSync.empty())
                ++nSync;
            const std::int64_t nPts = nDts + nOffset;
            if (edit.bPresent) {
                if (nSample == 1 && !bKey) {
                    strWhyNot = "the first sample is not a key frame";
                    return std::nullopt;
                }
                if (nPts < edit.nMediaTime || nPts >= nEnd) {
                    strWhyNot = "frames outside the edit";
                    return std::nullopt;
                }
                if (nSample > 1 && bKey && nDts <= edit.nMediaTime) {
                    strWhyNot = "the edit starts after a later key frame";
                    return std::nullopt;
                }
                if (nSample < nSamples && bKey && nPts + nDelta >= nEnd) {
                    strWhyNot = "a key frame reaches the end of the edit before the last sample";
                    return std::nullopt;
                }
            }
            arrPts.push_back(nPts);
            if (bKey)
                arrKeyPts.push_back(nPts);
            nDts += nDelta;
        }
    }
    if (nOffsetLeft != 0)
        return changed();

    if (edit.bPresent) {
        // Its times are moved so the first frame shown is at 0.
        const std::int64_t nFirst = *std::min_element(arrPts.begin(), arrPts.end());
        if (nFirst > 0) {
            for (std::int64_t& nPts : arrPts)
                nPts -= nFirst;
            for (std::int64_t& nPts : arrKeyPts)
                nPts -= nFirst;
        }
    }
    return CFrameIndex(std::move(arrPts), arrKeyPts, 1, nTimeScale);
}

} // namespace

std::optional<CFrameIndex> CMovieSampleTables::Read(const std::string& strPath, std::string& strWhyNot,
                                                    Verdict* pVerdict, const std::atomic<bool>* pStop)
{
    Verdict verdict = Verdict::ReadPackets;
    std::optional<CFrameIndex> index = ReadIndex(strPath, strWhyNot, verdict, pStop);
    if (index)
        verdict = Verdict::Index;
    if (pVerdict != nullptr)
        *pVerdict = verdict;
    return index;
}

bool CMovieSampleTables::DemuxerMayOpen(const std::string& strPath, std::string& strWhyNot)
{
    const CFileDescriptor file = CFileDescriptor::OpenForReading(strPath);
    if (!file.IsOpen())
        return true; // the demuxer gives the reason
    const int nFile = file.get();
    struct stat status {};
    if (::fstat(nFile, &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    const auto nFileSize = static_cast<std::uint64_t>(status.st_size);
    std::string strNotPlain;
    Verdict verdict = Verdict::ReadPackets;
    bool bFragmented = false;
    std::uint64_t nMovieAt = 0;
    const std::vector<std::uint8_t> arrMovie =
        ReadMovieHeader(nFile, nFileSize, strNotPlain, verdict, bFragmented, nMovieAt);
    if (verdict == Verdict::TooLarge) {
        strWhyNot = strNotPlain;
        return false;
    }
    if (arrMovie.empty())
        return true;
    const Movie movie = ReadMovie({arrMovie.data(), arrMovie.size()});
    std::uint64_t nAll = 0;
    for (const Track& track : movie.arrTracks) {
        const std::uint64_t nClaimed = ClaimedSamples(track);
        if (nClaimed > nFileSize) {
            strWhyNot = "its header claims " + std::to_string(nClaimed) + " frames, more than the " +
                        std::to_string(nFileSize) + " bytes of the file can hold";
            return false;
        }
        nAll = SaturatedSum(nAll, nClaimed);
    }
    if (nAll > static_cast<std::uint64_t>(CFrameIndex::kMaxFrames)) {
        strWhyNot = "its header claims " + std::to_string(nAll) +
                    " frames in its tracks, more than a frame index holds (" +
                    std::to_string(CFrameIndex::kMaxFrames) + "): it is not read";
        return false;
    }
    return true;
}
