// The program's own reading of a package's .asx playlists: which entries name
// a file of the package, and why the others are not opened.

#include "LibraryTestTree.h"

#include "library/CAsxPlaylist.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

// Builds a package with one event folder holding a clip, a link to it, a link leading outside, a
// second playlist and a named pipe, so each refusal has something real to point at.
class AsxPlaylistTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // m_package is the package root given to Read as the bound for every entry.
        m_package = m_root.Folder("pkg");
        m_clip = m_root.File("pkg/CAR01_20150612_1/cam1/clip.mp4", "video");
        m_root.File("outside.mp4", "not the package's");
        // escape.mp4 lies in the package by name, but its target lies outside.
        m_root.Link("pkg/CAR01_20150612_1/cam1/escape.mp4", m_root.Path("outside.mp4"));
        m_root.Link("pkg/CAR01_20150612_1/cam1/inside.mp4", m_clip);
        m_root.File("pkg/CAR01_20150612_1/other.asx", "<asx/>");
        // A named pipe: something is there, but it is no regular file.
        ASSERT_EQ(::mkfifo(m_root.Path("pkg/CAR01_20150612_1/cam1/fifo.mp4").c_str(), 0644), 0);
    }

    // A playlist in the event folder with these entries.
    std::string Playlist(const std::string& body)
    {
        // Each call rewrites the same playlist in the event folder, so relative references resolve
        // from pkg/CAR01_20150612_1.
        return m_root.File("pkg/CAR01_20150612_1/CAR01_20150612_0001.asx",
                           "<ASX version=\"3.0\">" + body + "</ASX>");
    }

    TempFolder m_root;
    std::string m_package;
    std::string m_clip;
};

TEST_F(AsxPlaylistTest, EachEntryNamesAFileOfThePackageOrSaysWhyNot)
{
    const std::string clip = m_clip;
    const struct {
        std::string reference;
        std::string path; // empty: refused with `refusal`
        std::string refusal;
    } cases[] = {
        {"cam1/clip.mp4", clip, ""},
        {"  cam1\\clip.mp4 ", clip, ""}, // written where "\" separates folders
        {"cam1/inside.mp4", clip, ""},   // a link that stays inside
        {"file://" + clip, clip, ""},
        {"file://localhost" + clip, clip, ""},
        {"http://127.0.0.1:8765/beacon.mp4", "", "names a network address, not opened"},
        {"HTTPS://example.org/a.mp4", "", "names a network address, not opened"},
        {"smb://server/share/a.mp4", "", "names a network address, not opened"},
        {"mms://server/a.wmv", "", "names a network address, not opened"},
        {"\\\\server\\share\\a.mp4", "", "names a network address, not opened"},
        {"file://server/share/a.mp4", "", "names a network address, not opened"},
        {"v4l2:///dev/video0", "", "names a device or another source, not opened"},
        {"dvd:///dev/sr0", "", "names a device or another source, not opened"},
        {"file:///etc/passwd", "", "names a file outside the package, not opened"},
        {"/etc/passwd", "", "names a file outside the package, not opened"},
        {"../../outside.mp4", "", "names a file outside the package, not opened"},
        {"cam1/escape.mp4", "", "names a file outside the package, not opened"},
        {"cam1/fifo.mp4", "", "names no regular file, not opened"},
        {"cam1/none.mp4", "", "names a file the package does not hold"},
        {"other.asx", "", "names another playlist, not followed"},
        {"", "", "names nothing"},
    };
    // Every reference becomes one entry of one playlist, so entries come back in case order.
    std::string body;
    for (const auto& c : cases)
        body += "<Entry><Ref href=\"" + c.reference + "\"/></Entry>";
    CAsxPlaylist playlist;
    ASSERT_TRUE(playlist.Read(Playlist(body), m_package)) << playlist.Error();
    // Each case gives exactly one entry; refused entries stay in the list beside the playable
    // ones.
    ASSERT_EQ(playlist.Entries().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].reference);
        EXPECT_EQ(playlist.Entries()[i].path, cases[i].path);
        EXPECT_EQ(playlist.Entries()[i].refusal, cases[i].refusal);
    }
    // The first five cases all resolve to the clip, and PlayablePaths keeps exactly those, repeats
    // included.
    EXPECT_EQ(playlist.PlayablePaths(), std::vector<std::string>(5, clip));
    // Refusal texts number entries from 1 and quote the reference, so the HTTP case is entry 6.
    EXPECT_EQ(playlist.RefusalTexts().front(),
              "entry 6 (http://127.0.0.1:8765/beacon.mp4) names a network address, not opened");
}

TEST_F(AsxPlaylistTest, EntriesAreFoundWhereverTheyStandAndAlternativesFallBackToTheLocalFile)
{
    CAsxPlaylist playlist;
    // Element names match in any letter case. An entry nested in repeat elements is found. An
    // entry with several ref elements takes the first allowed one.
    ASSERT_TRUE(
        playlist.Read(Playlist("<title>x</title>"
                               "<entry><ref href=\"http://host/a.mp4\"/><ref href=\"cam1/clip.mp4\"/></entry>"
                               "<repeat count=\"2\"><repeat><ENTRY><REF HREF=\"cam1/clip.mp4\"/></ENTRY>"
                               "</repeat></repeat>"
                               "<EntryRef href=\"http://host/more.asx\"/>"
                               "<entry><ref href=\"ftp://host/a.mp4\"/><ref href=\"/etc/passwd\"/></entry>"),
                      m_package));
    // Four entries: the repeated entry counts once, whatever its count.
    ASSERT_EQ(playlist.Entries().size(), 4u);
    EXPECT_EQ(playlist.Entries()[0].path, m_clip);
    EXPECT_EQ(playlist.Entries()[1].path, m_clip);
    EXPECT_EQ(playlist.Entries()[2].refusal, "names another playlist, not followed");
    // With no alternative allowed, the first one's reason is given.
    EXPECT_EQ(playlist.Entries()[3].reference, "ftp://host/a.mp4");
    EXPECT_EQ(playlist.Entries()[3].refusal, "names a network address, not opened");
}

TEST_F(AsxPlaylistTest, APlaylistOfNoPackageKeepsItsEntriesToItsOwnFolder)
{
    m_root.File("pkg/CAR01_20150612_1/cam2/b.mp4", "video");
    const std::string list = m_root.File("pkg/CAR01_20150612_1/cam1/list.asx",
                                         "<asx><entry><ref href=\"clip.mp4\"/></entry>"
                                         "<entry><ref href=\"../cam2/b.mp4\"/></entry></asx>");
    CAsxPlaylist playlist;
    // With no package, the playlist's own folder is the bound, so ../cam2/b.mp4 is refused.
    ASSERT_TRUE(playlist.Read(list, ""));
    EXPECT_EQ(playlist.Entries()[0].path, m_clip);
    EXPECT_EQ(playlist.Entries()[1].refusal, "names a file outside the package, not opened");
    // Inside the package, the package is the bound.
    ASSERT_TRUE(playlist.Read(list, m_package));
    EXPECT_EQ(playlist.PlayablePaths().size(), 2u);
    // Named from the working folder, its folder is the bound all the same.
    const WorkingDirectoryGuard guard;
    std::filesystem::current_path(m_root.Path("pkg/CAR01_20150612_1/cam1"));
    // A relative playlist name is found from the working folder, and its own folder still bounds
    // the entries.
    ASSERT_TRUE(playlist.Read("list.asx", ""));
    EXPECT_EQ(playlist.Entries()[0].path, m_clip);
    EXPECT_EQ(playlist.Entries()[1].refusal, "names a file outside the package, not opened");
}

TEST_F(AsxPlaylistTest, WhatIsNoReadablePlaylistIsRefusedWithTheReason)
{
    m_root.Link("pkg/CAR01_20150612_1/linked.asx", m_root.File("elsewhere.asx", "<asx/>"));
    // error is only the start of the expected message; for unreadable XML the text after the
    // prefix varies and is not compared.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {m_root.File("pkg/a.asx", "<asx><entry><ref href=\"x\"/></asx>"),
         "not a playlist that can be read: "},
        {m_root.File("pkg/b.asx", "[Reference]\nRef1=http://host/a.mp4\n"),
         "not a playlist that can be read: "},
        {m_root.File("pkg/c.asx", "<html/>"), "not a playlist that can be read: no ASX element"},
        {m_root.File("pkg/d.asx", "<asx>" + std::string(CAsxPlaylist::kMaxFileBytes, ' ') + "</asx>"),
         "larger than a playlist can be"},
        {m_root.Path("pkg/CAR01_20150612_1/linked.asx"), "leads out of the package, not read"},
        {m_root.Path("pkg/none.asx"), "missing"},
    };
    for (const auto& c : cases) {
        CAsxPlaylist playlist;
        EXPECT_FALSE(playlist.Read(c.path, m_package)) << c.path;
        // Only the expected prefix is compared; a shorter Error() fails.
        EXPECT_EQ(playlist.Error().substr(0, c.error.size()), c.error) << c.path << ": " << playlist.Error();
        // A refused playlist keeps no entries.
        EXPECT_TRUE(playlist.Entries().empty());
    }
    // Entries past the limit are not read.
    std::string body;
    // kMaxEntries + 5 allowed entries: Read still succeeds but keeps only the first kMaxEntries.
    for (std::size_t i = 0; i < CAsxPlaylist::kMaxEntries + 5; ++i)
        body += "<entry><ref href=\"cam1/clip.mp4\"/></entry>";
    CAsxPlaylist many;
    ASSERT_TRUE(many.Read(Playlist(body), m_package));
    EXPECT_EQ(many.Entries().size(), CAsxPlaylist::kMaxEntries);
}

} // namespace
