#include "library/CContainerTimes.h"

#include "common/CFileDescriptor.h"
#include "library/CClockTime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The first child of type `type` between `begin` and `end`, among the first
// kMaxBoxesWalked. Each step moves on by at least one box header, and a
// file packed with empty boxes is given up on after that many reads.
bool FindChild(int fd, long long begin, long long end, const char* type, Box& found, bool& givenUp)
{
    int walked = 0;
    for (long long offset = begin; offset < end;) {
        if (++walked > CContainerTimes::kMaxBoxesWalked) {
            givenUp = true;
            return false;
        }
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

// MPEG transport streams: no header states a length, but every picture's
// presentation time stands in its packet's header. The length is the span
// from the first picture to the end of the last one (the last time plus one
// picture's duration), read from the stream's two ends only.
constexpr long long kTsPacket = 188;
constexpr long long kTsWindow = 512 * 1024 / kTsPacket * kTsPacket;
constexpr long long kTsClock = 90000;    // presentation times count 1/90000 s
constexpr long long kTsWrap = 1LL << 33; // and wrap at 33 bits
constexpr unsigned char kTsSync = 0x47;

// The presentation times of the pictures that begin in the packets of
// [begin, begin + length), of the video stream `pid` (-1: the first met,
// which is then kept in `pid`), in stream order.
std::vector<long long> PictureTimes(int fd, long long begin, long long length, int& pid)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    std::vector<long long> times;
    if (!ReadAt(fd, begin, bytes.data(), bytes.size()))
        return times;
    for (std::size_t at = 0; at + kTsPacket <= bytes.size(); at += kTsPacket) {
        const unsigned char* packet = bytes.data() + at;
        const bool unitStart = (packet[1] & 0x40) != 0;
        const int packetPid = ((packet[1] & 0x1F) << 8) | packet[2];
        const int adaptation = (packet[3] >> 4) & 3;
        if (packet[0] != kTsSync || !unitStart || (pid >= 0 && packetPid != pid) || (adaptation & 1) == 0)
            continue;
        const std::size_t payload = adaptation == 3 ? 5u + packet[4] : 4u;
        if (payload + 14 > kTsPacket)
            continue;
        const unsigned char* pes = packet + payload;
        // A video elementary stream (ids 0xE0 to 0xEF) with a presentation time.
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[3] & 0xF0) != 0xE0 || (pes[7] & 0x80) == 0)
            continue;
        const long long time = (static_cast<long long>((pes[9] >> 1) & 7) << 30) |
                               (static_cast<long long>(pes[10]) << 22) |
                               (static_cast<long long>(pes[11] >> 1) << 15) |
                               (static_cast<long long>(pes[12]) << 7) | (pes[13] >> 1);
        pid = packetPid;
        times.push_back(time);
    }
    return times;
}

// The shortest step between two pictures' times, or 0 when there are fewer
// than two different ones.
long long PictureDuration(std::vector<long long> times)
{
    std::sort(times.begin(), times.end());
    long long shortest = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const long long step = times[i] - times[i - 1];
        if (step > 0 && (shortest == 0 || step < shortest))
            shortest = step;
    }
    return shortest;
}

void ReadTransportStream(int fd, long long size, CContainerTimes& times)
{
    const long long packets = size / kTsPacket;
    const long long headLength = std::min(packets * kTsPacket, kTsWindow);
    int pid = -1;
    const std::vector<long long> head = PictureTimes(fd, 0, headLength, pid);
    if (head.empty())
        return;
    const long long tailBegin = std::max(0LL, packets - kTsWindow / kTsPacket) * kTsPacket;
    const std::vector<long long> tail =
        tailBegin == 0 ? head : PictureTimes(fd, tailBegin, packets * kTsPacket - tailBegin, pid);
    if (tail.empty())
        return;
    long long step = PictureDuration(tail);
    if (step == 0)
        step = PictureDuration(head);
    if (step == 0)
        return; // one picture: how long it stands is not stated
    const long long first = *std::min_element(head.begin(), head.end());
    long long last = *std::max_element(tail.begin(), tail.end());
    if (last < first)
        last += kTsWrap;
    const long long ticks = last - first + step;
    times.m_nDurationUs = (ticks * 1000000 + kTsClock / 2) / kTsClock;
}

bool IsTransportStream(int fd, long long size)
{
    unsigned char sync[3] = {};
    const int count = size >= 3 * kTsPacket ? 3 : 2;
    if (size < count * kTsPacket)
        return false;
    for (int i = 0; i < count; ++i)
        if (!ReadAt(fd, i * kTsPacket, &sync[i], 1) || sync[i] != kTsSync)
            return false;
    return true;
}

} // namespace

CContainerTimes CContainerTimes::Read(const std::string& path)
{
    const CFileDescriptor file = CFileDescriptor::OpenForReading(path);
    struct stat st {};
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return Read(file.get(), static_cast<long long>(st.st_size));
}

CContainerTimes CContainerTimes::Read(int fd, long long size)
{
    CContainerTimes times;
    times.m_nFileBytes = size;
    if (IsTransportStream(fd, size)) {
        ReadTransportStream(fd, size, times);
        return times;
    }
    Box first;
    // An ISO base media file begins with a box whose type is four letters.
    if (!ReadBox(fd, 0, size, first))
        return times;
    for (const char c : first.type)
        if (c < ' ' || c > '~')
            return times;
    Box moov;
    Box mvhd;
    if (FindChild(fd, 0, size, "moov", moov, times.m_bGivenUp) &&
        FindChild(fd, moov.contentOffset, moov.end, "mvhd", mvhd, times.m_bGivenUp))
        ReadMovieHeader(fd, mvhd, times);
    return times;
}

bool CContainerTimes::IsLengthHeld() const
{
    return !m_nDurationUs || !m_nFileBytes || *m_nDurationUs / 1000000 <= *m_nFileBytes;
}
