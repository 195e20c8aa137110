/*
 * Checks how CRecordingClock finds a recording's clock start. It uses a 14-digit time in the file
 * name first, then the container's creation time. A numbered file's start is the first file's name
 * time plus the lengths of every earlier number. A missing number, duplicate numbers, unreadable
 * or impossible lengths, or dates outside 1970 to 9999 leave no start, with a reason to show.
 * ContainerTable supplies container facts by path for most cases; later tests read real files from
 * a TempFolder, including a built movie header and a loaded library. CClockTime's parsing,
 * formatting, 1904 conversion and range are checked first, since every expected text uses its
 * format.
 */
#include "library/CClockTime.h"
#include "library/CContainerTimes.h"
#include "library/CRecordingChain.h"
#include "library/CRecordingClock.h"
#include "library/ParentFolder.h"
#include "library/VideoLibrary.h"

#include "LibraryTestTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr long long kSecondUs = 1000000;

// Containers as a table states them, by path; a path not in it states nothing.
class ContainerTable {
  public:
    // Each setter fills one field of a path's entry and returns the table, so Length, Created and
    // Bytes chain onto one container.
    ContainerTable& Length(const std::string& path, long long us)
    {
        m_times[path].m_nDurationUs = us;
        return *this;
    }
    ContainerTable& Created(const std::string& path, long long us)
    {
        m_times[path].m_nCreationUs = us;
        return *this;
    }
    ContainerTable& Bytes(const std::string& path, long long bytes)
    {
        m_times[path].m_nFileBytes = bytes;
        return *this;
    }
    // The lookup captures a copy of the map, so the clock outlives the table. Unknown paths get an
    // empty CContainerTimes.
    CRecordingClock Clock() const
    {
        return CRecordingClock([times = m_times](const std::string& path) {
            const auto found = times.find(path);
            return found == times.end() ? CContainerTimes{} : found->second;
        });
    }

  private:
    std::map<std::string, CContainerTimes> m_times;
};

// Stamp to microseconds for stamps the test knows are possible; value() is taken unchecked.
long long Stamp(const char* stamp)
{
    return CClockTime::FromStamp(stamp).value();
}

TEST(ClockTime, ReadsRealStampsAndRefusesImpossibleOnes)
{
    EXPECT_EQ(CClockTime::FromStamp("19700101000000"), 0);
    // 1970-01-02 00:00:01 is 86400 + 1 = 86401 s after the epoch.
    EXPECT_EQ(CClockTime::FromStamp("19700102000001"), 86401 * kSecondUs);
    EXPECT_EQ(CClockTime::Format(Stamp("20160229235959")), "2016-02-29 23:59:59.000");
    EXPECT_EQ(CClockTime::Format(Stamp("00010101000000")), "0001-01-01 00:00:00.000");
    // Refused: month 13, month 0, June 31, 29 February of non-leap 2015, hour 24, minute 60,
    // second 60, year 0, 13 and 15 digits, a letter, and the empty string. Year 1 and 2016-02-29
    // pass above.
    for (const char* impossible : {"20151311154500", "20150001154500", "20150631154500", "20150229120000",
                                   "20150611244500", "20150611156000", "20150611154560", "00000101000000",
                                   "2015061115450", "201506111545001", "2015061115450x", ""})
        EXPECT_FALSE(CClockTime::FromStamp(impossible)) << impossible;
}

TEST(ClockTime, FormatsToTheMillisecondCuttingTheRest)
{
    const long long start = Stamp("20150611154502");
    // Sub-millisecond digits are cut, not rounded: 484999 µs past the second shows .484.
    EXPECT_EQ(CClockTime::Format(start + 484999), "2015-06-11 15:45:02.484");
    EXPECT_EQ(CClockTime::Format(start + 999999), "2015-06-11 15:45:02.999");
    // Negative times go to the earlier millisecond: -1 and -1000 µs both show .999 of the last
    // second before 1970, and -1001 shows .998.
    EXPECT_EQ(CClockTime::Format(-1), "1969-12-31 23:59:59.999");
    EXPECT_EQ(CClockTime::Format(-1000), "1969-12-31 23:59:59.999");
    EXPECT_EQ(CClockTime::Format(-1001), "1969-12-31 23:59:59.998");
    // The creation time of a container counts seconds from 1904.
    EXPECT_EQ(CClockTime::FromSeconds1904(2082844800), 0);
    EXPECT_EQ(CClockTime::Format(CClockTime::FromSeconds1904(0)), "1904-01-01 00:00:00.000");
}

// When start is set, the formatted start must equal it and Describe must be its source's fixed
// text. When it is null, only the words in why are checked, and those are checked in every case.
struct ClockCase {
    const char* what;
    std::string video;
    std::vector<std::string> folder;
    ContainerTable containers;
    RecordingStart::Source source;
    const char* start;            // the expected start, formatted; or
    std::vector<const char*> why; // words the reason must hold
};

TEST(RecordingClock, TakesTheStartOnlyFromWhatTheFilesState)
{
    const std::string d = "/pkg/E/1/";
    const std::string one = d + "BWC21_20150611154500_0001.mp4";
    const std::string two = d + "BWC21_20150611154500_0002.mp4";
    const std::string three = d + "BWC21_20150611154500_0003.ts";
    const std::string four = d + "BWC21_20150611154500_0004.mp4";
    const std::string five = d + "BWC21_20150611154500_0005.mp4";
    // 2020-01-02 03:04:05 plus 678000 µs, which prints as 03:04:05.678 when the container's
    // creation time is used.
    const long long created = Stamp("20200102030405") + 678000;
    using S = RecordingStart::Source;

    // File 0004 follows 0001 (5 s), 0002 (4.5 s) and the .ts 0003 (1001 µs), so 15:45:00 +
    // 9.501001 s prints 15:45:09.501. 4096 s on 4096 bytes is accepted and gives 15:45:00 + 1 h 8
    // min 16 s = 16:53:16. 23:58:00 + 200 s lands past 9999. CAR12_..._093001_0001 is a second
    // off, so it is not the first file of CAR12_..._093000.
    const std::vector<ClockCase> cases = {
        {"a first file starts at its name's time",
         one,
         {one, two},
         ContainerTable().Length(one, 5 * kSecondUs),
         S::FileName,
         "2015-06-11 15:45:00.000",
         {}},
        {"a name without a number",
         d + "CAR12_20150612093000.mp4",
         {},
         {},
         S::FileName,
         "2015-06-12 09:30:00.000",
         {}},
        {"the name's time comes before the container's",
         d + "CAR12_20150612093000xyz_7a.mp4",
         {},
         ContainerTable().Created(d + "CAR12_20150612093000xyz_7a.mp4", created),
         S::FileName,
         "2015-06-12 09:30:00.000",
         {}},
        {"later files follow the lengths of all before them, whatever their kind",
         four,
         {three, two, one, four, d + "OTHER_20150611154500_0003.mp4"},
         ContainerTable().Length(one, 5 * kSecondUs).Length(two, 4500000).Length(three, 1001),
         S::FileName,
         "2015-06-11 15:45:09.501",
         {}},
        {"segment 0 has nothing before it",
         d + "BWC21_20150611154500_0000.mp4",
         {},
         {},
         S::FileName,
         "2015-06-11 15:45:00.000",
         {}},
        {"impossible month",
         d + "BWC21_20151311154500_0001.mp4",
         {},
         ContainerTable().Created(d + "BWC21_20151311154500_0001.mp4", created),
         S::None,
         nullptr,
         {"20151311154500", "not a possible date"}},
        {"a gap stops the files after it",
         four,
         {one, two, four, five},
         ContainerTable().Length(one, kSecondUs).Length(two, kSecondUs),
         S::None,
         nullptr,
         {"BWC21_20150611154500_0003 is missing", "BWC21_20150611154500_0004.mp4"}},
        {"and every file after the gap",
         five,
         {one, two, four, five},
         ContainerTable().Length(one, kSecondUs).Length(two, kSecondUs).Length(four, kSecondUs),
         S::None,
         nullptr,
         {"BWC21_20150611154500_0003 is missing"}},
        {"a file before the gap keeps its time",
         two,
         {one, two, four, five},
         ContainerTable().Length(one, kSecondUs),
         S::FileName,
         "2015-06-11 15:45:01.000",
         {}},
        {"no first file", two, {two, three}, {}, S::None, nullptr, {"BWC21_20150611154500_0001 is missing"}},
        {"another recording's first file does not count",
         d + "CAR12_20150612093000_0002.mp4",
         {one, d + "CAR12_20150612093001_0001.mp4", d + "CAR12_20150612093000_0002.mp4"},
         ContainerTable().Length(d + "CAR12_20150612093001_0001.mp4", kSecondUs),
         S::None,
         nullptr,
         {"CAR12_20150612093000_0001 is missing"}},
        {"two files with one number",
         two,
         {one, d + "BWC21_20150611154500_0001.ts", two},
         ContainerTable().Length(one, kSecondUs).Length(d + "BWC21_20150611154500_0001.ts", kSecondUs),
         S::None,
         nullptr,
         {"more than one file is BWC21_20150611154500_0001"}},
        {"an earlier file of unknown length",
         three,
         {one, two, three},
         ContainerTable().Length(one, kSecondUs),
         S::None,
         nullptr,
         {"length of BWC21_20150611154500_0002.mp4"}},
        {"no time in the name: the container's creation time",
         d + "clip.mp4",
         {},
         ContainerTable().Created(d + "clip.mp4", created),
         S::Container,
         "2020-01-02 03:04:05.678",
         {}},
        {"thirteen digits are no time",
         d + "CAR12_2015061209300_0001.mp4",
         {},
         ContainerTable().Created(d + "CAR12_2015061209300_0001.mp4", created),
         S::Container,
         "2020-01-02 03:04:05.678",
         {}},
        {"a numbered file named with its own start time starts at it, hole or not",
         d + "BWC21_20150611154513_0002.mp4",
         {one, d + "BWC21_20150611154513_0002.mp4"},
         ContainerTable().Length(one, 10 * kSecondUs),
         S::FileName,
         "2015-06-11 15:45:13.000",
         {}},
        {"a name's year before 1970 is no clock's",
         d + "CAM_100001231120000.mp4",
         {},
         ContainerTable().Created(d + "CAM_100001231120000.mp4", created),
         S::None,
         nullptr,
         {"10000123112000", "before 1970"}},
        {"a container's creation time before 1970",
         d + "clip.mp4",
         {},
         ContainerTable().Created(d + "clip.mp4", CClockTime::FromSeconds1904(5)),
         S::None,
         nullptr,
         {"creation time falls outside 1970 to 9999"}},
        {"an earlier file states a length more than it can hold",
         two,
         {one, two},
         ContainerTable().Length(one, 8900000000000LL * kSecondUs).Bytes(one, 4096),
         S::None,
         nullptr,
         {"BWC21_20150611154500_0001.mp4 states a length of 8900000000000 s", "4096 bytes"}},
        {"a length the file can hold",
         two,
         {one, two},
         ContainerTable().Length(one, 4096 * kSecondUs).Bytes(one, 4096),
         S::FileName,
         "2015-06-11 16:53:16.000",
         {}},
        {"lengths that add up past 9999",
         d + "BWC21_99991231235800_0003.mp4",
         {d + "BWC21_99991231235800_0001.mp4", d + "BWC21_99991231235800_0002.mp4"},
         ContainerTable()
             .Length(d + "BWC21_99991231235800_0001.mp4", 100 * kSecondUs)
             .Length(d + "BWC21_99991231235800_0002.mp4", 100 * kSecondUs),
         S::None,
         nullptr,
         {"BWC21_99991231235800_0003.mp4 computed from the lengths", "after 9999"}},
        {"the time must be the second part",
         d + "20150612093000_CAR12.mp4",
         {},
         {},
         S::None,
         nullptr,
         {"no time", "no creation time"}},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A clock is built per case from its table and asked for the video's start among the
        // listed folder.
        const RecordingStart start = c.containers.Clock().StartOf(c.video, c.folder);
        EXPECT_EQ(start.source, c.source);
        if (c.start) {
            EXPECT_EQ(CClockTime::Format(start.nStartUs), c.start);
            EXPECT_EQ(start.Describe(), c.source == S::FileName ? RecordingStart::kFromFileName
                                                                : RecordingStart::kFromContainer);
        }
        // Reasons are matched as substrings of Describe, so a case lists only the words that must
        // appear.
        for (const char* words : c.why)
            EXPECT_NE(start.Describe().find(words), std::string::npos) << start.Describe();
    }
}

TEST(RecordingClock, NeverShowsADateOutside1970To9999)
{
    // A start at 9999-12-31 23:59:59: adding 999 ms still shows .999, while 1000 crosses into year
    // 10000 and gives no clock text. IsInRange holds from the epoch itself, not a microsecond
    // before.
    RecordingStart start;
    start.source = RecordingStart::Source::FileName;
    start.nStartUs = Stamp("99991231235959");
    EXPECT_EQ(start.ClockText(999), "9999-12-31 23:59:59.999 (camera clock, from the file name)");
    EXPECT_EQ(start.ClockText(1000), "no clock time (the clock time here falls after 9999)");
    EXPECT_TRUE(CClockTime::IsInRange(0));
    EXPECT_FALSE(CClockTime::IsInRange(-1));
}

TEST(RecordingClock, AFileOnDiskThatClaimsMoreThanItHoldsStartsNoClock)
{
    // Numbered files whose movie headers claim 8.9e12 s (64-bit fields).
    const auto box = [](const std::string& type, const std::string& content) {
        // An ISO base media box: a 32-bit big-endian size that counts its 8-byte size-and-type
        // head, then the type and content.
        const std::size_t size = 8 + content.size();
        return std::string{static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                           static_cast<char>(size >> 8), static_cast<char>(size)} +
               type + content;
    };
    // A 64-bit big-endian field, filled from the last byte backward, lowest byte first.
    const auto wide = [](unsigned long long value) {
        std::string bytes(8, '\0');
        for (int i = 7; i >= 0; --i, value >>= 8)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
        return bytes;
    };
    // A version 1 mvhd: version and flags, 64-bit creation and modification times of 0, timescale
    // 1, then a 64-bit duration of 8900000000000, padded with 80 zero bytes.
    const std::string header =
        box("ftyp", "isom") +
        box("moov", box("mvhd", std::string("\1\0\0\0", 4) + wide(0) + wide(0) + std::string("\0\0\0\1", 4) +
                                    wide(8900000000000ULL) + std::string(80, '\0')));
    TempFolder tree;
    const std::string one = tree.File("pkg/E/1/CAM_20150612093000_0001.mp4", header);
    const std::string two = tree.File("pkg/E/1/CAM_20150612093000_0002.mp4", header);
    const std::string three = tree.File("pkg/E/1/CAM_20150612093000_0003.mp4", header);
    const CRecordingClock clock;
    // The first file needs no length, so its name alone gives its start.
    EXPECT_EQ(clock.StartOf(one).ClockText(0), "2015-06-12 09:30:00.000 (camera clock, from the file name)");
    // Files 0002 and 0003 both depend on 0001's claimed length, which is refused against the
    // file's real size of header.size() bytes.
    for (const std::string& later : {two, three}) {
        const RecordingStart start = clock.StartOf(later);
        EXPECT_FALSE(start.HasClock());
        EXPECT_NE(
            start.ClockText(0).find("more than its " + std::to_string(header.size()) + " bytes can hold"),
            std::string::npos)
            << start.ClockText(0);
    } // The cameras side by side play no file after it either.
    // The chain from the first file stops there, with length 0 in place of the claimed length.
    const std::vector<CRecordingChain::File> chain = CRecordingChain::Of(one, {three, two, one});
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].nLengthMs, 0);
}

TEST(RecordingClock, FindsTheEarlierFilesInTheLibraryAndOnDisk)
{
    // Camera 1 holds 0001.mp4 and 0002.ts. Camera 2 holds 0001 and 0003, so 0002 is missing there.
    TempFolder tree;
    const std::string one = tree.File("pkg/E/1/CAR12_20150612093000_0001.mp4");
    const std::string two = tree.File("pkg/E/1/CAR12_20150612093000_0002.ts");
    tree.File("pkg/E/2/CAR12_20150612093000_0001.mp4"); // another camera's
    const std::string gap = tree.File("pkg/E/2/CAR12_20150612093000_0003.mp4");
    // Only the first file's length is known, 2 s, so camera 1's 0002 starts at 09:30:02.
    const CRecordingClock clock = ContainerTable().Length(one, 2 * kSecondUs).Clock();

    VideoLibrary library;
    // The tree is read as one event with two camera folders.
    LoadVideoLibrary(tree.Path("pkg"), library);
    ASSERT_EQ(library.GetSize(), 1);
    ASSERT_EQ(library[0]->m_arrDirectories.GetSize(), 2);
    const CVideoDirectory& camera1 = *library[0]->m_arrDirectories[0];
    ASSERT_EQ(camera1.m_arrFiles.GetSize(), 2);
    const CVideoFile& second = *camera1.m_arrFiles[0]; // .ts lists first
    ASSERT_EQ(second.GetFullPath(), two);
    // A library file and its bare path give the same start.
    EXPECT_EQ(CClockTime::Format(clock.StartOf(second).nStartUs), "2015-06-12 09:30:02.000");
    EXPECT_EQ(CClockTime::Format(clock.StartOf(two).nStartUs), "2015-06-12 09:30:02.000");
    EXPECT_FALSE(clock.StartOf(gap).HasClock());
    // Camera 2's file at index 1 has no clock either.
    EXPECT_FALSE(clock.StartOf(*library[0]->m_arrDirectories[1]->m_arrFiles[1]).HasClock());
}

} // namespace
