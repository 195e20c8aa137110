/*
 * Tests how a review identifies its package and its marked files, how markers are exported as CSV,
 * and where review output may be written. A package's identity is the SHA-256 of its checksum list
 * when it has one; without a list it comes from file paths and sizes. HashMarkedFiles and
 * StateOfMarkedFile then judge each marked file against the hash stored in its marker. The CSV
 * test pins the header and the escaping. WriteReviewOutput is checked for refusing the package,
 * replacing a link and refusing a FIFO.
 */
#include "review/MarkedFiles.h"
#include "review/ReviewDocument.h"
#include "review/PackageReviewIdentity.h"
#include "review/ReviewOutput.h"

#include "ReviewTestSupport.h"
#include "integrity/CSha256.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using qvvtest::ReadFile;
using qvvtest::SampleMarker;
using qvvtest::TempFolder;

// Flips the lowest bit of the byte at offset 3 in place and keeps the file's size. For "video
// bytes" the 'e' becomes 'd'. One stream both reads and writes, hence the separate seekg and
// seekp.
void ChangeOneByte(const std::string& strPath)
{
    std::fstream file(strPath, std::ios::in | std::ios::out | std::ios::binary);
    char c = 0;
    file.seekg(3);
    file.get(c);
    file.seekp(3);
    file.put(static_cast<char>(c ^ 1));
}

TEST(ReviewIdentity, AChangedByteKeepsThePackageButFlagsTheMarkedFile)
{
    // Runs once with a checksum list and once without, the two ways the identity is derived.
    for (const bool bWithList : {true, false}) {
        SCOPED_TRACE(bWithList ? "with a checksum list" : "without one");
        TempFolder folder;
        const std::string strVideo = folder.File("pkg/Event1/BWC21/Video-1.mp4", "video bytes");
        folder.File("pkg/Event1/log.xml", "<log/>");
        if (bWithList)
            folder.File("pkg/manifest-sha256.txt", "listed\n");
        const std::string strPackage = folder / "pkg";

        const ReviewIdentity identity = PackageReviewIdentity(strPackage);
        // 64 hex characters is a SHA-256 digest; if the identity failed, its error is printed.
        ASSERT_EQ(identity.sha256.size(), 64u) << identity.error;
        if (bWithList) {
            // With a list, the identity is the digest of the list's text alone.
            EXPECT_EQ(identity.sha256, CSha256::OfText("listed\n"));
            EXPECT_EQ(identity.source, "checksum list manifest-sha256.txt");
        } else {
            EXPECT_EQ(identity.source, "file paths and sizes");
        }

        Marker marker = SampleMarker("Event1/BWC21/Video-1.mp4", 17, "door", CSha256::OfText("video bytes"));
        const std::vector<Marker> markers{marker};
        // HashMarkedFiles maps each marked path to what it found. The hash stored in the marker
        // matches the untouched file.
        EXPECT_EQ(StateOfMarkedFile(marker, HashMarkedFiles(strPackage, markers)[marker.file]),
                  MarkedFileState::unchanged);

        // Same size with one byte different: the identity stays the same, but the marked file no
        // longer matches its stored hash.
        ChangeOneByte(strVideo);
        EXPECT_EQ(PackageReviewIdentity(strPackage).sha256, identity.sha256);
        EXPECT_EQ(StateOfMarkedFile(marker, HashMarkedFiles(strPackage, markers)[marker.file]),
                  MarkedFileState::changed);

        // A missing marked file also counts as changed, not as unknown.
        std::filesystem::remove(strVideo);
        EXPECT_EQ(StateOfMarkedFile(marker, HashMarkedFiles(strPackage, markers)[marker.file]),
                  MarkedFileState::changed);
        // Without a list another set of files is another package.
        if (!bWithList) {
            EXPECT_NE(PackageReviewIdentity(strPackage).sha256, identity.sha256);
        }
    }
}

TEST(ReviewIdentity, OnlyThePackagesOwnFilesCount)
{
    TempFolder folder;
    folder.File("pkg/Event1/Video-1.mp4", "video bytes");
    const std::string strPackage = folder / "pkg";
    // Identity before any link exists, compared with the identity after the links are added.
    const std::string strBefore = PackageReviewIdentity(strPackage).sha256;
    // A link out of the package is neither followed nor listed; a marker on
    // its path is not read through it.
    folder.File("outside/secret.mp4", "not the package's");
    folder.Link("pkg/Event1/link.mp4", folder / "outside/secret.mp4");
    folder.Link("pkg/outdir", folder / "outside");
    EXPECT_EQ(PackageReviewIdentity(strPackage).sha256, strBefore);
    // The hash is right, yet a marker reached through a link out of the package is unknown, not
    // unchanged.
    const Marker marker = SampleMarker("Event1/link.mp4", 1, "x", CSha256::OfText("not the package's"));
    EXPECT_EQ(StateOfMarkedFile(marker, HashMarkedFiles(strPackage, {marker})[marker.file]),
              MarkedFileState::unknown);
    // A path that climbs out of the package with .. is also unknown.
    const Marker climbing =
        SampleMarker("../outside/secret.mp4", 1, "x", CSha256::OfText("not the package's"));
    EXPECT_EQ(StateOfMarkedFile(climbing, HashMarkedFiles(strPackage, {climbing})[climbing.file]),
              MarkedFileState::unknown);
}

TEST(ReviewExport, CsvKeepsEveryCellWholeAndNoneReadsAsAFormula)
{
    // A file name with a comma and a title starting with = exercise quoting and formula guarding.
    Marker marker = SampleMarker("Event1/a,b.mp4", 17, "=HYPERLINK(\"x\")");
    marker.note = "line one\nline \"two\"";
    marker.end = marker.start;
    marker.end->frame = 20;
    Marker plain = SampleMarker("v.mp4", 2, "-1 step");
    // This marker has no clock time and no end, so those cells must come out empty.
    plain.start.clockTimeUs.reset();
    plain.start.clockSource = "no clock time";
    const std::string csv = MarkersToCsv({marker, plain});
    const std::string strHeader = csv.substr(0, csv.find("\r\n"));
    EXPECT_EQ(strHeader, "camera,file,sha256,frame count,frame,media time,clock time,clock source,end frame,"
                         "end media time,end clock time,end clock source,title,note,author,created");
    // A cell containing a comma is quoted whole.
    EXPECT_NE(csv.find(",\"Event1/a,b.mp4\","), std::string::npos) << csv;
    // The title gets a leading apostrophe so it cannot read as a formula. Its inner quotes are
    // doubled, and the note's newline stays inside its quotes.
    EXPECT_NE(csv.find(",\"'=HYPERLINK(\"\"x\"\")\",\"line one\nline \"\"two\"\"\","), std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",17,00:00:01.333,2015-06-11 15:45:01.333,\"camera clock, from the file name\",20,"),
              std::string::npos)
        << csv;
    // Rows end in CRLF. An empty clock time leaves its cell empty and an absent end leaves four
    // empty cells. A title starting with - gets an apostrophe but, with no comma or quote in it,
    // is not quoted.
    EXPECT_NE(csv.find("\r\nBWC21,v.mp4," + std::string(64, 'a') +
                       ",24,2,00:00:00.083,,no clock time,,,,,'-1 step,"),
              std::string::npos)
        << csv;
}

TEST(ReviewExport, OutputsKeepOutOfThePackageReplaceALinkAndRefuseAFifo)
{
    TempFolder folder;
    const std::string strPackage = folder.Folder("pkg");
    // A link to the package, so a path that goes through it must be refused too.
    folder.Link("into-package", strPackage);
    for (const std::string& strInside : {folder / "pkg/markers.json", folder / "into-package/markers.json"}) {
        EXPECT_NE(WriteReviewOutput(strInside, "{}", strPackage).find("nothing is ever written into it"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(strPackage + "/markers.json"));
    }

    const std::string strTarget = folder.File("target.txt", "kept");
    const std::string strLink = folder.Link("markers.csv", strTarget);
    // An empty string means success. The link is replaced by a regular file, so the text never
    // reaches the link's target.
    EXPECT_EQ(WriteReviewOutput(strLink, "a,b\r\n", strPackage), "");
    EXPECT_EQ(ReadFile(strTarget), "kept");
    EXPECT_FALSE(std::filesystem::is_symlink(strLink));
    EXPECT_EQ(ReadFile(strLink), "a,b\r\n");

    const std::string strFifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    // The FIFO is refused and left where it was.
    EXPECT_NE(WriteReviewOutput(strFifo, "x", strPackage).find("not a regular file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_fifo(strFifo));
}

} // namespace
