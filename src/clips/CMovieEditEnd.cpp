/*
 * Sets the end time of a movie file in place. The top-level boxes are walked by their size headers
 * to find the movie box, which is read whole into memory, patched and written back at the same
 * offset with the same length. Children lists the boxes nested in a byte range, so each level is
 * parsed from the one above it. The new duration goes into the movie header, every track header
 * and the last entry of every track's edit list.
 */
#include "clips/CMovieEditEnd.h"

#include "common/FileSystemText.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Packs four characters big-endian, the way a box type is stored, so Tag("moov") equals the type
// word read from a header.
constexpr std::uint32_t Tag(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

std::uint64_t ReadBig(const std::vector<unsigned char>& data, std::size_t nAt, int nBytes)
{
    std::uint64_t n = 0;
    for (int i = 0; i < nBytes; ++i)
        n = n << 8 | data[nAt + static_cast<std::size_t>(i)];
    return n;
}

// Writes the low nBytes of nValue big-endian, last byte first; higher bits that do not fit are
// dropped.
void WriteBig(std::vector<unsigned char>& data, std::size_t nAt, int nBytes, std::uint64_t nValue)
{
    for (int i = nBytes - 1; i >= 0; --i, nValue >>= 8)
        data[nAt + static_cast<std::size_t>(i)] = static_cast<unsigned char>(nValue & 0xff);
}

struct Box {
    std::uint32_t nType = 0;
    std::size_t nBody = 0; // where the content starts
    std::size_t nEnd = 0;
};

// The boxes directly inside [nFrom, nTo) of data; false when one overruns.
bool Children(const std::vector<unsigned char>& data, std::size_t nFrom, std::size_t nTo,
              std::vector<Box>& arrBoxes)
{
    while (nFrom + 8 <= nTo) {
        std::uint64_t nSize = ReadBig(data, nFrom, 4);
        std::size_t nHeader = 8;
        // A size of 1 means the real size follows the type as a 64-bit field, making the header 16
        // bytes; a size of 0 means the box runs to the end of the range.
        if (nSize == 1) {
            if (nFrom + 16 > nTo)
                return false;
            nSize = ReadBig(data, nFrom + 8, 8);
            nHeader = 16;
        } else if (nSize == 0) {
            nSize = nTo - nFrom;
        }
        // A box shorter than its own header or longer than what remains makes the whole level
        // malformed; fewer than 8 trailing bytes are ignored.
        if (nSize < nHeader || nSize > nTo - nFrom)
            return false;
        arrBoxes.push_back({static_cast<std::uint32_t>(ReadBig(data, nFrom + 4, 4)), nFrom + nHeader,
                            nFrom + static_cast<std::size_t>(nSize)});
        nFrom += static_cast<std::size_t>(nSize);
    }
    return true;
}

const Box* Find(const std::vector<Box>& arrBoxes, std::uint32_t nType)
{
    for (const Box& box : arrBoxes)
        if (box.nType == nType)
            return &box;
    return nullptr;
}

// Reads exactly nSize bytes at nAt, repeating short reads and reads cut off by a signal; end of
// file or any other error gives false.
bool ReadAt(int nFile, std::int64_t nAt, void* pData, std::size_t nSize)
{
    auto* pBytes = static_cast<unsigned char*>(pData);
    while (nSize > 0) {
        const ssize_t n = ::pread(nFile, pBytes, nSize, static_cast<off_t>(nAt));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pBytes += n;
        nAt += n;
        nSize -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool CMovieEditEnd::Apply(int nFile, std::int64_t nDurationUs, std::string& strError)
{
    // The movie box, found among the top-level boxes.
    std::int64_t nAt = 0;
    std::int64_t nMoovAt = -1;
    std::uint64_t nMoovSize = 0;
    // End of file, a failed read or a size below 8 (a size of 0 among them) ends the search
    // without a movie box.
    for (;;) {
        unsigned char header[16];
        if (!ReadAt(nFile, nAt, header, 8))
            break;
        std::vector<unsigned char> data(header, header + 8);
        std::uint64_t nSize = ReadBig(data, 0, 4);
        if (nSize == 1) {
            if (!ReadAt(nFile, nAt + 8, header + 8, 8))
                break;
            data.assign(header, header + 16);
            nSize = ReadBig(data, 8, 8);
        }
        if (nSize < 8)
            break;
        if (ReadBig(data, 4, 4) == Tag("moov")) {
            nMoovAt = nAt;
            nMoovSize = nSize;
            break;
        }
        nAt += static_cast<std::int64_t>(nSize);
    }
    // The clip's own movie header: small, bounded by the clip's frames.
    if (nMoovAt < 0 || nMoovSize > (256u << 20)) {
        strError = "the movie header could not be found";
        return false;
    }
    std::vector<unsigned char> moov(static_cast<std::size_t>(nMoovSize));
    if (!ReadAt(nFile, nMoovAt, moov.data(), moov.size())) {
        strError = "the movie header could not be read: " + ErrorText(errno);
        return false;
    }
    std::vector<Box> arrTop;
    // The movie box's own header is skipped, 16 bytes when it uses the 64-bit size.
    if (!Children(moov, moov.size() > 8 && ReadBig(moov, 0, 4) == 1 ? 16 : 8, moov.size(), arrTop)) {
        strError = "the movie header is malformed";
        return false;
    }
    const Box* pMvhd = Find(arrTop, Tag("mvhd"));
    if (pMvhd == nullptr || pMvhd->nEnd - pMvhd->nBody < 32) {
        strError = "the movie header has no time scale";
        return false;
    }
    // Version 1 widens the times to 64 bits: counted from the content's start, the time scale sits
    // at 20 and the duration at 24 (8 bytes), against 12 and 16 (4 bytes) in version 0.
    const bool bLongMovie = moov[pMvhd->nBody] == 1;
    const std::uint64_t nScale = ReadBig(moov, pMvhd->nBody + (bLongMovie ? 20 : 12), 4);
    if (nScale == 0) {
        strError = "the movie header has no time scale";
        return false;
    }
    // Rounded down, so the frame after the last never starts inside the
    // edit; frames lie at least a millisecond apart and the muxer counts the
    // movie in milliseconds, so the last frame still starts inside it.
    const std::uint64_t nDuration = static_cast<std::uint64_t>(nDurationUs) * nScale / 1'000'000;
    WriteBig(moov, pMvhd->nBody + (bLongMovie ? 24 : 16), bLongMovie ? 8 : 4, nDuration);

    for (const Box& trak : arrTop) {
        if (trak.nType != Tag("trak"))
            continue;
        std::vector<Box> arrTrack;
        if (!Children(moov, trak.nBody, trak.nEnd, arrTrack)) {
            strError = "a track header is malformed";
            return false;
        }
        const Box* pTkhd = Find(arrTrack, Tag("tkhd"));
        const Box* pEdts = Find(arrTrack, Tag("edts"));
        std::vector<Box> arrEdits;
        const Box* pElst = nullptr;
        if (pEdts != nullptr && Children(moov, pEdts->nBody, pEdts->nEnd, arrEdits))
            pElst = Find(arrEdits, Tag("elst"));
        if (pTkhd == nullptr || pElst == nullptr || pElst->nEnd - pElst->nBody < 8) {
            strError = "a track has no edit list";
            return false;
        }
        // The track header's duration, in the movie's time scale, sits at 28 (8 bytes) in version
        // 1 and at 20 (4 bytes) in version 0.
        const bool bLongTrack = moov[pTkhd->nBody] == 1;
        WriteBig(moov, pTkhd->nBody + (bLongTrack ? 28 : 20), bLongTrack ? 8 : 4, nDuration);
        const bool bLongEdit = moov[pElst->nBody] == 1;
        // Each entry holds a duration, a media time and a rate (20 bytes in version 1, 12 in
        // version 0), after 8 bytes of version, flags and count.
        const std::size_t nEntrySize = bLongEdit ? 20 : 12;
        const std::uint64_t nEntries = ReadBig(moov, pElst->nBody + 4, 4);
        // At least one entry is needed, and all of them must fit in the box.
        if (nEntries == 0 || nEntries > (pElst->nEnd - pElst->nBody - 8) / nEntrySize) {
            strError = "an edit list is malformed";
            return false;
        }
        // Empty edits (a track that starts later) keep their time; the last
        // edit, the one that shows the media, ends with the movie.
        std::uint64_t nBefore = 0;
        // Entries of 500 (empty) and 9000 with nDuration 3000 give nBefore 500 and a last edit of
        // 2500; edits that already reach nDuration leave the last at 0.
        for (std::uint64_t i = 0; i + 1 < nEntries; ++i)
            nBefore +=
                ReadBig(moov, pElst->nBody + 8 + static_cast<std::size_t>(i) * nEntrySize, bLongEdit ? 8 : 4);
        const std::size_t nLast = pElst->nBody + 8 + static_cast<std::size_t>(nEntries - 1) * nEntrySize;
        WriteBig(moov, nLast, bLongEdit ? 8 : 4, nDuration > nBefore ? nDuration - nBefore : 0);
    }

    // The patched box goes back over itself, repeating short writes and writes cut off by a
    // signal.
    std::size_t nDone = 0;
    while (nDone < moov.size()) {
        const ssize_t n = ::pwrite(nFile, moov.data() + nDone, moov.size() - nDone,
                                   static_cast<off_t>(nMoovAt + static_cast<std::int64_t>(nDone)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            strError = "the movie header could not be written: " + ErrorText(errno);
            return false;
        }
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}
