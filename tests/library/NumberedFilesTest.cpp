// How the numbered files of a camera follow each other: holes, overlaps,
// files named alike, and names that disagree with their containers.

#include "library/CClockTime.h"
#include "library/CNumberedFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One second in microseconds, the unit of container lengths and creation times here: 10 *
// kSecondUs prints as 10.000 s.
constexpr long long kSecondUs = 1000000;

// Turns a 14-digit stamp into microseconds. value() is taken without a check, so it is used only
// for stamps the cases know are possible.
long long Stamp(const char* stamp)
{
    return CClockTime::FromStamp(stamp).value();
}

// One scenario: the paths given to CNumberedFiles in any order, container facts per path, and what
// its joins, disagreements, notes and HasFindings must give.
struct Case {
    const char* what;
    std::vector<std::string> files;
    // Container facts by full path. The lookup below gives an unlisted file an empty
    // CContainerTimes, so its length cannot be read.
    std::map<std::string, CContainerTimes> containers;
    // Each join's text, and the other lines, in order.
    std::vector<std::string> joins;
    // Disagreement texts come first, then notes, in the order the loop below collects them.
    std::vector<std::string> others;
    // Holes, overlaps and a name an hour from its creation time count as findings. Overlaps within
    // a second, files named alike and missing numbers do not.
    bool findings;
};

// Container facts with a length and an optional creation time, both in microseconds; every other
// field keeps its default.
CContainerTimes Times(long long lengthUs, std::optional<long long> createdUs = std::nullopt)
{
    CContainerTimes times;
    times.m_nDurationUs = lengthUs;
    times.m_nCreationUs = createdUs;
    return times;
}

TEST(NumberedFiles, PutsEachFilesOwnStartAgainstTheEndOfTheOneBefore)
{
    // The first file, named 15:45:00 with number 0001. Most cases give it a 10 s length, so it
    // ends at 15:45:10.
    const std::string one = "/p/E/1/CAM_20150611154500_0001.mp4";
    // The hole is 15:45:13 minus (15:45:00 + 10 s) = 3 s. The overlap is 15:45:10 minus 15:45:09 =
    // 1 s, with 0002 listed first. A 10.6 s length ends at 15:45:10.600, only 0.6 s past the next
    // name's 15:45:10, which is below the one-second resolution of the names.
    const Case cases[] = {
        {"a 3 s hole",
         {one, "/p/E/1/CAM_20150611154513_0002.mp4"},
         {{one, Times(10 * kSecondUs)}},
         {"hole of 3.000 s between CAM_20150611154500_0001.mp4 (ends 2015-06-11 15:45:10.000: its start (its "
          "file name) plus its length from its container, 10.000 s) and CAM_20150611154513_0002.mp4 (starts "
          "2015-06-11 15:45:13.000: its file name)"},
         {},
         true},
        {"a 1 s overlap, the files in any order",
         {"/p/E/1/CAM_20150611154509_0002.mp4", one},
         {{one, Times(10 * kSecondUs)}},
         {"overlap of 1.000 s between CAM_20150611154500_0001.mp4 (ends 2015-06-11 15:45:10.000: its start "
          "(its file name) plus its length from its container, 10.000 s) and CAM_20150611154509_0002.mp4 "
          "(starts 2015-06-11 15:45:09.000: its file name)"},
         {},
         true},
        {"less than the second a name gives is no finding",
         {one, "/p/E/1/CAM_20150611154510_0002.mp4"},
         {{one, Times(10600000)}},
         {"no hole (overlap of 0.600 s, within the second the names give) between "
          "CAM_20150611154500_0001.mp4 "
          "(ends 2015-06-11 15:45:10.600: its start (its file name) plus its length from its container, "
          "10.600 s) and CAM_20150611154510_0002.mp4 (starts 2015-06-11 15:45:10.000: its file name)"},
         {},
         false},
        {"files named alike cannot be checked, and it is said",
         {one, "/p/E/1/CAM_20150611154500_0002.mp4"},
         {{one, Times(10 * kSecondUs)}},
         {},
         {"the numbered files of CAM_20150611154500 are all named with the first one's time: each follows "
          "the one before by length, and no hole between them can be seen"},
         false},
        {"a name an hour from its creation time",
         {one},
         {{one, Times(10 * kSecondUs, Stamp("20150611164500"))}},
         {},
         {"CAM_20150611154500_0001.mp4: the file name gives 2015-06-11 15:45:00.000, the container's "
          "creation time 2015-06-11 16:45:00.000 (UTC), 3600.000 s apart"},
         true},
        {"a missing number and an unreadable length stop the check there",
         {one, "/p/E/1/CAM_20150611154513_0003.mp4", "/p/E/1/CAM_20150611154530_0004.mp4"},
         {{one, Times(10 * kSecondUs)}},
         {},
         {"file number 0002 is missing: CAM_20150611154513_0003.mp4 is not checked against the file "
          "before it",
          "the length of CAM_20150611154513_0003.mp4 cannot be read: the file after it is not checked"},
         false},
        {"files named in year 9999 or at no possible time are there, their names' times impossible",
         {one, "/p/E/1/CAM_99991231235959_0002.mp4", "/p/E/1/CAM_20150611154520_0003.mp4",
          "/p/E/1/CAM_99999999999999_0004.mp4", "/p/E/1/CAM_20150611154540_0005.mp4"},
         {{one, Times(10 * kSecondUs)}, {"/p/E/1/CAM_20150611154520_0003.mp4", Times(10 * kSecondUs)}},
         {},
         {"CAM_99991231235959_0002.mp4 is there, but the time in its name, 9999-12-31 23:59:59.000, is "
          "impossible: it comes after the times of files numbered after it: the files around it are not "
          "checked against it",
          "CAM_99999999999999_0004.mp4 is there, but the time in its name, 99999999999999, is no possible "
          "date and time: the files around it are not checked against it"},
         false},
    };
    for (const Case& c : cases) {
        // The case's description is attached to any failing expectation inside this iteration.
        SCOPED_TRACE(c.what);
        // The lookup answers from the case's table. That is how file 0003 in the missing-number
        // case, absent from the table, has no readable length.
        const CNumberedFiles numbered(c.files, [&](const std::string& path) {
            const auto found = c.containers.find(path);
            return found == c.containers.end() ? CContainerTimes{} : found->second;
        });
        std::vector<std::string> joins;
        for (const CNumberedFiles::Join& join : numbered.Joins())
            joins.push_back(join.Text());
        std::vector<std::string> others;
        for (const CNumberedFiles::Disagreement& disagreement : numbered.Disagreements())
            others.push_back(disagreement.Text());
        for (const std::string& note : numbered.Notes())
            others.push_back(note);
        EXPECT_EQ(joins, c.joins);
        EXPECT_EQ(others, c.others);
        EXPECT_EQ(numbered.HasFindings(), c.findings);
    }
}

} // namespace
