// Registration of the ".qvplayer" type as desktop files: their content, the
// quoting of the program path, and writing only what changed.

#include "app/FileTypeRegistration.h"
#include "app/SystemRegistration.h"

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qvvtest;

namespace {

// The whole file byte for byte; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What identifies one written version of a file.
std::pair<ino_t, long> Stamp(const std::string& strPath)
{
    // Inode and modification time together: a file replaced whole gets a new inode even within the
    // same clock tick, and a rewrite in place changes the time.
    struct stat info {};
    if (::stat(strPath.c_str(), &info) != 0)
        return {0, 0};
    // Nanoseconds since the epoch: 5 s and 7 ns give 5000000007; a missing file stamps {0, 0}.
    return {info.st_ino, info.st_mtim.tv_nsec + info.st_mtim.tv_sec * 1000000000L};
}

// Each test writes into a private user data folder, and the system data folders are two private
// ones, "local" searched before "share".
class FileTypeRegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char* strOld = std::getenv("XDG_DATA_HOME");
        // Kept so TearDown can put the variable back for the tests that follow.
        m_strOldData = strOld != nullptr ? strOld : "";
        ::setenv("XDG_DATA_HOME", m_data.Root().c_str(), 1);
        // The system's own data folders stay out of these tests: a package
        // installed on the machine would change what is written.
        const char* strOldDirs = std::getenv("XDG_DATA_DIRS");
        m_strOldDirs = strOldDirs != nullptr ? strOldDirs : "";
        ::setenv("XDG_DATA_DIRS", (m_system.Root() + "/local:" + m_system.Root() + "/share").c_str(), 1);
    }
    // Undoes SetUp, since later tests in the same process read the same variables.
    void TearDown() override
    {
        ::setenv("XDG_DATA_HOME", m_strOldData.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", m_strOldDirs.c_str(), 1);
    }

    // A system registration as a package installs it, in the data folder `strFolder`.
    void InstallSystemRegistration(const std::string& strFolder, const std::string& strExec,
                                   bool bMime = true)
    {
        // The entry bears the same file name as the user entry the program writes, so it is the
        // one that user entry would shadow.
        m_system.File(strFolder + "/applications/Quorvin.qvplayer.1.desktop",
                      "[Desktop Entry]\nType=Application\nName=Quorvin Video Player\nExec=" + strExec +
                          " %f\nMimeType=application/x-qvplayer;\n");
        // The MIME package is the program's own text, so it matches what registration would write.
        if (bMime)
            m_system.File(strFolder + "/mime/packages/Quorvin-qvplayer.xml", MimePackageText());
    }

    // Stands in as XDG_DATA_HOME, where registration writes.
    qvvtest::TempFolder m_data{"qvvreg"};
    // Holds the "local" and "share" system folders and the program files the system entries point
    // at.
    qvvtest::TempFolder m_system{"qvvsys"};
    std::string m_strOldData;
    std::string m_strOldDirs;
};

// Blanks, quotes, dollar signs, backslashes and backticks force double quotes with the character
// escaped; a percent sign is doubled without quoting; a single quote only forces the quotes.
TEST(QuoteExecArgument, QuotesReservedCharactersAndDoublesPercent)
{
    const struct {
        const char* strIn;
        const char* strOut;
    } kCases[] = {
        {"/opt/qvv/bin/qvvplayer", "/opt/qvv/bin/qvvplayer"},
        {"/media/Evidence Disk/qvvplayer", "\"/media/Evidence Disk/qvvplayer\""},
        {"/opt/a\"b/qvvplayer", "\"/opt/a\\\"b/qvvplayer\""},
        {"/opt/$HOME/qvvplayer", "\"/opt/\\$HOME/qvvplayer\""},
        {"/opt/back\\slash/q", "\"/opt/back\\\\slash/q\""},
        {"/opt/`x`/q", "\"/opt/\\`x\\`/q\""},
        {"/opt/100%/q", "/opt/100%%/q"},
        {"/opt/it's/q", "\"/opt/it's/q\""},
    };
    for (const auto& entry : kCases)
        EXPECT_EQ(QuoteExecArgument(entry.strIn), entry.strOut) << entry.strIn;
}

TEST_F(FileTypeRegistrationTest, WritesBothFilesOnceAndOnlyTheEntryAfterTheProgramMoved)
{
    // The count is the files written: both the MIME package and the entry the first time.
    EXPECT_EQ(RegisterFileType("/opt/qvv/bin/qvvplayer"), 2);
    EXPECT_EQ(MimePackagePath(), m_data.Root() + "/mime/packages/Quorvin-qvplayer.xml");
    EXPECT_EQ(DesktopEntryPath(), m_data.Root() + "/applications/Quorvin.qvplayer.1.desktop");
    const std::string strMime = ReadText(MimePackagePath());
    EXPECT_NE(strMime.find("<mime-type type=\"application/x-qvplayer\">"), std::string::npos);
    EXPECT_NE(strMime.find("<comment>Quorvin Player</comment>"), std::string::npos);
    EXPECT_NE(strMime.find("<sub-class-of type=\"text/plain\"/>"), std::string::npos);
    EXPECT_NE(strMime.find("<glob pattern=\"*.qvplayer\"/>"), std::string::npos);
    EXPECT_NE(ReadText(DesktopEntryPath()).find("\nExec=/opt/qvv/bin/qvvplayer %f\n"), std::string::npos);

    const auto mime = Stamp(MimePackagePath());
    const auto entry = Stamp(DesktopEntryPath());
    // A second run with the same program writes nothing, and the unchanged stamps show neither
    // file was even replaced.
    EXPECT_EQ(RegisterFileType("/opt/qvv/bin/qvvplayer"), 0);
    EXPECT_EQ(Stamp(MimePackagePath()), mime);
    EXPECT_EQ(Stamp(DesktopEntryPath()), entry);

    // Moved to a folder with a blank: only the entry changes, quoted.
    EXPECT_EQ(RegisterFileType("/media/Evidence Disk/qvvplayer"), 1);
    EXPECT_EQ(Stamp(MimePackagePath()), mime);
    EXPECT_NE(Stamp(DesktopEntryPath()), entry);
    EXPECT_NE(ReadText(DesktopEntryPath()).find("\nExec=\"/media/Evidence Disk/qvvplayer\" %f\n"),
              std::string::npos);
}

// The reverse of the quoting: the program path is the first Exec argument with quotes and escapes
// undone and doubled percent signs halved; an unclosed quote or an empty line gives an empty path.
TEST(ExecProgram, UndoesTheQuotingOfTheFirstArgument)
{
    const struct {
        const char* strExec;
        const char* strProgram;
    } kCases[] = {
        {"/usr/bin/qvvplayer %f", "/usr/bin/qvvplayer"},
        {"/usr/bin/qvvplayer", "/usr/bin/qvvplayer"},
        {"\"/media/Evidence Disk/qvvplayer\" %f", "/media/Evidence Disk/qvvplayer"},
        {"\"/opt/a\\\"b/\\$x\" %f", "/opt/a\"b/$x"},
        {"/opt/100%%/q %f", "/opt/100%/q"},
        {"\"/opt/unterminated %f", ""},
        {"", ""},
    };
    for (const auto& entry : kCases)
        EXPECT_EQ(ExecProgram(entry.strExec), entry.strProgram) << entry.strExec;
}

// Installed from a package, "-INSTALL" leaves the system's registration to
// do the work: no user copy that would outlive the package.
TEST_F(FileTypeRegistrationTest, NothingIsWrittenWhenTheSystemRegistrationRunsThisProgram)
{
    const std::string strProgram = m_system.File("usr/lib/qvv-player/qvvplayer", "program");
    m_system.Folder("usr/bin");
    // A relative link, so the test shows that an entry naming the link counts as naming the
    // program it resolves to.
    const std::string strLink = m_system.Link("usr/bin/qvvplayer", "../lib/qvv-player/qvvplayer");
    const std::string strOther = m_system.File("opt/other/qvvplayer", "another program");

    const struct {
        const char* strWhat;
        std::string strExec;
        bool bMime;
        bool bShadowed; // a different entry of the same name comes first
        int nWritten;
    } kCases[] = {
        {"the entry runs this program through its link", strLink, true, false, 0},
        {"the entry names this program itself", strProgram, true, false, 0},
        {"the entry runs another program", strOther, true, false, 2},
        {"no system MIME package", strLink, false, false, 2},
        {"an earlier folder's entry runs another program", strLink, true, true, 2},
    };
    for (const auto& c : kCases) {
        // Every case starts with no system and no user registration.
        std::filesystem::remove_all(m_system.Path("local"));
        std::filesystem::remove_all(m_system.Path("share"));
        std::filesystem::remove_all(m_data.Path("applications"));
        std::filesystem::remove_all(m_data.Path("mime"));
        InstallSystemRegistration("share", c.strExec, c.bMime);
        // "local" comes first in XDG_DATA_DIRS, so its entry for another program is the one found,
        // and the matching one in "share" no longer counts.
        if (c.bShadowed)
            InstallSystemRegistration("local", strOther, false);
        // Nothing is written only when the first system entry found runs this program and a system
        // MIME package exists; otherwise both files are written.
        EXPECT_EQ(RegisterFileType(strProgram), c.nWritten) << c.strWhat;
        EXPECT_EQ(std::filesystem::exists(DesktopEntryPath()), c.nWritten > 0) << c.strWhat;
    }

    // A user copy made earlier by a build elsewhere shadows the system's
    // entry: it is brought to this program.
    std::filesystem::remove_all(m_data.Path("applications"));
    InstallSystemRegistration("share", strLink);
    // A user entry for another build, written straight to the entry path, takes precedence over
    // the system's matching one.
    ASSERT_TRUE(SetClassesKeyValue(DesktopEntryPath(), DesktopEntryText("/home/me/build/bin/qvvplayer")));
    EXPECT_GE(RegisterFileType(strProgram), 1);
    EXPECT_NE(ReadText(DesktopEntryPath()).find("\nExec=" + strProgram + " %f\n"), std::string::npos);
}

TEST_F(FileTypeRegistrationTest, TheDesktopEntryIsValidForAwkwardProgramPaths)
{
    // A result without a slash is taken as the program not being found.
    const std::string strValidator = FindProgram("desktop-file-validate");
    if (strValidator.find('/') == std::string::npos)
        GTEST_SKIP() << "desktop-file-validate is not installed";
    for (const char* strProgram :
         {"/opt/qvv/qvvplayer", "/media/Evidence Disk/qvvplayer", "/opt/100% \"sure\"/$x\\y/qvvplayer"}) {
        // Each path is written into the entry first, so the validator checks exactly the quoting
        // under test.
        ASSERT_TRUE(SetClassesKeyValue(DesktopEntryPath(), DesktopEntryText(strProgram)));
        const ProgramRun run = RunProgram(strValidator, {DesktopEntryPath()});
        EXPECT_EQ(run.status, 0) << strProgram << "\n" << run.out << run.err;
    }
}

TEST_F(FileTypeRegistrationTest, AFileIsReplacedWholeAndOnlyWhenItDiffers)
{
    const std::string strPath = m_data.Path("deep/folder/entry.txt");
    // Missing folders are created; the result is true only when the file was written.
    EXPECT_TRUE(SetClassesKeyValue(strPath, "one"));
    // The same content again leaves the file alone and reports false.
    EXPECT_FALSE(SetClassesKeyValue(strPath, "one"));
    EXPECT_TRUE(SetClassesKeyValue(strPath, "two, longer"));
    EXPECT_EQ(ReadText(strPath), "two, longer");
    // A shorter text replaces the whole file, so no tail of "two, longer" remains.
    EXPECT_TRUE(SetClassesKeyValue(strPath, "3"));
    EXPECT_EQ(ReadText(strPath), "3");
    // No temporary file is left beside it.
    int nFiles = 0;
    // Only the entry itself may be in the folder: a temporary file written beside it would raise
    // the count.
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(m_data.Path("deep/folder")))
        ++nFiles;
    EXPECT_EQ(nFiles, 1);
}

} // namespace
