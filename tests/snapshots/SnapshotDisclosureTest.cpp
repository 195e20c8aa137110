// A snapshot saved is one entry of its package's disclosure record: the
// picture with the hash sha256sum prints, the recording, its frame and
// clock time; a snapshot of a recording outside the open package is
// entered nowhere.

#include "snapshots/SnapshotDisclosure.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/PackageReviewIdentity.h"
#include "snapshots/CSnapShot.h"
#include "support/FolderState.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(SnapshotDisclosure, ASavedSnapshotOfThePackageIsOneEntry)
{
    qvvtest::TempFolder folder{"qvvsnapdisclose"};
    // The old value is kept so that the test's last line can put it back. An unset variable comes
    // back as an empty string.
    const std::string strOld = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const std::string strPackage = folder.Folder("package");
    CSnapshotRequest request;
    // The recording lies inside the package folder, so the entry's source is expected as its path
    // relative to the package, EVENT1/front_20150611154500.mp4.
    request.strSourcePath =
        QString::fromStdString(folder.File("package/EVENT1/front_20150611154500.mp4", "front recording"));
    // With a frame noted, frame 17 and a count of 24 are expected to come out as the text "frame
    // 17 of 24".
    request.bFrameNoted = true;
    request.nFrame = 17;
    request.nFrameCount = 24;
    // The entry's times field is expected to hold this text unchanged, note included.
    request.strClockTime = QStringLiteral("2015-06-11 15:45:01.333 (camera clock, from the file name)");
    // The saved file only holds a short text, not a real PNG. The entry's hash is checked against
    // sha256sum, so the content's format does not matter.
    const std::string strSaved = folder.File("out/still.png", "the picture");
    QueueSnapshotDisclosure(request, QString::fromStdString(strSaved), QString::fromStdString(strPackage));
    // Another package open than the recording's: not entered.
    QueueSnapshotDisclosure(request, QString::fromStdString(strSaved),
                            QString::fromStdString(folder.Folder("other-package")));
    // The record is read only after this wait, once both queued disclosures have had their turn.
    WaitForDisclosures();

    const CDisclosureRecord record(CReviewStore::ReviewsFolder(), PackageReviewIdentity(strPackage).sha256,
                                   "package");
    // Exactly one entry shows that the call made with the other package open added nothing here.
    // Problem() is printed if the count is wrong.
    ASSERT_EQ(record.Entries().size(), 1u) << record.Problem();
    const DisclosureEntry& entry = record.Entries()[0];
    EXPECT_EQ(entry.kind, DisclosureKind::snapshot);
    ASSERT_EQ(entry.files.size(), 1u);
    // sha256sum prints 64 hex characters and then the file name, so substr(0, 64) keeps only the
    // hash.
    EXPECT_EQ(entry.files[0].sha256, qvvtest::RunProgram("sha256sum", {strSaved}).out.substr(0, 64));
    EXPECT_EQ(entry.frames, "frame 17 of 24");
    EXPECT_EQ(entry.times, request.strClockTime.toStdString());
    ASSERT_EQ(entry.sources.size(), 1u);
    EXPECT_EQ(entry.sources[0].file, "EVENT1/front_20150611154500.mp4");
    ::setenv("XDG_DATA_HOME", strOld.c_str(), 1);
}

// A snapshot page printed to a PDF file is one entry with the file's hash;
// one printed on a printer is one with the printer's name and its page and
// no file. The package stays as it was.
TEST(SnapshotDisclosure, APrintedPageIsOneEntryWithItsFileOrItsPrinter)
{
    qvvtest::TempFolder folder{"qvvpagedisclose"};
    const std::string strOld = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const std::string strPackage = folder.Folder("package");
    CSnapshotRequest request;
    request.strPath = QString::fromStdString(folder.Path("still.png"));
    // A real 64 by 48 PNG is written so that LoadPicture below has a picture it can read.
    QImage(64, 48, QImage::Format_RGB32).save(request.strPath, "PNG");
    request.strSourcePath =
        QString::fromStdString(folder.File("package/EVENT1/front_20150611154500.mp4", "front recording"));
    request.bFrameNoted = true;
    request.nFrame = 5;
    request.nFrameCount = 9;
    // This state is compared with the package at the end, to show that printing and recording
    // changed no byte of it.
    const auto before = qvvtest::FolderState(strPackage);
    const QStringList arrEvidence{QString::fromStdString(strPackage)};

    CSnapShot snapshot(request);
    ASSERT_TRUE(snapshot.LoadPicture());
    const std::string strPdf = folder.Folder("out") + "/page.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(strPdf));
    // PrintAndRecord writes the PDF and gives the first of the two entries checked below, the one
    // with the file.
    ASSERT_TRUE(snapshot.PrintAndRecord(printer, arrEvidence));
    // An empty second argument and a printer name give the paper entry. The name is kept as given,
    // markup and all.
    QueueSnapshotPageDisclosure(request, {}, QStringLiteral("Office <b>3</b>"), arrEvidence[0]);
    WaitForDisclosures();

    const CDisclosureRecord record(CReviewStore::ReviewsFolder(), PackageReviewIdentity(strPackage).sha256,
                                   "package");
    // The entries are expected in the order they were queued: the PDF first, then the paper.
    ASSERT_EQ(record.Entries().size(), 2u) << record.Problem();
    const DisclosureEntry& file = record.Entries()[0];
    EXPECT_EQ(file.kind, DisclosureKind::snapshotPage);
    ASSERT_EQ(file.files.size(), 1u);
    EXPECT_EQ(file.files[0].path, strPdf);
    EXPECT_EQ(file.files[0].sha256, qvvtest::RunProgram("sha256sum", {strPdf}).out.substr(0, 64));
    // The recorded size must equal the PDF's size on disk, cast to the entry's 64-bit type.
    EXPECT_EQ(file.files[0].size, static_cast<std::int64_t>(std::filesystem::file_size(strPdf)));
    EXPECT_FALSE(file.IsPrint());
    EXPECT_EQ(file.frames, "frame 5 of 9");
    ASSERT_EQ(file.sources.size(), 1u);
    EXPECT_EQ(file.sources[0].file, "EVENT1/front_20150611154500.mp4");
    const DisclosureEntry& paper = record.Entries()[1];
    EXPECT_EQ(paper.kind, DisclosureKind::snapshotPage);
    // A page printed on paper leaves no file, so the entry lists none and names its printer and
    // page count instead.
    EXPECT_TRUE(paper.files.empty());
    EXPECT_EQ(paper.printer, "Office <b>3</b>");
    EXPECT_EQ(paper.pages, 1);
    EXPECT_EQ(qvvtest::FolderState(strPackage), before);
    ::setenv("XDG_DATA_HOME", strOld.c_str(), 1);
}

} // namespace
