#include "frames/MovieBoxCount.h"

#include "common/CFileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// One read brings this many bytes of box headers: a level of tiny boxes is
// walked a block at a time, not a box at a time.
constexpr std::size_t kBlock = 64 * 1024;

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint64_t BigEndian64(const unsigned char* p)
{
    return (std::uint64_t{BigEndian32(p)} << 32) | BigEndian32(p + 4);
}

// The file's bytes from an offset, read a block at a time.
class CBlockReader {
  public:
    explicit CBlockReader(int nFile) : m_nFile(nFile) {}
    // The 16 bytes at nAt (fewer at the end of the file); false when none.
    bool HeaderAt(std::uint64_t nAt, const unsigned char*& pBytes, std::size_t& nBytes)
    {
        if (nAt < m_nStart || nAt + 16 > m_nStart + m_nHeld) {
            if (!Fill(nAt))
                return false;
        }
        pBytes = m_arrBlock.data() + (nAt - m_nStart);
        nBytes = static_cast<std::size_t>(m_nStart + m_nHeld - nAt);
        return nBytes > 0;
    }

  private:
    bool Fill(std::uint64_t nAt)
    {
        ssize_t nRead = 0;
        do
            nRead = ::pread(m_nFile, m_arrBlock.data(), m_arrBlock.size(), static_cast<off_t>(nAt));
        while (nRead < 0 && errno == EINTR);
        m_nStart = nAt;
        m_nHeld = nRead > 0 ? static_cast<std::size_t>(nRead) : 0;
        return m_nHeld > 0;
    }

    int m_nFile;
    std::vector<unsigned char> m_arrBlock = std::vector<unsigned char>(kBlock);
    std::uint64_t m_nStart = 0;
    std::size_t m_nHeld = 0;
};

bool PrintableType(const unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    return true;
}

struct Level {
    std::uint64_t nBoxes = 0;
    bool bFlooded = false;
    // Where the movie header's boxes lie, when this level holds one.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> movie;
};

// Walks the boxes in [nFrom, nTo) until the end, a box that does not fit,
// or more than the limit of boxes.
Level CountLevel(CBlockReader& reader, std::uint64_t nFrom, std::uint64_t nTo, bool bTop)
{
    Level level;
    std::uint64_t nAt = nFrom;
    while (nAt + 8 <= nTo) {
        const unsigned char* p = nullptr;
        std::size_t nBytes = 0;
        if (!reader.HeaderAt(nAt, p, nBytes) || nBytes < 8 || !PrintableType(p + 4))
            break;
        std::uint64_t nSize = BigEndian32(p);
        std::uint64_t nHeader = 8;
        if (nSize == 1) {
            if (nBytes < 16)
                break;
            nSize = BigEndian64(p + 8);
            nHeader = 16;
        } else if (nSize == 0) {
            nSize = nTo - nAt;
        }
        if (nSize < nHeader || nSize > nTo - nAt)
            break;
        if (bTop && !level.movie && std::memcmp(p + 4, "moov", 4) == 0)
            level.movie.emplace(nAt + nHeader, nAt + nSize);
        if (++level.nBoxes > kMaxBoxesAtOneLevel) {
            level.bFlooded = true;
            break;
        }
        nAt += nSize;
    }
    return level;
}

std::string FloodText(const char* strWhere)
{
    return std::string("holds more than 100,000 boxes ") + strWhere +
           ": made to stall a player, not a recording";
}

} // namespace

bool HasBoxFlood(const std::string& strPath, std::string& strWhy)
{
    const CFileDescriptor file = CFileDescriptor::OpenForReading(strPath);
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const auto nSize = static_cast<std::uint64_t>(status.st_size);
    CBlockReader reader(file.get());
    const Level top = CountLevel(reader, 0, nSize, true);
    if (top.bFlooded) {
        strWhy = FloodText("at its top level");
        return true;
    }
    if (top.movie && CountLevel(reader, top.movie->first, top.movie->second, false).bFlooded) {
        strWhy = FloodText("in its movie header");
        return true;
    }
    return false;
}
