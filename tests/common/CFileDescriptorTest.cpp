/*
 * Tests a file-descriptor owner, a size-limited whole-file reader and two path and error text
 * helpers. The descriptor tests check the raw number through fcntl. That shows whether moves hand
 * over ownership, whether Reset and Close close once and no more, and whether Close reports the
 * system's error. ReadSmallFile and ReadFileStart are run against a regular file, an empty one, a
 * symlink, a FIFO, a folder and a /proc file, with a 16-byte limit. FolderOf and ErrorText are
 * compared with fixed strings.
 */
#include "common/CFileDescriptor.h"
#include "common/FileSystemText.h"
#include "common/SmallFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

namespace {

using qvvtest::TempFolder;

// Whether a descriptor number is open in this process.
bool IsOpenNumber(int fd)
{
    // F_GETFD fails on a number that is not open, so a closed descriptor reads as false; negative
    // numbers are refused before the call.
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
}

int OpenDevNull()
{
    // /dev/null gives a real descriptor without creating a file.
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(CFileDescriptorTest, ClosesWhatItOwnsExactlyOnceWhereverItWent)
{
    int fd = OpenDevNull();
    ASSERT_TRUE(IsOpenNumber(fd));
    {
        CFileDescriptor owner(fd);
        CFileDescriptor moved(std::move(owner));
        // The moved-from owner holds nothing, so only the owner at the end of the chain closes fd
        // when the block ends, which the check after the block confirms.
        EXPECT_FALSE(owner.IsOpen());
        EXPECT_EQ(moved.get(), fd);
        CFileDescriptor assigned;
        assigned = std::move(moved);
        EXPECT_FALSE(moved.IsOpen());
        // Two moves later the number is still open: neither move closed it.
        EXPECT_TRUE(IsOpenNumber(fd));
    }
    EXPECT_FALSE(IsOpenNumber(fd));

    // Taking another descriptor closes the one held; Close() leaves nothing
    // for the destructor to close a second time.
    const int first = OpenDevNull();
    const int second = OpenDevNull();
    CFileDescriptor owner(first);
    owner.Reset(second);
    EXPECT_FALSE(IsOpenNumber(first));
    EXPECT_TRUE(IsOpenNumber(second));
    // Close gives 0 on success; a second Close also gives 0, since nothing is held any more.
    EXPECT_EQ(owner.Close(), 0);
    EXPECT_FALSE(owner.IsOpen());
    EXPECT_FALSE(IsOpenNumber(second));
    EXPECT_EQ(owner.Close(), 0);

    // Assigning a descriptor to itself keeps it open.
    CFileDescriptor self(OpenDevNull());
    const int kept = self.get();
    CFileDescriptor& alias = self;
    // Moving through a reference is a self-move assignment, which must not close the descriptor it
    // holds.
    self = std::move(alias);
    EXPECT_TRUE(IsOpenNumber(kept));
}

TEST(CFileDescriptorTest, CloseReportsTheSystemsError)
{
    // A number nobody holds: close() fails with EBADF, and says so.
    const int fd = OpenDevNull();
    ASSERT_EQ(::close(fd), 0);
    // This number was already closed, so the owner's close() will fail.
    CFileDescriptor stale(fd);
    // Close returns errno from close(), here EBADF, and the owner counts as closed afterwards all
    // the same.
    EXPECT_EQ(stale.Close(), EBADF);
    EXPECT_FALSE(stale.IsOpen());
}

TEST(CFileDescriptorTest, OpensForReadingWithoutWaitingForAWriter)
{
    TempFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Would wait here for a writer forever without O_NONBLOCK.
    const CFileDescriptor pipe = CFileDescriptor::OpenForReading(fifo);
    EXPECT_TRUE(pipe.IsOpen());
    // The descriptor must be read-only and have close-on-exec set.
    EXPECT_EQ(::fcntl(pipe.get(), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(::fcntl(pipe.get(), F_GETFD) & FD_CLOEXEC, 0);

    const std::string link = folder / "link";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    EXPECT_TRUE(CFileDescriptor::OpenForReading(link).IsOpen());
    // errno is cleared so that the ELOOP checked next can only come from this call.
    errno = 0;
    EXPECT_FALSE(CFileDescriptor::OpenForReading(link, O_NOFOLLOW).IsOpen());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(CFileDescriptor::OpenForReading(folder / "missing").IsOpen());
    EXPECT_EQ(errno, ENOENT);
}

TEST(SmallFileTest, ReadsASmallRegularFileWholeAndSaysWhyNotOtherwise)
{
    TempFolder folder;
    const auto write = [&folder](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return std::string(folder / name);
    };
    const std::string exact = write("exact", std::string(16, 'x'));
    // At 17 bytes this file is one past the limit of 16 used below, so it is tooLarge with size
    // 17; the 16-byte file reads.
    const std::string larger = write("larger", std::string(17, 'x'));
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder / "link";
    ASSERT_EQ(::symlink(exact.c_str(), link.c_str()), 0);
    using Outcome = SmallFile::Outcome;
    // size is the nSize expected: only the larger regular file reports one, 17. Every read case
    // expects 0, and so do /proc and the refusals.
    const struct {
        std::string path;
        int flags;
        Outcome outcome;
        int error;
        std::uint64_t size;
    } cases[] = {
        {exact, 0, Outcome::read, 0, 0},
        {write("empty", ""), 0, Outcome::read, 0, 0},
        {link, 0, Outcome::read, 0, 0},
        {link, O_NOFOLLOW, Outcome::notOpened, ELOOP, 0},
        {folder / "missing", 0, Outcome::notOpened, ENOENT, 0},
        {larger, 0, Outcome::tooLarge, 0, 17},
        // Its size says nothing of what it holds: refused when it reads past the limit.
        {"/proc/self/status", 0, Outcome::tooLarge, 0, 0},
        {fifo, 0, Outcome::notRegular, 0, 0},
        {folder.Path().string(), 0, Outcome::notRegular, 0, 0},
    };
    for (const auto& c : cases) {
        const SmallFile file = ReadSmallFile(c.path, 16, c.flags);
        EXPECT_EQ(file.outcome, c.outcome) << c.path;
        EXPECT_EQ(file.nError, c.error) << c.path;
        EXPECT_EQ(file.nSize, c.size) << c.path;
        // Content must equal the file's bytes when read, and be empty for any other outcome.
        EXPECT_EQ(file.strContent, file.IsRead() ? qvvtest::ReadFile(c.path) : "") << c.path;
    }

    // The start of a file of any size; a folder gives nothing.
    EXPECT_EQ(ReadFileStart(larger, 5).strContent, "xxxxx");
    // A FIFO with no writer yields empty content.
    EXPECT_EQ(ReadFileStart(fifo, 5).strContent, "");
    // A folder is reported as notRead.
    EXPECT_EQ(ReadFileStart(folder.Path().string(), 5).outcome, Outcome::notRead);
    EXPECT_EQ(ReadFileStart(folder / "missing", 5).nError, ENOENT);
}

TEST(FileSystemTextTest, FolderOfAPathAsWritten)
{
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"name.ts", "."},
        {"/name.ts", "/"},
        {"/a/b/name.ts", "/a/b"},
        {"a/name.ts", "a"},
        {"a/b/", "a/b"},
        {"../x", ".."},
        {"", "."},
        {"/a/../b/c.pdf", "/a/../b"},
    };
    // FolderOf works on the text alone: ".." stays in place, a trailing slash is dropped, and a
    // path with no slash gives ".".
    for (const auto& c : cases)
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(FileSystemTextTest, ErrorTextIsTheSystemsText)
{
    EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(ErrorText(EACCES), "Permission denied");
    // An error number with no known meaning still gives some text.
    EXPECT_FALSE(ErrorText(12345).empty());
}

} // namespace
