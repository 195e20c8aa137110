#include "common/CFileDescriptor.h"
#include "common/FileSystemText.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace {

using qvvtest::TempFolder;

// Whether a descriptor number is open in this process.
bool IsOpenNumber(int fd)
{
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
}

int OpenDevNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(CFileDescriptorTest, ClosesWhatItOwnsExactlyOnceWhereverItWent)
{
    int fd = OpenDevNull();
    ASSERT_TRUE(IsOpenNumber(fd));
    {
        CFileDescriptor owner(fd);
        CFileDescriptor moved(std::move(owner));
        EXPECT_FALSE(owner.IsOpen());
        EXPECT_EQ(moved.get(), fd);
        CFileDescriptor assigned;
        assigned = std::move(moved);
        EXPECT_FALSE(moved.IsOpen());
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
    EXPECT_EQ(owner.Close(), 0);
    EXPECT_FALSE(owner.IsOpen());
    EXPECT_FALSE(IsOpenNumber(second));
    EXPECT_EQ(owner.Close(), 0);

    // Assigning a descriptor to itself keeps it open.
    CFileDescriptor self(OpenDevNull());
    const int kept = self.get();
    CFileDescriptor& alias = self;
    self = std::move(alias);
    EXPECT_TRUE(IsOpenNumber(kept));
}

TEST(CFileDescriptorTest, CloseReportsTheSystemsError)
{
    // A number nobody holds: close() fails with EBADF, and says so.
    const int fd = OpenDevNull();
    ASSERT_EQ(::close(fd), 0);
    CFileDescriptor stale(fd);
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
    EXPECT_EQ(::fcntl(pipe.get(), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(::fcntl(pipe.get(), F_GETFD) & FD_CLOEXEC, 0);

    const std::string link = folder / "link";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    EXPECT_TRUE(CFileDescriptor::OpenForReading(link).IsOpen());
    errno = 0;
    EXPECT_FALSE(CFileDescriptor::OpenForReading(link, O_NOFOLLOW).IsOpen());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(CFileDescriptor::OpenForReading(folder / "missing").IsOpen());
    EXPECT_EQ(errno, ENOENT);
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
    for (const auto& c : cases)
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(FileSystemTextTest, ErrorTextIsTheSystemsText)
{
    EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(ErrorText(EACCES), "Permission denied");
    EXPECT_FALSE(ErrorText(12345).empty());
}

} // namespace
