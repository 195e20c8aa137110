// H.264 in a transport stream read in its stored packets: taken as pictures
// only where the demuxer's parser would cut the same ones, and then the
// same packets, times, sizes and key frames as the parser gives.

#include "frames/CH264AccessUnits.h"
#include "frames/CVideoPackets.h"

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qvvtest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An Annex B unit: a three- or four-byte start code, the one-byte NAL header, then the payload as
// given.
Bytes Unit(std::uint8_t nHeader, const Bytes& payload, bool bLongStart = false)
{
    Bytes unit = bLongStart ? Bytes{0, 0, 0, 1, nHeader} : Bytes{0, 0, 1, nHeader};
    unit.insert(unit.end(), payload.begin(), payload.end());
    return unit;
}

// A slice header's first numbers (first macroblock, slice type 0, picture
// parameter set) as Exp-Golomb codes, then some slice data.
Bytes Slice(bool bIdr, unsigned nFirstMb, unsigned nPictureSet = 0)
{
    // Each value is written as an unsigned Exp-Golomb code. For value + 1 of n bits, emit n - 1
    // zero bits, then those n bits. For example, 40 becomes 41 = 101001, written as 00000 101001,
    // and 0 becomes the single bit 1.
    std::vector<bool> bits;
    for (const unsigned nValue : {nFirstMb, 0u, nPictureSet}) {
        const unsigned nCode = nValue + 1;
        // nCode is at least 1, which keeps __builtin_clz away from zero, where it is undefined.
        const int nLength = 32 - __builtin_clz(nCode);
        bits.insert(bits.end(), nLength - 1, false);
        for (int i = nLength - 1; i >= 0; --i)
            bits.push_back(((nCode >> i) & 1) != 0);
    }
    // Bits are packed most significant first; the unused bits of the last byte stay zero.
    Bytes payload((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            payload[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    payload.insert(payload.end(), {0x9a, 0x3c, 0x55});
    // 0x65 is an IDR slice (type 5, nal_ref_idc 3) and 0x41 a non-IDR slice (type 1, nal_ref_idc
    // 2).
    return Unit(bIdr ? 0x65 : 0x41, payload);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// NAL types 9 (access unit delimiter), 7 (sequence parameter set) and 8 (picture parameter set).
// Only the delimiter uses the four-byte start code.
const Bytes kDelimiter = Unit(0x09, {0xf0}, true);
const Bytes kSequenceSet = Unit(0x67, {0x42, 0xc0, 0x0b, 0x8c});
const Bytes kPictureSet = Unit(0x68, {0xce, 0x3c, 0x80});
// User data (type 5, two bytes), then a recovery point (type 6).
const Bytes kUserDataSei = Unit(0x06, {0x05, 0x02, 0xaa, 0xbb, 0x80});
// SEI payload type 6 with a one-byte payload, then 0x80 as the trailing bits.
const Bytes kRecoverySei = Unit(0x06, {0x06, 0x01, 0x84, 0x80});

TEST(H264AccessUnits, TakesOnlyPacketsThatAreWholePictures)
{
    struct Step {
        Bytes packet;
        bool bTaken;
        bool bKey;
        bool bNewHeaders;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A complete key picture: delimiter, both parameter sets, and one IDR slice starting at
    // macroblock 0.
    const Bytes idr = Join({kDelimiter, kSequenceSet, kPictureSet, Slice(true, 0)});
    // Steps within a case share one parser, so a later packet is judged after the earlier ones.
    // For example, a slice continuing at macroblock 40 is refused once the previous packet held a
    // whole picture. In the last step of the first case, a slice naming picture parameter set 1 is
    // expected to report new headers. The SEI case declares 9 bytes of payload where only 1
    // follows.
    const Case cases[] = {
        {"pictures one by one",
         {{idr, true, true, true},
          {Join({kDelimiter, Slice(false, 0)}), true, false, false},
          {Join({kDelimiter, kUserDataSei, Slice(false, 0), Slice(false, 40)}), true, false, false},
          // Without a delimiter, a slice back at the first macroblock starts
          // the next picture.
          {Slice(false, 0), true, false, false},
          {Join({kDelimiter, Slice(false, 0, 1)}), true, false, true}}},
        {"two pictures in a packet", {{Join({idr, kDelimiter, Slice(false, 0)}), false, false, false}}},
        {"a second first slice", {{Join({kDelimiter, Slice(true, 0), Slice(true, 0)}), false, false, false}}},
        {"a picture that goes on into the next packet",
         {{idr, true, true, true}, {Slice(false, 40), false, false, false}}},
        {"a recovery point", {{Join({kDelimiter, kRecoverySei, Slice(false, 0)}), false, false, false}}},
        {"an SEI message longer than its unit",
         {{Join({kDelimiter, Unit(0x06, {0x05, 0x09, 0xaa, 0x80}), Slice(false, 0)}), false, false, false}}},
        {"no start code first", {{Join({{0xff}, idr}), false, false, false}}},
        {"more zeros than a start code holds", {{Join({{0}, idr}), false, false, false}}},
        {"a zero at the end", {{Join({idr, {0}}), false, false, false}}},
        {"a start code at the end", {{Join({idr, {0, 0, 1}}), false, false, false}}},
        {"parameter sets alone", {{Join({kDelimiter, kSequenceSet, kPictureSet}), false, false, false}}},
        {"data partitions", {{Join({kDelimiter, Unit(0x22, {0x88, 0x80})}), false, false, false}}},
        {"a packet that starts with a unit the parser does not cut at",
         {{idr, true, true, true}, {Join({Unit(0x0c, {0xff, 0x80}), Slice(false, 0)}), false, false, false}}},
        {"too short", {{{0, 0, 1}, false, false, false}, {{0, 0, 0, 1}, false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parser for each case, so no state carries over from the previous case.
        CH264AccessUnits units;
        int nStep = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(nStep++);
            CH264AccessUnits::Picture picture;
            // Key and header flags are checked only when the packet is taken, since a refused
            // packet's Picture isn't defined by the test.
            EXPECT_EQ(units.Add(step.packet.data(), static_cast<int>(step.packet.size()), picture),
                      step.bTaken);
            if (step.bTaken) {
                EXPECT_EQ(picture.bKey, step.bKey);
                EXPECT_EQ(picture.bNewHeaders, step.bNewHeaders);
            }
        }
    }
}

void Ffmpeg(std::vector<std::string> args)
{
    // The quiet, overwrite flags go first, so every call shares them. A run gets 120 seconds and
    // must exit with 0.
    args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
    const ProgramRun run = RunProgram("ffmpeg", args, {}, 120s);
    ASSERT_EQ(run.status, 0) << run.err;
}

struct ProbedPacket {
    std::int64_t nPts = 0;
    std::int64_t nDts = 0;
    int nBytes = 0;
    bool bKey = false;
    bool operator==(const ProbedPacket&) const = default;
};

// The video's packets as the demuxer cuts them with its parser.
std::vector<ProbedPacket> ProbePackets(const std::string& strPath)
{
    // With csv=p=0, each output line is "pts,dts,size,flags" with no section prefix, for the first
    // video stream only.
    const ProgramRun probe = RunProgram("ffprobe",
                                        {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "packet=pts,dts,size,flags", "-of", "csv=p=0", strPath},
                                        {}, 60s);
    std::vector<ProbedPacket> arrPackets;
    std::stringstream lines(probe.out);
    std::string strLine;
    while (std::getline(lines, strLine)) {
        if (strLine.empty())
            continue;
        std::stringstream fields(strLine);
        std::string strPts, strDts, strSize, strFlags;
        std::getline(fields, strPts, ',');
        std::getline(fields, strDts, ',');
        std::getline(fields, strSize, ',');
        std::getline(fields, strFlags, ',');
        arrPackets.push_back(
            {std::stoll(strPts), std::stoll(strDts), std::stoi(strSize), strFlags[0] == 'K'});
    }
    return arrPackets;
}

TEST(H264AccessUnits, StoredPacketsReadUncutAreTheParsersPictures)
{
    TempFolder dir;
    // Three seconds of 160x120 at 25 frames a second, with a key frame every 25 frames.
    const std::vector<std::string> source = {"-f", "lavfi", "-i",      "testsrc=size=160x120:rate=25",
                                             "-t", "3",     "-c:v",    "libx264",
                                             "-g", "25",    "-preset", "ultrafast"};
    const auto with = [&](std::vector<std::string> options) {
        std::vector<std::string> args = source;
        args.insert(args.end(), options.begin(), options.end());
        return args;
    };
    const std::string plain = dir / "b-frames.ts";
    Ffmpeg(with({"-bf", "2", plain}));
    // A picture refreshed column by column: key frames by recovery points,
    // which the parser marks and the stored packets alone do not tell.
    const std::string refresh = dir / "refresh.ts";
    Ffmpeg(with({"-bf", "0", "-x264-params", "intra-refresh=1", refresh}));
    // Two streams one after the other, the second larger: the headers
    // change partway.
    const std::string larger = dir / "larger.ts";
    // A second, larger stream whose times are shifted by 4 seconds.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30", "-t", "1", "-c:v", "libx264", "-bf", "0",
            "-output_ts_offset", "4", larger});
    const std::string changed = dir / "changed.ts";
    {
        std::ofstream out(changed, std::ios::binary);
        // The two transport streams joined byte for byte, so the picture size changes partway
        // through one file.
        out << std::ifstream(plain, std::ios::binary).rdbuf()
            << std::ifstream(larger, std::ios::binary).rdbuf();
    }
    struct Case {
        std::string path;
        bool bReadAgain;
        int nSizes; // picture sizes stated
    };
    // Only the intra-refresh file is expected to be read again: the reader calls the forget
    // callback once, which clears everything collected so far.
    for (const Case& c : {Case{plain, false, 1}, Case{refresh, true, 1}, Case{changed, false, 2}}) {
        SCOPED_TRACE(c.path);
        std::vector<ProbedPacket> arrRead;
        std::vector<std::pair<int, int>> arrSizes;
        int nForgotten = 0;
        CVideoPackets::Stream stream;
        std::string strError;
        const std::atomic<bool> stop{false};
        ASSERT_TRUE(CVideoPackets::Read(
            c.path, stop, stream,
            [&](const CVideoPackets::Packet& packet) {
                arrRead.push_back({packet.nPts, packet.nDts, packet.nBytes, packet.bKey});
                // A size is recorded only when it differs from the last, so nSizes counts runs of
                // equal size: 2 for the joined file.
                if (arrSizes.empty() || arrSizes.back() != std::pair(packet.nWidth, packet.nHeight))
                    arrSizes.emplace_back(packet.nWidth, packet.nHeight);
            },
            strError,
            [&] {
                ++nForgotten;
                arrRead.clear();
                arrSizes.clear();
            }))
            << strError;
        EXPECT_EQ(nForgotten, c.bReadAgain ? 1 : 0);
        // After any restart, the packets must match ffprobe's exactly in pts, dts, size and key
        // flag.
        EXPECT_EQ(arrRead, ProbePackets(c.path));
        EXPECT_EQ(static_cast<int>(arrSizes.size()), c.nSizes);
    }
}

} // namespace
