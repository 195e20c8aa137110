// Which files hold a list of addresses rather than a recording, by their
// first bytes, whatever their names.

#include "LibraryTestTree.h"

#include "library/AddressList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every case is written to a file ending in .mp4, so the verdict can only come from the content.
TEST(AddressList, ListsAreToldFromRecordingsByTheirFirstBytes)
{
    using namespace std::string_literals;
    // list tells whether HoldsAddressList should say yes; blank lines, spaces or a byte-order mark
    // before the text do not hide a list, and a bare name is no address.
    const struct {
        const char* name;
        std::string content;
        bool list;
    } cases[] = {
        {"playlist", "#EXTM3U\nhttp://host/a.mp4\n", true},
        {"segment list after blank lines", "\r\n\n  #EXTM3U\n#EXT-X-VERSION:3\n", true},
        {"asx in UTF-8 with a mark", "\xEF\xBB\xBF<ASX version=\"3.0\"/>", true},
        {"asx in UTF-16", "\xFF\xFE<\0A\0S\0X\0"s, true},
        {"manifest", "<?xml version=\"1.0\"?><MPD/>", true},
        {"pls", "[playlist]\nFile1=http://host/a\n", true},
        {"bare address", "rtsp://host/stream\n", true},
        // Recordings: a box size of 60 is "<" once its zeros are passed.
        {"mp4",
         "\0\0\0\x3C"
         "ftypisom"s +
             std::string(52, '\0'),
         false},
        {"transport stream", "\x47\x40\x00\x10"s + std::string(184, '\xff'), false},
        {"program stream", "\0\0\x01\xBA"s + std::string(10, '\0'), false},
        {"avi", "RIFF\x10\0\0\0AVI LIST"s, false},
        {"asf", "\x30\x26\xB2\x75\x8E\x66\xCF\x11"s, false},
        {"a name without an address", "CAR01_20150612_0001.mp4\n", false},
        {"empty", "", false},
    };
    // One folder holds every case, each in a file named after its case.
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.File(std::string(c.name) + ".mp4", c.content);
        EXPECT_EQ(HoldsAddressList(path), c.list) << c.name;
    }
    // A file that does not exist is not taken for a list.
    EXPECT_FALSE(HoldsAddressList(folder.Path("none.mp4")));
}

} // namespace
