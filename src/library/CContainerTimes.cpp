#include "library/CContainerTimes.h"

#include "library/CClockTime.h"
#include "library/CMetadataFileHandle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Reads exactly `size` bytes at `offset`; false when the file ends first.
bool ReadAt(int fd, long long offset, unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::uint64_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// One box of an ISO base media file: its type and where its content lies.
struct Box {
    char type[4] = {};
    long long contentOffset = 0;
    long long end = 0;
};

bool HasType(const Box& box, const char* type)
{
    return std::memcmp(box.type, type, 4) == 0;
}

// The box header at `offset`, within a parent that ends at `limit`. False for
// a header that does not fit, or a size that leaves the parent.
bool ReadBox(int fd, long long offset, long long limit, Box& box)
{
    unsigned char header[16];
    if (limit - offset < 8 || !ReadAt(fd, offset, header, 8))
        return false;
    std::memcpy(box.type, header + 4, 4);
    const std::uint64_t size32 = BigEndian(header, 4);
    long long headerSize = 8;
    long long size = static_cast<long long>(size32);
    if (size32 == 1) { // a 64-bit size follows the type
        if (limit - offset < 16 || !ReadAt(fd, offset + 8, header + 8, 8))
            return false;
        const std::uint64_t size64 = BigEndian(header + 8, 8);
        if (size64 > static_cast<std::uint64_t>(limit - offset))
            return false;
        size = static_cast<long long>(size64);
        headerSize = 16;
    } else if (size32 == 0) { // the box runs to the end of its parent
        size = limit - offset;
    }
    if (size < headerSize || size > limit - offset)
        return false;
    box.contentOffset = offset + headerSize;
    box.end = offset + size;
    return true;
}

// The first child of type `type` between `begin` and `end`. Each step moves
// on by at least one box header, so a hostile file ends the walk too.
bool FindChild(int fd, long long begin, long long end, const char* type, Box& found)
{
    for (long long offset = begin; offset < end;) {
        Box box;
        if (!ReadBox(fd, offset, end, box))
            return false;
        if (HasType(box, type)) {
            found = box;
            return true;
        }
        offset = box.end;
    }
    return false;
}

// The movie header: creation time (seconds from 1904, UTC), time scale and
// duration, in its 32-bit (version 0) or 64-bit (version 1) form.
void ReadMovieHeader(int fd, const Box& mvhd, CContainerTimes& times)
{
    unsigned char content[32];
    if (mvhd.end - mvhd.contentOffset < 4 || !ReadAt(fd, mvhd.contentOffset, content, 4))
        return;
    const bool wide = content[0] == 1;
    const std::size_t length = wide ? 32 : 20;
    if (content[0] > 1 || mvhd.end - mvhd.contentOffset < static_cast<long long>(length) ||
        !ReadAt(fd, mvhd.contentOffset, content, length))
        return;
    const int field = wide ? 8 : 4;
    const std::uint64_t creation = BigEndian(content + 4, field);
    const std::uint64_t timeScale = BigEndian(content + 4 + 2 * field, 4);
    const std::uint64_t duration = BigEndian(content + 8 + 2 * field, field);
    const std::uint64_t unknownDuration = wide ? ~std::uint64_t{0} : 0xFFFFFFFFu;

    // A creation time of 0 is what a recorder writes when it has none.
    if (creation != 0)
        times.m_nCreationUs = CClockTime::FromSeconds1904(creation);
    if (timeScale != 0 && duration != unknownDuration) {
        // Whole seconds and the rest apart, so no product overflows; the
        // microseconds are rounded to the nearest.
        const std::uint64_t seconds = duration / timeScale;
        const std::uint64_t rest = duration % timeScale;
        constexpr std::uint64_t kMaxSeconds = 9000000000000ULL;
        if (seconds < kMaxSeconds)
            times.m_nDurationUs =
                static_cast<long long>(seconds * 1000000 + (rest * 1000000 + timeScale / 2) / timeScale);
    }
}

} // namespace

CContainerTimes CContainerTimes::Read(const std::string& path)
{
    const CMetadataFileHandle file(path);
    struct stat st {};
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return Read(file.get(), static_cast<long long>(st.st_size));
}

CContainerTimes CContainerTimes::Read(int fd, long long size)
{
    CContainerTimes times;
    Box first;
    // An ISO base media file begins with a box whose type is four letters.
    if (!ReadBox(fd, 0, size, first))
        return times;
    for (const char c : first.type)
        if (c < ' ' || c > '~')
            return times;
    Box moov;
    Box mvhd;
    if (FindChild(fd, 0, size, "moov", moov) && FindChild(fd, moov.contentOffset, moov.end, "mvhd", mvhd))
        ReadMovieHeader(fd, mvhd, times);
    return times;
}
