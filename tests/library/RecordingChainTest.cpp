// Which files make one camera's recording, and where each starts on its
// media time.

#include "library/CRecordingChain.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Chain takes the first entry as the file whose chain is wanted and the whole list as its folder,
// so the list must not be empty.
struct Case {
    const char* szName;
    std::vector<std::string> arrFolder;
    // The chain as "path@start+length", in order.
    std::vector<std::string> arrExpected;
};

// Renders the chain as "name@startMs+lengthMs", with the 5-character "/e/1/" prefix cut and
// lengths taken from the table.
std::vector<std::string> Chain(const std::vector<std::string>& arrFolder)
{
    // Lengths by name: _0003.ts and broken.mp4 cannot be read.
    const std::map<std::string, std::int64_t> lengths = {
        {"/e/1/CAR12_20150612093000_0001.mp4", 10000}, {"/e/1/CAR12_20150612093000_0002.mp4", 5000},
        {"/e/1/CAR12_20150612093000_0003.mp4", 7000},  {"/e/1/CAR12_20150612093000_0004.mp4", 1000},
        {"/e/1/CAR12_20150612103000_0002.mp4", 2000},  {"/e/1/plain.mp4", 3000}};
    // Only tabled paths have a length. Any other path, such as the _0002.ts file, gives none, and
    // the expected chain then ends on that file with length 0.
    const auto read = [&](const std::string& strPath) -> std::optional<std::int64_t> {
        const auto found = lengths.find(strPath);
        return found == lengths.end() ? std::nullopt : std::optional(found->second);
    };
    std::vector<std::string> arrText;
    for (const CRecordingChain::File& file : CRecordingChain::Of(arrFolder.front(), arrFolder, read))
        arrText.push_back(file.strPath.substr(5) + "@" + std::to_string(file.nStartMs) + "+" +
                          std::to_string(file.nLengthMs));
    return arrText;
}

TEST(RecordingChain, NumberedFilesFollowEachOtherUntilTheChainBreaks)
{
    const std::string a1 = "/e/1/CAR12_20150612093000_0001.mp4";
    const std::string a2 = "/e/1/CAR12_20150612093000_0002.mp4";
    const std::string a3 = "/e/1/CAR12_20150612093000_0003.mp4";
    const std::string a4 = "/e/1/CAR12_20150612093000_0004.mp4";
    // Starts add up the lengths before them: 0001 at 0 for 10000 ms, 0002 at 10000, then 0003 at
    // 10000 + 5000 = 15000. A chain begun at 0002 puts 0002 at 0 and 0003 at 5000.
    const Case arrCases[] = {
        {"one file without a number", {"/e/1/plain.mp4"}, {"plain.mp4@0+3000"}},
        {"numbered, in any order, another recording's files left out",
         {a1, a3, "/e/1/CAR12_20150612103000_0002.mp4", a2},
         {"CAR12_20150612093000_0001.mp4@0+10000", "CAR12_20150612093000_0002.mp4@10000+5000",
          "CAR12_20150612093000_0003.mp4@15000+7000"}},
        {"a gap in the numbers ends it", {a1, a3}, {"CAR12_20150612093000_0001.mp4@0+10000"}},
        {"two files with one number end it",
         {a1, a2, "/e/1/CAR12_20150612093000_0002.ts"},
         {"CAR12_20150612093000_0001.mp4@0+10000"}},
        {"a file whose length cannot be read is the last",
         {a1, "/e/1/CAR12_20150612093000_0002.ts", a4},
         {"CAR12_20150612093000_0001.mp4@0+10000", "CAR12_20150612093000_0002.ts@10000+0"}},
        {"a chain may begin at a later number",
         {a2, a3, a1},
         {"CAR12_20150612093000_0002.mp4@0+5000", "CAR12_20150612093000_0003.mp4@5000+7000"}},
    };
    // The case name goes into the failure message to tell the cases apart.
    for (const Case& test : arrCases)
        EXPECT_EQ(Chain(test.arrFolder), test.arrExpected) << test.szName;
}

} // namespace
