// The program as an IT department installs it: `cmake --install` into a
// prefix and the Debian package, each unpacked into a scratch folder and run
// from there; the desktop files, metadata and manual pages pass the
// desktop's own checkers; and "-INSTALL" from the installed program leaves
// the system's registration alone.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qvvtest;
namespace fs = std::filesystem;

namespace {

const std::string kBuildDir = fs::path(QVV_BIN_DIR).parent_path().string();

std::string ReadText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every entry under `strRoot` (files and links, not folders), relative to it.
std::set<std::string> TreeEntries(const std::string& strRoot)
{
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(strRoot); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_symlink() || !it->is_directory())
            entries.insert(it->path().lexically_relative(strRoot).string());
        if (it->is_symlink())
            it.disable_recursion_pending();
    }
    return entries;
}

// What an install puts under its prefix.
std::set<std::string> ExpectedEntries()
{
    std::set<std::string> entries{
        "bin/qvvplayer",
        "bin/qvvinspect",
        "lib/qvv-player/qvvplayer",
        "lib/qvv-player/qvvinspect",
        "lib/qvv-player/plugins",
        "share/applications/Quorvin.qvplayer.1.desktop",
        "share/mime/packages/Quorvin-qvplayer.xml",
        "share/metainfo/com.quorvin.qvvplayer.metainfo.xml",
        "share/icons/hicolor/scalable/apps/qvvplayer.svg",
        "share/man/man1/qvvplayer.1.gz",
        "share/man/man1/qvvinspect.1.gz",
        "share/doc/qvv-player/copyright",
        "share/doc/qvv-player/changelog.gz",
    };
    for (const char* strSize : {"16", "22", "24", "32", "48", "64", "128", "256"})
        entries.insert(std::string("share/icons/hicolor/") + strSize + "x" + strSize + "/apps/qvvplayer.png");
    return entries;
}

std::string Joined(const std::set<std::string>& entries)
{
    std::string strText;
    for (const std::string& strEntry : entries)
        strText += strEntry + "\n";
    return strText;
}

// The installed programs run from where they were put: the player's version,
// qvvinspect on a package, and a transcoding run without any window.
void ExpectProgramsRun(const std::string& strPrefix, const TempFolder& scratch)
{
    const ProgramRun version = RunProgram(strPrefix + "/bin/qvvplayer", {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "qvvplayer (Quorvin Video Player) 3.1.2.0\n");

    const std::string strPackage = scratch.Path("demo");
    const ProgramRun made =
        RunProgram("/bin/bash", {QVV_SOURCE_DIR "/tools/make_demo_package.sh", strPackage, "--quick"});
    ASSERT_EQ(made.status, 0) << made.err;
    const ProgramRun listed = RunProgram(strPrefix + "/bin/qvvinspect", {strPackage});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("Officer Mic"), std::string::npos) << listed.out;

    std::string strRecording;
    for (const auto& entry : fs::recursive_directory_iterator(strPackage))
        if (entry.path().extension() == ".mp4" && strRecording.empty())
            strRecording = entry.path().string();
    ASSERT_FALSE(strRecording.empty());
    const std::string strOut = scratch.Path("out.ts");
    const ProgramRun transcoded =
        RunProgram(strPrefix + "/bin/qvvplayer", {"-destination", strOut, "-overlay", strRecording});
    EXPECT_EQ(transcoded.status, 0) << transcoded.err;
    std::error_code error;
    EXPECT_GT(fs::file_size(strOut, error), 0u);
}

// The installed player plays a recording of the demo for a user other than
// root: run as root (as CI runs), it drops to "nobody", who owns nothing of
// the install, the package or the display but what any user is given.
void ExpectPlaysForAnotherUser(const std::string& strPrefix, const TempFolder& scratch)
{
    std::string strRecording;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path("demo")))
        if (entry.path().extension() == ".mp4" && strRecording.empty())
            strRecording = entry.path().string();
    ASSERT_FALSE(strRecording.empty()) << "the demo package is made first";
    // The other user is given a home and folders of its own; the path to
    // the scratch folder (inside the test run's private folders) is opened
    // to it for passing through, and what it plays for reading.
    const bool bAsRoot = geteuid() == 0;
    const passwd* pOther = bAsRoot ? getpwnam("nobody") : nullptr;
    ASSERT_TRUE(!bAsRoot || pOther != nullptr) << "no user \"nobody\"";
    const std::string strHome = scratch.Path("home");
    for (const char* strSub : {"", "/config", "/data", "/tmp", "/runtime"}) {
        const std::string strFolder = strHome + strSub;
        fs::create_directory(strFolder);
        fs::permissions(strFolder, fs::perms::owner_all);
        if (pOther != nullptr) {
            ASSERT_EQ(chown(strFolder.c_str(), pOther->pw_uid, pOther->pw_gid), 0) << strFolder;
        }
    }
    for (auto it = fs::recursive_directory_iterator(scratch.Root()); it != fs::recursive_directory_iterator();
         ++it)
        if (!it->is_symlink() && !it->path().string().starts_with(strHome))
            fs::permissions(it->path(),
                            it->is_directory() ? fs::perms::others_read | fs::perms::others_exec
                                               : fs::perms::others_read,
                            fs::perm_options::add);
    for (fs::path folder = scratch.Root(); folder != folder.root_path(); folder = folder.parent_path())
        if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none)
            fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);

    ProgramEnvironment environment{{{"HOME", strHome},
                                    {"XDG_CONFIG_HOME", strHome + "/config"},
                                    {"XDG_DATA_HOME", strHome + "/data"},
                                    {"TMPDIR", strHome + "/tmp"},
                                    {"XDG_RUNTIME_DIR", strHome + "/runtime"},
                                    {"QVV_REPORT_READY", "1"}},
                                   {}};
    // The display's key is readable by its owner only; the other user is
    // given a copy, as a desktop gives it to each of its sessions.
    if (const char* strKey = std::getenv("XAUTHORITY"); strKey != nullptr && fs::is_regular_file(strKey)) {
        const std::string strCopy = scratch.Path("display-key");
        fs::copy_file(strKey, strCopy, fs::copy_options::overwrite_existing);
        fs::permissions(strCopy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        environment.set.emplace_back("XAUTHORITY", strCopy);
    }
    std::string strProgram = strPrefix + "/bin/qvvplayer";
    std::vector<std::string> arrArguments{strRecording};
    if (bAsRoot) {
        arrArguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", strProgram, strRecording};
        strProgram = "setpriv";
    }
    // The window stays after the recording ends; the run is cut off once it
    // has had time to play.
    const ProgramRun played = RunProgram(strProgram, arrArguments, environment, 20s);
    EXPECT_NE(played.err.find("first time played"), std::string::npos) << played.err;
    EXPECT_EQ(played.err.find("Permission denied"), std::string::npos) << played.err;
}

class InstallTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        s_pFolder = std::make_unique<TempFolder>("qvv-install");
        s_install = RunProgram("cmake", {"--install", kBuildDir, "--prefix", Prefix()});
    }
    static void TearDownTestSuite() { s_pFolder.reset(); }
    void SetUp() override { ASSERT_EQ(s_install.status, 0) << s_install.out << s_install.err; }

    static std::string Prefix() { return s_pFolder->Path("prefix with blank"); }

    static std::unique_ptr<TempFolder> s_pFolder;
    static ProgramRun s_install;
};

std::unique_ptr<TempFolder> InstallTest::s_pFolder;
ProgramRun InstallTest::s_install;

TEST_F(InstallTest, ThePrefixHoldsEveryPartWithTheProgramsBesideThePluginsLink)
{
    EXPECT_EQ(Joined(TreeEntries(Prefix())), Joined(ExpectedEntries()));

    // The links in bin/ are relative, so the tree can move whole; the start-up
    // resolves them to the programs' folder, where the plugins link is.
    for (const char* strProgram : {"qvvplayer", "qvvinspect"}) {
        const fs::path link = Prefix() + "/bin/" + strProgram;
        EXPECT_TRUE(fs::is_symlink(link)) << strProgram;
        EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/qvv-player") / strProgram);
        EXPECT_TRUE(fs::is_regular_file(Prefix() + "/lib/qvv-player/" + strProgram));
    }
    const fs::path plugins = Prefix() + "/lib/qvv-player/plugins";
    EXPECT_TRUE(fs::is_symlink(plugins));
    EXPECT_TRUE(fs::is_directory(plugins / "codec"));

    // The desktop entry runs the installed program, its path quoted for the blank.
    const std::string strEntry = ReadText(Prefix() + "/share/applications/Quorvin.qvplayer.1.desktop");
    EXPECT_NE(strEntry.find("\nExec=\"" + Prefix() + "/bin/qvvplayer\" %f\n"), std::string::npos) << strEntry;
    EXPECT_NE(strEntry.find("\nMimeType=application/x-qvplayer;\n"), std::string::npos);
    EXPECT_NE(strEntry.find("\nIcon=qvvplayer\n"), std::string::npos);
}

TEST_F(InstallTest, TheDesktopFilesMetadataAndManualPagesPassTheirCheckers)
{
    const std::string strShare = Prefix() + "/share";
    const struct {
        const char* strTool;
        std::vector<std::string> arrArguments;
    } kChecks[] = {
        {"desktop-file-validate", {strShare + "/applications/Quorvin.qvplayer.1.desktop"}},
        {"appstreamcli",
         {"validate", "--no-net", "--pedantic", strShare + "/metainfo/com.quorvin.qvvplayer.metainfo.xml"}},
        {"mandoc", {"-T", "lint", "-W", "style", strShare + "/man/man1/qvvplayer.1.gz"}},
        {"mandoc", {"-T", "lint", "-W", "style", strShare + "/man/man1/qvvinspect.1.gz"}},
    };
    for (const auto& check : kChecks) {
        const std::string strTool = FindProgram(check.strTool);
        ASSERT_NE(strTool.find('/'), std::string::npos)
            << check.strTool << " is not installed (./setup.sh installs it)";
        const ProgramRun run = RunProgram(strTool, check.arrArguments);
        EXPECT_EQ(run.status, 0) << check.arrArguments.back() << "\n" << run.out << run.err;
        // The checkers print nothing at all for a file without a remark.
        if (std::string(check.strTool) != "appstreamcli") {
            EXPECT_EQ(run.out + run.err, "") << check.arrArguments.back();
        }
    }
}

TEST_F(InstallTest, TheInstalledProgramsRun)
{
    ExpectProgramsRun(Prefix(), *s_pFolder);
}

// "-INSTALL" from the installed program: the system's registration already
// opens the files with it, so no user copy is made; from a build elsewhere
// the user copy it makes has the same names and the same file type, so the
// two shadow each other instead of competing.
TEST_F(InstallTest, RegistrationFromTheInstalledProgramLeavesTheSystemOneAlone)
{
    const TempFolder user("qvv-install-user");
    const ProgramEnvironment asInstalled{
        {{"XDG_DATA_HOME", user.Path("data")}, {"XDG_DATA_DIRS", Prefix() + "/share"}}, {}};
    const ProgramRun installed = RunProgram(Prefix() + "/bin/qvvplayer", {"-INSTALL"}, asInstalled);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_FALSE(fs::exists(user.Path("data"))) << "a user registration was written beside the system's";

    const ProgramEnvironment fromBuild{
        {{"XDG_DATA_HOME", user.Path("data")}, {"XDG_DATA_DIRS", Prefix() + "/share"}}, {}};
    const ProgramRun built = RunProgram(std::string(QVV_BIN_DIR) + "/qvvplayer", {"-INSTALL"}, fromBuild);
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(ReadText(user.Path("data/mime/packages/Quorvin-qvplayer.xml")),
              ReadText(Prefix() + "/share/mime/packages/Quorvin-qvplayer.xml"));
    const std::string strUserEntry = ReadText(user.Path("data/applications/Quorvin.qvplayer.1.desktop"));
    EXPECT_NE(strUserEntry.find("\nExec=" + std::string(QVV_BIN_DIR) + "/qvvplayer %f\n"), std::string::npos)
        << strUserEntry;
    EXPECT_NE(strUserEntry.find("\nMimeType=application/x-qvplayer;\n"), std::string::npos);
}

// The Debian package: built by CPack from the same install rules, its
// dependencies read from the programs' libraries, unpacked into a scratch
// root and run from there.
TEST(DebianPackage, UnpacksIntoAScratchRootAndRunsFromThere)
{
    for (const char* strTool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian"})
        ASSERT_NE(FindProgram(strTool).find('/'), std::string::npos)
            << strTool << " is not installed (./setup.sh installs it)";
    const TempFolder folder("qvv-deb");
    const ProgramRun packed = RunProgram(
        "cpack", {"-G", "DEB", "--config", kBuildDir + "/CPackConfig.cmake", "-B", folder.Root()}, {}, 600s);
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
    const std::string strDeb = folder.Path("qvv-player_3.1.2.0_amd64.deb");
    ASSERT_TRUE(fs::is_regular_file(strDeb)) << packed.out;

    const ProgramRun fields = RunProgram("dpkg-deb", {"-f", strDeb, "Package", "Architecture", "Depends"});
    EXPECT_EQ(fields.status, 0) << fields.err;
    for (const char* strPart : {"Package: qvv-player\n", "Architecture: amd64\n", "libvlc5", "libqt6widgets6",
                                "libpugixml1v5", "vlc-plugin-base", "qt6-qpa-plugins"})
        EXPECT_NE(fields.out.find(strPart), std::string::npos) << strPart << " missing from\n" << fields.out;

    const std::string strRoot = folder.Path("root");
    const ProgramRun unpacked = RunProgram("dpkg-deb", {"-x", strDeb, strRoot});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(Joined(TreeEntries(strRoot + "/usr")), Joined(ExpectedEntries()));
    for (const std::string& strTop : {std::string("etc"), std::string("opt"), std::string("usr/local")})
        EXPECT_FALSE(fs::exists(strRoot + "/" + strTop)) << strTop;

    // Installed, the plugins link leads from /usr/lib/qvv-player to the
    // engine's plugin folder of the system.
    const fs::path link = fs::read_symlink(strRoot + "/usr/lib/qvv-player/plugins");
    EXPECT_TRUE(link.is_relative()) << link;
    EXPECT_TRUE(fs::is_directory((fs::path("/usr/lib/qvv-player") / link / "codec").lexically_normal()))
        << link;
    const std::string strEntry = ReadText(strRoot + "/usr/share/applications/Quorvin.qvplayer.1.desktop");
    EXPECT_NE(strEntry.find("\nExec=/usr/bin/qvvplayer %f\n"), std::string::npos) << strEntry;

    ExpectProgramsRun(strRoot + "/usr", folder);
    // The scratch root stands for "/": its plugins link is given the place
    // it leads to on this system, where the engine's plugins are.
    const std::string strPlugins = strRoot + "/usr/lib/qvv-player/plugins";
    fs::remove(strPlugins);
    fs::create_directory_symlink((fs::path("/usr/lib/qvv-player") / link).lexically_normal(), strPlugins);
    ExpectPlaysForAnotherUser(strRoot + "/usr", folder);

    // Built and stripped as Debian builds its own packages.
    const ProgramRun checked = RunProgram("lintian", {"--pedantic", "-I", strDeb}, {}, 600s);
    for (const char* strTag : {"hardening-", "binary-has-unneeded-section", "unstripped-binary-or-object"})
        EXPECT_EQ(checked.out.find(strTag), std::string::npos) << strTag << " in\n"
                                                               << checked.out << checked.err;
}

} // namespace
