/*
 * These tests cover HashFile's outcomes. A file read whole gets its SHA-256 and progress reports.
 * Anything that is not a regular file is refused unread, and links are refused when asked. With a
 * package folder set, files reached through it are read only if they resolve inside it. Failed
 * reads report their reason, and a file changed during the read or a cancelled read gets no hash.
 * CheckFile and VerificationText are checked to drop a handed-in hash, size and time for a file
 * that leads out of the package.
 */
#include "integrity/FileHash.h"
#include "integrity/CSha256.h"
#include "integrity/FileCheck.h"

#include "IntegrityTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(FileHash, DigestsMatchTheStandardVectors)
{
    // Known digests of the empty text and of "abc" anchor CSha256, which later tests use as the
    // expected value for hashed files.
    EXPECT_EQ(CSha256::OfText(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(CSha256::OfText("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(FileHash, FilesAcrossBlockBoundariesHashAsTheirWholeContent)
{
    TempFolder folder;
    // Sizes around one block: zero, one byte short of a block, exactly one block, and two blocks
    // plus a 7-byte remainder, so reads that end on and off a boundary are both covered.
    for (const std::size_t size :
         {std::size_t{0}, kHashBlockSize - 1, kHashBlockSize, 2 * kHashBlockSize + 7}) {
        const std::string content = PatternContent(size);
        const std::string path = folder.File("video.mp4", content);
        std::int64_t lastDone = -1;
        HashControl control;
        // Each progress call must report the whole file size as the total; the last done value it
        // sees is kept to check against the size.
        control.progress = [&](std::int64_t done, std::int64_t total) {
            EXPECT_EQ(total, static_cast<std::int64_t>(size));
            lastDone = done;
        };
        const FileHashResult result = HashFile(path, control);
        ASSERT_EQ(result.outcome, HashOutcome::hashed) << size;
        EXPECT_EQ(result.sha256, CSha256::OfText(content)) << size;
        EXPECT_EQ(result.identity.size, static_cast<std::int64_t>(size));
        // An empty file may get no progress call at all, so lastDone can stay at -1 and is checked
        // only for sizes above zero.
        if (size > 0) {
            EXPECT_EQ(lastDone, static_cast<std::int64_t>(size));
        }
    }
}

TEST(FileHash, WhatIsNoRegularFileIsNeverReadAndSaysWhy)
{
    TempFolder folder;
    const std::string fifo = folder / "camera.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    folder.Folder("folder.mp4");
    // The link points at a name that was never created, so it resolves to nothing and is expected
    // to be reported as missing.
    folder.Link("dangling.mp4", folder / "nowhere.mp4");
    folder.Link("device.mp4", "/dev/zero");

    const struct {
        std::string path;
        HashOutcome outcome;
        const char* text;
    } cases[] = {
        // A FIFO opened for reading would wait for a writer for ever.
        {fifo, HashOutcome::notRegular, "not a regular file"},
        // A device would be read without end.
        {"/dev/zero", HashOutcome::notRegular, "not a regular file"},
        {folder / "device.mp4", HashOutcome::notRegular, "not a regular file"},
        {folder / "folder.mp4", HashOutcome::notRegular, "not a regular file"},
        {folder / "missing.mp4", HashOutcome::missing, "missing"},
        {folder / "dangling.mp4", HashOutcome::missing, "missing"},
    };
    // For every case no hash is given, and the outcome text is the fixed wording expected for that
    // case.
    for (const auto& c : cases) {
        const FileHashResult result = HashFile(c.path);
        EXPECT_EQ(result.outcome, c.outcome) << c.path;
        EXPECT_EQ(HashOutcomeText(result), c.text) << c.path;
        EXPECT_TRUE(result.sha256.empty()) << c.path;
    }
}

TEST(FileHash, LinksAreRefusedWhenAskedFor)
{
    TempFolder folder;
    const std::string target = folder.File("real.mp4", "content");
    const std::string link = folder.Link("link.mp4", target);
    // By default a link is followed to its regular target; with refuseLinks the link itself is
    // notRegular while the target still hashes.
    EXPECT_EQ(HashFile(link).outcome, HashOutcome::hashed);
    HashControl control;
    control.refuseLinks = true;
    EXPECT_EQ(HashFile(link, control).outcome, HashOutcome::notRegular);
    EXPECT_EQ(HashFile(target, control).outcome, HashOutcome::hashed);
}

TEST(FileHash, AFileOfThePackageIsReadOnlyWhereItLeadsInsideThePackage)
{
    TempFolder outside;
    const std::string secret = outside.File("secret.mp4", "not the package's");
    TempFolder package;
    const std::string video = package.File("CAR12/1/a.mp4", "inside");
    package.Link("CAR12/1/inside.mp4", video);
    package.Link("CAR12/1/relative.mp4", "../../CAR12/1/a.mp4");
    package.Link("CAR12/1/escape.mp4", secret);
    package.Link("CAR12/2", outside.Root());
    package.Link("CAR12/1/dangling.mp4", package / "CAR12/1/none.mp4");

    HashControl control;
    control.packageDir = package.Root();
    const struct {
        std::string path;
        HashOutcome outcome;
    } cases[] = {
        {video, HashOutcome::hashed},
        {package / "CAR12/1/inside.mp4", HashOutcome::hashed},
        {package / "CAR12/1/relative.mp4", HashOutcome::hashed},
        {package / "CAR12/1/escape.mp4", HashOutcome::outsidePackage},
        {package / "CAR12/2/secret.mp4", HashOutcome::outsidePackage},
        {secret, HashOutcome::outsidePackage},
        {package / "CAR12/1/dangling.mp4", HashOutcome::missing},
    };
    for (const auto& c : cases) {
        const FileHashResult result = HashFile(c.path, control);
        EXPECT_EQ(result.outcome, c.outcome) << c.path;
        if (c.outcome == HashOutcome::hashed) {
            EXPECT_EQ(result.sha256, CSha256::OfText("inside")) << c.path;
            continue;
        }
        EXPECT_TRUE(result.sha256.empty()) << c.path;
        // Whatever hash a caller hands in, the check of a file that leads
        // out shows no hash, size or time of the file it leads to.
        const FileCheck check =
            CheckFile({c.path, EventFileKind::video}, package.Root(), nullptr, HashFile(secret));
        if (c.outcome == HashOutcome::outsidePackage) {
            EXPECT_EQ(check.hash.outcome, HashOutcome::outsidePackage) << c.path;
            EXPECT_TRUE(check.hash.sha256.empty()) << c.path;
            EXPECT_FALSE(check.hasIdentity) << c.path;
            EXPECT_EQ(VerificationText(check, "manifest-sha256.txt"), "leads out of the package, not read");
        }
    }
    // A package named relative to the working folder, as given on a command
    // line, with its files named the same way.
    HashControl relative;
    // Relative names are resolved against the working folder, so the same confinement must hold
    // when both the package and the file are given relatively.
    relative.packageDir = std::filesystem::relative(package.Root()).string();
    EXPECT_EQ(HashFile(std::filesystem::relative(video).string(), relative).outcome, HashOutcome::hashed);
    EXPECT_EQ(HashFile(relative.packageDir + "/CAR12/1/escape.mp4", relative).outcome,
              HashOutcome::outsidePackage);
}

TEST(FileHash, UnreadableFilesAreReportedWithTheReason)
{
    // A regular file whose reading fails, whoever reads it.
    const FileHashResult failing = HashFile("/proc/self/mem");
    EXPECT_EQ(failing.outcome, HashOutcome::unreadable);
    EXPECT_EQ(HashOutcomeText(failing), "unreadable: Input/output error");

    // The superuser can read a file with mode 0, so the permission case would hash it instead of
    // failing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    TempFolder folder;
    const std::string path = folder.File("locked.mp4", "content");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const FileHashResult result = HashFile(path);
    EXPECT_EQ(result.outcome, HashOutcome::unreadable);
    EXPECT_EQ(HashOutcomeText(result), "unreadable: Permission denied");
}

TEST(FileHash, AFileWrittenToWhileItIsReadGetsNoHash)
{
    TempFolder folder;
    const std::string content = PatternContent(3 * kHashBlockSize);
    const struct {
        const char* what;
        void (*change)(const std::string& path);
    } cases[] = {
        {"grows", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; }},
        {"one byte rewritten in place",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, "x", 1, 10), 1);
             ::close(fd);
         }},
        {"replaced under its name",
         [](const std::string& path) {
             std::ofstream(path + ".new") << "other";
             ::rename((path + ".new").c_str(), path.c_str());
         }},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File("video.mp4", content);
        // Made long ago, so a write now shows in its times.
        const struct timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
        bool changed = false;
        HashControl control;
        // The file is changed once, from the first progress report, so the change lands while
        // HashFile is partway through the three blocks.
        control.progress = [&](std::int64_t, std::int64_t) {
            if (!changed)
                c.change(path);
            changed = true;
        };
        const FileHashResult result = HashFile(path, control);
        EXPECT_EQ(result.outcome, HashOutcome::changedWhileReading) << c.what;
        EXPECT_EQ(HashOutcomeText(result), "changed while reading") << c.what;
        EXPECT_TRUE(result.sha256.empty()) << c.what;
        ::unlink(path.c_str());
    }
}

TEST(FileHash, ACancelledReadingGivesNoHash)
{
    TempFolder folder;
    const std::string path = folder.File("video.mp4", PatternContent(2 * kHashBlockSize));
    std::atomic<bool> cancel{false};
    HashControl control;
    control.cancel = &cancel;
    // Cancellation is raised from the first progress report of a two-block file, so HashFile sees
    // it before finishing and gives no hash.
    control.progress = [&](std::int64_t, std::int64_t) { cancel = true; };
    const FileHashResult result = HashFile(path, control);
    EXPECT_EQ(result.outcome, HashOutcome::cancelled);
    EXPECT_TRUE(result.sha256.empty());
}

} // namespace
