#include "library/CClockTime.h"
#include "library/CContainerTimes.h"

#include "LibraryTestTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

std::string BigEndian(std::uint64_t value, int bytes)
{
    std::string out(static_cast<std::size_t>(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}

std::string Box(const std::string& type, const std::string& content)
{
    return BigEndian(8 + content.size(), 4) + type + content;
}

// A movie header of version 0 (32-bit fields) or 1 (64-bit fields).
std::string Mvhd(int version, std::uint64_t creation, std::uint64_t scale, std::uint64_t duration)
{
    const int field = version == 1 ? 8 : 4;
    return Box("mvhd", BigEndian(static_cast<std::uint64_t>(version) << 24, 4) + BigEndian(creation, field) +
                           BigEndian(creation, field) + BigEndian(scale, 4) + BigEndian(duration, field) +
                           std::string(80, '\0'));
}

const std::string kFtyp = Box("ftyp", "isom" + BigEndian(512, 4) + "isomiso2avc1mp41");
// 2015-06-11 15:45:00 UTC in seconds from 1904.
constexpr std::uint64_t kCreated = 1434037500ULL + 2082844800ULL;

TEST(ContainerTimes, ReadsTheMovieHeaderWhereverTheMovieBoxLies)
{
    TempFolder tree;
    struct Case {
        const char* name;
        std::string content;
        long long durationUs; // -1: none
        const char* created;  // nullptr: none
    };
    const std::string media = Box("mdat", std::string(1000, 'x'));
    const Case cases[] = {
        {"front.mp4", kFtyp + Box("moov", Box("trak", "") + Mvhd(0, kCreated, 1000, 5000)) + media, 5000000,
         "2015-06-11 15:45:00.000"},
        {"back.mp4", kFtyp + media + Box("moov", Mvhd(0, 0, 90000, 450001)), 5000011, nullptr},
        {"wide.mov", kFtyp + Box("moov", Mvhd(1, kCreated, 600, 0x100000000ULL)), 7158278826667LL, "2015"},
        // A 64-bit box size, and a last box that runs to the end of the file.
        {"large.mp4",
         kFtyp + BigEndian(1, 4) + "free" + BigEndian(24, 8) + std::string(8, 'x') + BigEndian(0, 4) +
             "moov" + Mvhd(0, kCreated, 1000, 1234),
         1234000, "2015"},
        {"unknown-length.mp4", kFtyp + Box("moov", Mvhd(0, kCreated, 1000, 0xFFFFFFFFu)), -1, "2015"},
        {"no-scale.mp4", kFtyp + Box("moov", Mvhd(0, 0, 0, 5000)), -1, nullptr},
        {"mvhd-outside.mp4", kFtyp + Mvhd(0, kCreated, 1000, 5000) + Box("moov", ""), -1, nullptr},
        {"version-2.mp4", kFtyp + Box("moov", Mvhd(2, kCreated, 1000, 5000)), -1, nullptr},
        // Cut in the middle of the movie header; a box larger than the file.
        {"cut.mp4", (kFtyp + Box("moov", Mvhd(0, kCreated, 1000, 5000))).substr(0, 60), -1, nullptr},
        {"oversized.mp4", kFtyp + BigEndian(1u << 30, 4) + "moov" + Mvhd(0, kCreated, 1000, 5000), -1,
         nullptr},
        {"zero-size-box.mp4", kFtyp + BigEndian(3, 4) + "free" + Box("moov", Mvhd(0, kCreated, 1000, 5000)),
         -1, nullptr},
        {"stream.ts", std::string(1, '\x47') + std::string(187, '\xFF'), -1, nullptr},
        {"empty.mp4", "", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CContainerTimes times = CContainerTimes::Read(tree.File(c.name, c.content));
        EXPECT_EQ(times.m_nDurationUs.value_or(-1), c.durationUs);
        ASSERT_EQ(times.m_nCreationUs.has_value(), c.created != nullptr);
        if (c.created) {
            EXPECT_EQ(CClockTime::Format(*times.m_nCreationUs).substr(0, std::string(c.created).size()),
                      c.created);
        }
    }
}

// One transport stream packet of `pid`; with a time, it begins a picture
// (or, for stream id 0xC0, a piece of sound) with that presentation time.
std::string TsPacket(int pid, long long pts = -1, int streamId = 0xE0)
{
    std::string packet = {'\x47', static_cast<char>((pts >= 0 ? 0x40 : 0) | (pid >> 8)),
                          static_cast<char>(pid & 0xFF), '\x10'};
    if (pts >= 0) {
        packet +=
            std::string("\0\0\1", 3) + static_cast<char>(streamId) + std::string(2, '\0') + "\x80\x80\x05";
        packet += static_cast<char>(0x21 | ((pts >> 29) & 0x0E));
        packet += static_cast<char>((pts >> 22) & 0xFF);
        packet += static_cast<char>(((pts >> 14) & 0xFE) | 1);
        packet += static_cast<char>((pts >> 7) & 0xFF);
        packet += static_cast<char>(((pts << 1) & 0xFE) | 1);
    }
    packet.resize(188, '\xFF');
    return packet;
}

std::string Pictures(std::initializer_list<long long> times)
{
    std::string stream;
    for (const long long pts : times)
        stream += TsPacket(0x100, pts) + TsPacket(0x100) + TsPacket(0x101, pts, 0xC0);
    return stream;
}

TEST(ContainerTimes, ReadsATransportStreamsLengthFromItsPictureTimes)
{
    TempFolder tree;
    constexpr long long kWrap = 1LL << 33;
    // Null packets between the two ends: more than the part read at each end.
    const std::string middle = [] {
        std::string packets;
        for (int i = 0; i < 6000; ++i)
            packets += TsPacket(0x1FFF);
        return packets;
    }();
    struct Case {
        const char* name;
        std::string content;
        long long durationUs; // -1: none
    };
    const Case cases[] = {
        // 12 pictures a second from 1.4 s: three of them last 0.25 s.
        {"three.ts", Pictures({126000, 133500, 141000}), 250000},
        // Pictures in decoding order; the last shown is not the last stored.
        {"reordered.ts", Pictures({126000, 148500, 133500, 141000}), 333333},
        {"long.ts",
         Pictures({900, 4500}) + middle + Pictures({90000 * 60, 90000 * 60 + 3600, 90000 * 60 - 3600}),
         60070000},
        {"wrapped.ts", Pictures({kWrap - 7200, kWrap - 3600}) + middle + Pictures({0, 3600}), 160000},
        {"one-picture.ts", Pictures({126000}), -1},
        {"sound-only.ts",
         TsPacket(0x101, 1000, 0xC0) + TsPacket(0x101, 2000, 0xC0) + TsPacket(0x101, 3000, 0xC0), -1},
        {"not-in-step.ts", Pictures({126000, 133500}).substr(1) + std::string(1, '\x47'), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CContainerTimes times = CContainerTimes::Read(tree.File(c.name, c.content));
        EXPECT_EQ(times.m_nDurationUs.value_or(-1), c.durationUs);
        EXPECT_FALSE(times.m_nCreationUs);
    }
}

TEST(ContainerTimes, GivesUpOnAFilePackedWithEmptyBoxes)
{
    // Empty boxes before the movie box: up to the bound it is found; one
    // more and the walk gives up rather than read on box by box.
    TempFolder tree;
    const std::string moov = Box("moov", Mvhd(0, kCreated, 1000, 5000));
    std::string empties;
    for (int i = 0; i < CContainerTimes::kMaxBoxesWalked - 2; ++i)
        empties += Box("free", "");
    const CContainerTimes within = CContainerTimes::Read(tree.File("within.mp4", kFtyp + empties + moov));
    EXPECT_EQ(within.m_nDurationUs.value_or(-1), 5000000);
    const CContainerTimes beyond =
        CContainerTimes::Read(tree.File("beyond.mp4", kFtyp + empties + Box("free", "") + moov));
    EXPECT_FALSE(beyond.m_nDurationUs || beyond.m_nCreationUs);
    EXPECT_TRUE(beyond.m_bGivenUp);
    EXPECT_FALSE(within.m_bGivenUp);
}

TEST(ContainerTimes, ReadsNothingButRegularFiles)
{
    TempFolder tree;
    const std::string fifo = tree.Path("pipe.mp4");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    tree.Folder("folder.mp4");
    for (const std::string& path : {fifo, tree.Path("folder.mp4"), tree.Path("missing.mp4")}) {
        const CContainerTimes times = CContainerTimes::Read(path); // returns at once, even for the pipe
        EXPECT_FALSE(times.m_nDurationUs || times.m_nCreationUs) << path;
    }
}

} // namespace
