/*
 * Tests a class that writes content to a destination and puts it in place on commit, along with
 * the file-creation mask helpers. Most tests go through Replace, which opens, writes and commits
 * in that order. They check content and permissions, that a link at the destination is replaced
 * while its target stays, and that FIFOs and folders are refused, even when one appears before the
 * commit. They also check that no extra file is left in the folder afterwards.
 */
#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qvvtest::ReadFile;
using qvvtest::TempFolder;

// The names in a folder, "." and ".." aside.
std::vector<std::string> Names(const std::string& strFolder)
{
    std::vector<std::string> arrNames;
    for (const auto& entry : std::filesystem::directory_iterator(strFolder))
        arrNames.push_back(entry.path().filename().string());
    std::sort(arrNames.begin(), arrNames.end());
    return arrNames;
}

bool Replace(const std::string& strDestination, const std::string& strContent, std::string* pError = nullptr)
{
    // Each step runs only if the one before succeeded, so a failed open skips the write and the
    // commit. The error text is read whatever the outcome.
    CFileReplacement file(strDestination, 0640);
    const bool bOk = file.IsOpen() && file.Write(strContent) && file.Commit();
    if (pError != nullptr)
        *pError = file.Error();
    return bOk;
}

mode_t ModeOf(const std::string& strPath)
{
    struct stat info {};
    // lstat looks at a link itself rather than at its target, so a link still standing at the
    // destination does not report as a regular file.
    EXPECT_EQ(::lstat(strPath.c_str(), &info), 0) << strPath;
    return info.st_mode;
}

TEST(CFileReplacement, WritesANewFileOrReplacesAFileWholeWithTheGivenPermissions)
{
    TempFolder folder;
    const std::string strNew = folder / "new.pdf";
    ASSERT_TRUE(Replace(strNew, "first"));
    EXPECT_EQ(ReadFile(strNew), "first");
    EXPECT_EQ(ModeOf(strNew) & 07777, 0640u);

    // The old content has 20 characters and the new one 6, so a replacement that kept the old
    // length would read "second" followed by the rest of the old text.
    const std::string strOld = folder.File("old.pdf", "a longer old content");
    ASSERT_TRUE(Replace(strOld, "second"));
    EXPECT_EQ(ReadFile(strOld), "second");
    // Nothing but the two files is left behind.
    EXPECT_EQ(Names(folder.Root()), (std::vector<std::string>{"new.pdf", "old.pdf"}));
}

TEST(CFileReplacement, ALinkPlantedInASharedStickyFolderIsReplacedAndItsTargetStays)
{
    TempFolder folder;
    const std::string strShared = folder.Folder("shared");
    // Mode 01777 makes the folder writable by everyone, with the sticky bit set.
    ASSERT_EQ(::chmod(strShared.c_str(), 01777), 0);
    const std::string strTarget = folder.File("victim", "precious");
    const std::string strLink = folder.Link("shared/report.pdf", strTarget);
    const std::string strDangling = folder.Link("shared/dangling.pdf", folder / "nowhere");

    ASSERT_TRUE(Replace(strLink, "report"));
    ASSERT_TRUE(Replace(strDangling, "report 2"));

    EXPECT_EQ(ReadFile(strTarget), "precious");
    EXPECT_TRUE(S_ISREG(ModeOf(strLink)));
    EXPECT_EQ(ReadFile(strLink), "report");
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
    EXPECT_TRUE(S_ISREG(ModeOf(strDangling)));
}

TEST(CFileReplacement, AFifoADeviceLikeTargetOrAFolderIsRefusedAndLeftAsItIs)
{
    TempFolder folder;
    // A FIFO stands in for a device node: neither may become a regular file.
    const std::string strFifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    const std::string strFolder = folder.Folder("folder");
    for (const std::string& strDestination : {strFifo, strFolder, strFolder + "/"}) {
        SCOPED_TRACE(strDestination);
        std::string strError;
        EXPECT_FALSE(Replace(strDestination, "x", &strError));
        EXPECT_FALSE(strError.empty());
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf(strFifo)));
    EXPECT_TRUE(S_ISDIR(ModeOf(strFolder)));
    EXPECT_EQ(Names(folder.Root()), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(CFileReplacement, ATargetThatBecomesAFifoWhileWrittenIsRefusedAtTheEnd)
{
    TempFolder folder;
    const std::string strPath = folder / "late";
    CFileReplacement file(strPath, 0600);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("content"));
    // The destination becomes a FIFO after writing but before the commit. The commit must refuse
    // it, and the folder listing then shows that the written content was not left behind under
    // another name.
    ASSERT_EQ(::mkfifo(strPath.c_str(), 0600), 0);
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(S_ISFIFO(ModeOf(strPath)));
    EXPECT_EQ(Names(folder.Root()), (std::vector<std::string>{"late"}));
}

TEST(CFileReplacement, ANameAsLongAsTheSystemAllowsIsWritten)
{
    TempFolder folder;
    const std::string strLong = folder / (std::string(250, 'n') + ".png");
    ASSERT_EQ(std::filesystem::path(strLong).filename().string().size(), 254u);
    std::string strError;
    EXPECT_TRUE(Replace(strLong, "picture", &strError)) << strError;
    EXPECT_EQ(ReadFile(strLong), "picture");
}

TEST(CFileReplacement, AFolderThatCannotBeWrittenFailsWithAReasonAndNoFile)
{
    TempFolder folder;
    std::string strError;
    EXPECT_FALSE(Replace(folder / "missing/out.pdf", "x", &strError));
    EXPECT_FALSE(strError.empty());
    EXPECT_TRUE(Names(folder.Root()).empty());
}

TEST(FileCreationMask, NewFilesGetTheModeTheMaskAllowsAndTheMaskStaysAsItWas)
{
    // umask both sets the mask and returns the old one, so it is read by setting some value and at
    // once putting the old one back.
    const mode_t nBefore = ::umask(027);
    ::umask(nBefore);
    // Read once: the value the process had at its first call.
    EXPECT_EQ(FileCreationMask(), nBefore);
    // For a mask of 022 the expected mode is 0644; for 027 it is 0640.
    EXPECT_EQ(NewFileMode(), 0666 & ~nBefore);
    const mode_t nAfter = ::umask(nBefore);
    EXPECT_EQ(nAfter, nBefore);
}

} // namespace
