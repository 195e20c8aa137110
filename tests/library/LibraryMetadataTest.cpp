/*
 * Checks how left and right audio labels are read from XML metadata. CVideoMetadata parses a
 * document, and Resolve picks the labels for a wanted stream number. CVideoFile::LoadMetadata
 * finds a metadata file for a video folder, and CMetadataReader::NamedLabelsFor reports labels
 * only when a file names a microphone. LoadVideoLibrary gives each scanned video the labels of its
 * own folder. The expected values are the rules a change must keep, such as "Wireless" and "Cabin"
 * standing for a side that no stream names.
 */
#include "library/CJFile.h"
#include "library/CMetadataReader.h"
#include "library/CVideoFile.h"
#include "library/CVideoMetadata.h"
#include "library/VideoLibrary.h"

#include "LibraryTestTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// Two streams that each name both sides. The folder tests reuse it: a camera folder ending in "1"
// gets stream 1, one ending in "2" gets stream 2, and any other number falls through to stream 2,
// the last one.
const std::string kTwoStreams = R"(<?xml version="1.0"?>
<recording>
  <stream num="1" audio-left="Officer mic" audio-right="Dash mic"/>
  <stream num="2" audio-left="Rear mic" audio-right="Cage mic"/>
</recording>)";

// One Resolve case: a trace name, the document, the wanted stream number as text, and the labels
// expected.
struct ResolveCase {
    const char* what;
    std::string xml;
    std::string wanted;
    AudioLabels labels;
};

TEST(LibraryMetadata, ResolvesTheLabelsOfTheWantedStream)
{
    // The cases pin down the walk Resolve performs: stream elements are visited in document order,
    // each one's audio attributes overwrite the running labels, and the walk stops at the first
    // stream whose num matches. With no match the last stream's values stand, so wanted "3" in
    // kTwoStreams gives "Rear mic" and "Cage mic", and num "12" does not match "2". Element and
    // attribute names must match in case, so in the mixed-case case only audio-right="z" counts.
    const ResolveCase cases[] = {
        {"second stream matches", kTwoStreams, "2", {"Rear mic", "Cage mic"}},
        {"first stream matches", kTwoStreams, "1", {"Officer mic", "Dash mic"}},
        {"no match keeps the last stream", kTwoStreams, "3", {"Rear mic", "Cage mic"}},
        {"two-digit numbers never match",
         R"(<m><stream num="12" audio-left="L12" audio-right="R12"/><stream num="7" audio-left="L7" audio-right="R7"/></m>)",
         "2",
         {"L7", "R7"}},
        {"missing right carries over from an earlier stream",
         R"(<m><stream num="1" audio-left="L1" audio-right="R1"/><stream num="2" audio-left="L2"/></m>)",
         "2",
         {"L2", "R1"}},
        {"missing right in a first match stays the default",
         R"(<m><stream num="1" audio-left="L1"/></m>)",
         "1",
         {"L1", "Cabin"}},
        {"the search stops at the match",
         R"(<m><stream num="1" audio-left="L1" audio-right="R1"/><stream audio-left="later"/></m>)",
         "1",
         {"L1", "R1"}},
        {"a stream without a number keeps the earlier number",
         R"(<m><stream num="2" audio-left="L2"/><stream audio-left="unnumbered" audio-right="R"/></m>)",
         "9",
         {"unnumbered", "R"}},
        {"streams anywhere in the document",
         R"(<a><b><c><stream num="2" audio-left="deep"/></c></b></a>)",
         "2",
         {"deep", "Cabin"}},
        {"names are case-sensitive",
         R"(<m><Stream num="2" audio-left="x"/><stream NUM="2" Audio-Left="y" audio-right="z"/></m>)",
         "2",
         {"Wireless", "z"}},
        {"entities are resolved",
         R"(<m><stream num="1" audio-left="Mic &amp; &#x41;"/></m>)",
         "1",
         {"Mic & A", "Cabin"}},
        {"no streams", R"(<m><other num="1" audio-left="x"/></m>)", "1", {"Wireless", "Cabin"}},
        {"non-ASCII labels",
         "<m><stream num=\"1\" audio-left=\"Funk \xC3\xBC\"/></m>",
         "1",
         {"Funk \xC3\xBC", "Cabin"}},
    };
    // SCOPED_TRACE adds the case's name to any failure inside this iteration.
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVideoMetadata metadata;
        // ASSERT_TRUE returns from the whole test on a failed parse, so the cases after it do not
        // run.
        ASSERT_TRUE(metadata.Parse(c.xml));
        EXPECT_EQ(metadata.Resolve(c.wanted), c.labels);
    }
}

// Each failed parse must leave the object as if nothing had been read: no streams and the default
// labels.
TEST(LibraryMetadata, MalformedDocumentsGiveNoStreams)
{
    // The length argument keeps the embedded NUL; the char-pointer constructor would stop at it
    // and leave just "<m>".
    for (const std::string& text : {std::string("<m><stream num=\"2\" audio-left=\"x\">"), std::string(""),
                                    std::string("not xml"), std::string("<m>\0</m>", 8)}) {
        CVideoMetadata metadata;
        EXPECT_FALSE(metadata.Parse(text)) << text;
        EXPECT_EQ(metadata.GetStreamCount(), 0);
        EXPECT_EQ(metadata.Resolve("2"), AudioLabels{});
    }
}

TEST(LibraryMetadata, ReadsLargeDeeplyNestedDocumentsBelowTheSizeLimit)
{
    const int depth = 1000000; // far deeper than any recursive walk could go
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += R"(<stream num="2" audio-left="deep"/>)";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    // The text is about 7 MB: three bytes per opening tag and four per closing tag, a million of
    // each. Staying under kMaxFileBytes makes this a test of depth, not of the size limit.
    ASSERT_LT(text.size(), CVideoMetadata::kMaxFileBytes);

    CVideoMetadata metadata;
    ASSERT_TRUE(metadata.Parse(text));
    EXPECT_EQ(metadata.Resolve("2"), (AudioLabels{"deep", "Cabin"}));
}

// Loads a folder's metadata through a fresh CVideoFile, so no labels carry over between calls, and
// returns the two labels it ends with.
AudioLabels LabelsFor(const std::string& folder)
{
    CVideoFile file;
    file.LoadMetadata(folder);
    return {file.GetAudioLeft(), file.GetAudioRight()};
}

// A metadata file in the folder itself wins; otherwise the parent's file is used, and the wanted
// stream comes from the folder's name.
TEST(LibraryMetadata, FindsTheFileInTheFolderElseInItsParent)
{
    TempFolder tree;
    tree.File("E/meta.xml", kTwoStreams);
    tree.Folder("E/1");
    tree.File("E/2/own.XML", R"(<m><stream num="2" audio-left="own"/></m>)");
    tree.File("E/3/b.xml", R"(<m><stream num="3" audio-left="b"/></m>)");
    tree.File("E/3/A.xml", R"(<m><stream num="3" audio-left="A first"/></m>)");
    tree.Folder("lonely/2");

    // E/1 has no file of its own, so E/meta.xml is read and stream 1 is picked.
    EXPECT_EQ(LabelsFor(tree.Path("E/1")), (AudioLabels{"Officer mic", "Dash mic"}));
    // The folder's own file wins over its parent's, and the extension matches in any case, as
    // "own.XML" shows.
    EXPECT_EQ(LabelsFor(tree.Path("E/2")), (AudioLabels{"own", "Cabin"}));
    // With two candidates in one folder, A.xml is read rather than b.xml.
    EXPECT_EQ(LabelsFor(tree.Path("E/3")), (AudioLabels{"A first", "Cabin"}));
    // No file in the folder or its parent, and a folder that does not exist, both give the
    // defaults without failing.
    EXPECT_EQ(LabelsFor(tree.Path("lonely/2")), AudioLabels{});
    EXPECT_EQ(LabelsFor(tree.Path("missing/2")), AudioLabels{});
}

// The microphones' names only where a metadata file gives them: a file
// that names none, or no file, gives none (the defaults are no names).
TEST(LibraryMetadata, NamedLabelsOnlyWhereTheMetadataNamesAMicrophone)
{
    TempFolder tree;
    tree.File("E/meta.xml", kTwoStreams);
    tree.Folder("E/1");
    tree.File("E/2/own.xml", R"(<m><stream num="2" audio-right="own right"/></m>)");
    tree.File("unnamed/2/meta.xml", R"(<m><stream num="2" camera="Front"/></m>)");
    tree.Folder("lonely/2");
    // E/2's file names only the right side, so the left is "Wireless". The stream in unnamed/2 has
    // attributes but no audio ones, so it counts as naming nothing, the same as having no file.
    const struct {
        const char* folder;
        std::optional<AudioLabels> labels;
    } cases[] = {
        {"E/1", AudioLabels{"Officer mic", "Dash mic"}},
        {"E/2", AudioLabels{"Wireless", "own right"}},
        {"unnamed/2", std::nullopt},
        {"lonely/2", std::nullopt},
    };
    // Each case gets a fresh CJFile and a reader built over it.
    for (const auto& c : cases) {
        CJFile files;
        CMetadataReader reader(files);
        EXPECT_EQ(reader.NamedLabelsFor(tree.Path(c.folder)), c.labels) << c.folder;
    }
}

// Every file here sits under a metadata name but cannot give labels: a broken document, an empty
// one, a folder, a FIFO and a file far too large.
TEST(LibraryMetadata, UnusableFilesKeepTheDefaults)
{
    TempFolder tree;
    tree.File("malformed/2/meta.xml", "<recording><stream num=\"2\" audio-left=\"x\">");
    tree.File("empty/2/meta.xml", "");
    tree.Folder("folder/2/meta.xml");
    tree.Folder("pipe/2");
    ASSERT_EQ(mkfifo(tree.Path("pipe/2/meta.xml").c_str(), 0600), 0); // opening must not wait for a writer
    // Larger than any metadata file, sparse so it costs no disk.
    const std::string huge = tree.File("huge/2/meta.xml", "<m><stream num=\"2\" audio-left=\"x\"/>");
    // truncate extends the file to 2 GiB while its start still holds a valid stream 2. The default
    // result therefore shows the file is turned away as a whole, not read up to a limit.
    ASSERT_EQ(truncate(huge.c_str(), 2LL * 1024 * 1024 * 1024), 0);

    for (const char* folder : {"malformed/2", "empty/2", "folder/2", "pipe/2", "huge/2"})
        EXPECT_EQ(LabelsFor(tree.Path(folder)), AudioLabels{}) << folder;
}

TEST(LibraryMetadata, NeverChangesTheWorkingDirectory)
{
    TempFolder tree;
    tree.File("pkg/E/meta.xml", kTwoStreams);
    tree.File("pkg/E/2/a_20150612_1.ts");
    tree.Folder("elsewhere");

    WorkingDirectoryGuard guard;
    // The working directory is moved to an unrelated folder and recorded. Lookups that hit a file,
    // lookups that miss one, and a full scan must all leave it as recorded.
    std::filesystem::current_path(tree.Path("elsewhere"));
    const std::filesystem::path before = std::filesystem::current_path();
    // pkg/E/2 has no file of its own, so stream 2 of E/meta.xml gives "Rear mic".
    EXPECT_EQ(LabelsFor(tree.Path("pkg/E/2")).left, "Rear mic");
    EXPECT_EQ(LabelsFor(tree.Path("pkg/none")), AudioLabels{});
    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    EXPECT_EQ(library.GetSize(), 1);
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(LibraryMetadata, EveryVideoOfAScanGetsTheLabelsOfItsOwnFolder)
{
    TempFolder tree;
    // One file in the event folder serves cameras 1, 2 and 3; camera 4 has its own.
    tree.File("pkg/E/meta.xml", kTwoStreams);
    // Cameras 1 and 2 match their streams. Camera 3 matches none, so it takes the labels of stream
    // 2, the last in the file.
    for (const char* camera : {"1", "2", "3"}) {
        tree.File(std::string("pkg/E/") + camera + "/a_20150612_1.ts");
        tree.File(std::string("pkg/E/") + camera + "/a_20150612_2.ts");
    }
    tree.File("pkg/E/4/a_20150612_1.ts");
    // cam.xml lies beside camera 4's video, so it wins over pkg/E/meta.xml; it names no right
    // side, hence "Cabin".
    tree.File("pkg/E/4/cam.xml", R"(<m><stream num="4" audio-left="Four"/></m>)");
    // A flat event: the wanted number is the event folder's last character.
    tree.File("pkg/Flat2/b_20150612_1.ts");
    tree.File("pkg/Flat2/meta.xml", kTwoStreams);
    tree.File("pkg/Flat1/c_20150612_1.ts");
    tree.File("pkg/Flat1/meta.xml", kTwoStreams);

    VideoLibrary library;
    LoadVideoLibrary(tree.Path("pkg"), library);
    // Labels are gathered in the order the library holds events, cameras and videos, so the
    // expected list also checks that event E comes before Flat1, and Flat1 before Flat2.
    std::vector<std::string> labels;
    for (const auto& event : library)
        for (const auto& directory : event->m_arrDirectories)
            for (const auto& file : directory->m_arrFiles)
                labels.push_back(directory->m_strName + ": " + file->GetAudioLeft() + " / " +
                                 file->GetAudioRight());
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "1: Officer mic / Dash mic",
                          "1: Officer mic / Dash mic",
                          "2: Rear mic / Cage mic",
                          "2: Rear mic / Cage mic",
                          "3: Rear mic / Cage mic",
                          "3: Rear mic / Cage mic",
                          "4: Four / Cabin",
                          "Flat1: Officer mic / Dash mic",
                          "Flat2: Rear mic / Cage mic",
                      }));
}

} // namespace
