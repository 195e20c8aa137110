// qvvinspect --hash and --verify on small packages made here: the output the
// checksum tools accept, the verdicts and exit statuses, and hostile lists.

#include "cli/ProgramRun.h"
#include "integrity/CSha256.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

// Each test gets a fresh TempFolder with a package "pkg" of two events: CAR12_20150612_1 with two
// numbered videos, an audit log and metadata, and ODD_20150613_1 with one video whose name holds a
// backslash and a newline.
class PackageHashTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_package = m_folder.Folder("pkg");
        // The videos are 3000 and 5000 bytes, so FlipByte's offset 100 lies inside both.
        m_folder.File("pkg/CAR12_20150612_1/1/CAR12_20150612_0001.mp4", std::string(3000, 'a'));
        m_folder.File("pkg/CAR12_20150612_1/2/CAR12_20150612_0002.mp4", std::string(5000, 'b'));
        m_folder.File("pkg/CAR12_20150612_1/CAR12.qvva", "<qvva recordingEventID=\"RE-1\"/>");
        m_folder.File("pkg/CAR12_20150612_1/1/metadata.xml", "<recordingMetadata/>");
        // A name that needs the checksum tools' escapes.
        m_folder.File("pkg/ODD_20150613_1/odd\\name\nx_20150613_0001.mp4", "odd");
    }

    // The list as the common checksum tool writes it, run in the package.
    void MakeManifest(const std::string& name = "manifest-sha256.txt")
    {
        // Written beside the package first, so the listing never sees it.
        const std::string written = m_folder.Path("list.tmp");
        // The script gets "bash" as $0, then the package, the temporary list and the final name as
        // $1 to $3; NUL-separated relative paths keep the odd name whole, and sort under the C
        // locale orders them bytewise.
        const ProgramRun made = RunProgram(
            "/bin/bash",
            {"-c",
             "cd \"$1\" && find . -type f -printf '%P\\0' | LC_ALL=C sort -z | xargs -0 sha256sum -- "
             ">\"$2\" && mv \"$2\" \"$3\"",
             "bash", m_package, written, m_package + "/" + name});
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // Changes one bit of the byte at offset 100 in place, keeping the size, so only the digest
    // tells the file apart; the file must be longer than 100 bytes.
    void FlipByte(const std::string& path)
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        char c = 0;
        file.seekg(100);
        file.get(c);
        // A stream must be repositioned between a read and a write.
        file.seekp(100);
        file.put(static_cast<char>(c ^ 1));
    }

    TempFolder m_folder;
    std::string m_package;
};

TEST_F(PackageHashTest, HashOutputIsAcceptedByTheChecksumTool)
{
    // Taken first to prove that --hash writes nothing into the package.
    const auto before = qvvtest::FolderState(m_package);
    const ProgramRun hashed = Inspect({"--hash", m_package});
    ASSERT_EQ(hashed.status, 0) << hashed.err;
    EXPECT_EQ(hashed.err, ""); // no progress line off a terminal
    // Videos, audit log and metadata of both events.
    EXPECT_NE(hashed.out.find("/CAR12_20150612_1/CAR12.qvva\n"), std::string::npos) << hashed.out;
    EXPECT_NE(hashed.out.find("/CAR12_20150612_1/1/metadata.xml\n"), std::string::npos) << hashed.out;
    // The odd name holds a backslash and a newline, so its line must use the checksum tool's
    // escaped form, which starts with a backslash.
    EXPECT_NE(hashed.out.find("\\" /* escaped line */), std::string::npos) << hashed.out;
    const std::string list = m_folder.File("hashes.txt", hashed.out);
    const ProgramRun checked = RunProgram("sha256sum", {"-c", "--strict", list});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    // sha256sum prints one OK line per entry: two CAR12 videos, the audit log, the metadata and
    // the odd video make 5, so nothing is listed twice or left out.
    EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), 5) << checked.out;
    EXPECT_EQ(qvvtest::FolderState(m_package), before);
}

TEST_F(PackageHashTest, JsonDocumentCarriesEachEventsFilesWithTheirState)
{
    // With manifest-sha256.txt present, each file's state names the list it was checked against.
    MakeManifest();
    const ProgramRun run = Inspect({"--hash", "--json", m_package});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string video = m_package + "/CAR12_20150612_1/1/CAR12_20150612_0001.mp4";
    const std::string expected =
        "\"files\":[{\"path\":\"" + video + "\",\"kind\":\"video\",\"size\":3000,\"modified\":\"";
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"sha256\":\"" +
                           std::string("556ac82f23f64d2f41b3fb3b9a171791364021aa95c0af6df9e2b5e1d88c8038")),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"state\":\"verified against manifest-sha256.txt\""), std::string::npos);
    EXPECT_NE(run.out.find("\"kind\":\"audit log\""), std::string::npos);
    EXPECT_NE(run.out.find("\"kind\":\"metadata\""), std::string::npos);
}

TEST_F(PackageHashTest, VerifyGivesZeroOneOrTwo)
{
    const ProgramRun none = Inspect({"--verify", m_package});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no checksum list"), std::string::npos) << none.err;

    // The list is found under this name too; it holds the five package files, since it is moved in
    // only after the listing.
    MakeManifest("SHA256SUMS");
    const auto before = qvvtest::FolderState(m_package);
    const ProgramRun good = Inspect({"--verify", m_package});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("CAR12_20150612_1/1/CAR12_20150612_0001.mp4: OK\n"), std::string::npos)
        << good.out;
    EXPECT_NE(good.out.find("SHA256SUMS: 5 verified, 0 differing"), std::string::npos) << good.out;
    EXPECT_EQ(qvvtest::FolderState(m_package), before);

    // One changed and one removed file make the verdict 1; the untouched video must still read OK,
    // so checking goes on past the first failure.
    FlipByte(m_package + "/CAR12_20150612_1/2/CAR12_20150612_0002.mp4");
    ::unlink((m_package + "/CAR12_20150612_1/1/metadata.xml").c_str());
    const ProgramRun bad = Inspect({"--verify", m_package});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("CAR12_20150612_1/2/CAR12_20150612_0002.mp4: DIFFERS (listed "), std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find("CAR12_20150612_1/1/metadata.xml: MISSING\n"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("CAR12_20150612_1/1/CAR12_20150612_0001.mp4: OK\n"), std::string::npos) << bad.out;
}

// Each hostile entry must be reported without being opened: a read of the FIFO would block until
// the run timed out.
TEST_F(PackageHashTest, HostileListsOpenNothingOutsideAndNeverHang)
{
    TempFolder outside;
    const std::string secret = outside.File("secret.mp4", "secret");
    m_folder.Link("pkg/escape.mp4", secret);
    const std::string fifo = m_package + "/CAR12_20150612_1/1/CAR12_20150612_0003.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string hash(64, 'a');
    m_folder.File("pkg/list.sha256", hash + "  CAR12_20150612_1/1/CAR12_20150612_0003.mp4\n" + // 1: a FIFO
                                         "this is no checksum line\n" +                        // 2
                                         hash + "  ../outside.mp4\n" +                         // 3
                                         hash + "  " + secret + "\n" +                         // 4: absolute
                                         hash + "  escape.mp4\n");                             // 5: leads out
    const ProgramRun run = Inspect({"--verify", m_package});
    EXPECT_FALSE(run.timedOut);
    // Bad lines and refused entries give verdict 1.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("CAR12_20150612_1/1/CAR12_20150612_0003.mp4: not a regular file\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("list.sha256 line 2: not a checksum line\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("list.sha256 line 3: a path that climbs out with \"..\"\n"), std::string::npos);
    EXPECT_NE(run.out.find("list.sha256 line 4: an absolute path\n"), std::string::npos);
    EXPECT_NE(run.out.find("escape.mp4: leads out of the package, not read\n"), std::string::npos);
    // The event files the list does not name are said too.
    EXPECT_NE(run.out.find("CAR12_20150612_1/1/CAR12_20150612_0001.mp4: NOT LISTED\n"), std::string::npos);

    // --hash reports the FIFO named like a video without reading it.
    const ProgramRun hashed = Inspect({"--hash", m_package});
    EXPECT_FALSE(hashed.timedOut);
    EXPECT_EQ(hashed.status, 1);
    EXPECT_NE(hashed.err.find("CAR12_20150612_0003.mp4: not a regular file\n"), std::string::npos)
        << hashed.err;
}

TEST_F(PackageHashTest, AnEventFileThatLeadsOutOfThePackageIsNeverHashedOrDescribed)
{
    TempFolder outside;
    const std::string secret = outside.File("secret", "the content of a file outside the package");
    // The outside file's digest, so any trace of its content in the output can be searched for.
    const std::string secretHash = CSha256::OfText("the content of a file outside the package");
    m_folder.Link("pkg/CAR12_20150612_1/1/CAR12_20150612_0009.mp4", secret);
    // find -type f does not list symlinks, so the link is appended to the list by hand below.
    MakeManifest();
    // The list names the link too, with the outside file's hash.
    std::ofstream(m_package + "/manifest-sha256.txt", std::ios::app)
        << secretHash << "  CAR12_20150612_1/1/CAR12_20150612_0009.mp4\n";

    const ProgramRun hashed = Inspect({"--hash", m_package});
    EXPECT_EQ(hashed.status, 1);
    // Neither the digest nor the link's name may reach standard output; the refusal goes to
    // standard error and the status becomes 1.
    EXPECT_EQ(hashed.out.find(secretHash), std::string::npos) << hashed.out;
    EXPECT_EQ(hashed.out.find("CAR12_20150612_0009.mp4"), std::string::npos) << hashed.out;
    EXPECT_NE(hashed.err.find("CAR12_20150612_0009.mp4: leads out of the package, not read\n"),
              std::string::npos)
        << hashed.err;

    const ProgramRun json = Inspect({"--hash", "--json", m_package});
    // In JSON the link still has an entry, as a video with a null digest and the refusal as its
    // state.
    const std::string entry =
        "{\"path\":\"" + m_package +
        "/CAR12_20150612_1/1/CAR12_20150612_0009.mp4\",\"kind\":\"video\",\"sha256\":null,"
        "\"state\":\"leads out of the package, not read\"}";
    EXPECT_NE(json.out.find(entry), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find(secretHash), std::string::npos);

    const ProgramRun verified = Inspect({"--verify", m_package});
    EXPECT_NE(verified.out.find("CAR12_20150612_0009.mp4: leads out of the package, not read\n"),
              std::string::npos)
        << verified.out;
}

TEST_F(PackageHashTest, VerifyKeepsNoStateForEachEntryOfTheList)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address checker reserves its shadow memory at start, which no data
    // limit leaves room for; the suite's own build runs this.
    GTEST_SKIP() << "a data limit leaves the address checker no room for its shadow memory";
#endif
    // Entries of files the package lacks, each named once: a list of any
    // size must be read within the same memory. Run with a data limit of
    // 64 MiB: the program and its libraries take up to 48 of it before they
    // read anything, and the 40 megabytes of names, kept, would overstep it.
    const int kEntries = 400000;
    {
        std::ofstream list(m_package + "/manifest-sha256.txt");
        const std::string hash(64, '0');
        // Every entry names a missing file, so each counts once as differing and nothing about it
        // needs keeping.
        for (int i = 0; i < kEntries; ++i)
            list << hash << "  missing/CAR12_20150612_1/1/a-rather-long-name-for-a-recording_" << i
                 << ".mp4\n";
    }
    // ulimit -d takes KiB, so this is 64 MiB; exec keeps the limit on qvvinspect itself, passed as
    // $0. Only the summary, the last line, is kept.
    const ProgramRun run =
        RunProgram("/bin/bash", {"-c", "ulimit -d $((64 * 1024)) && exec \"$0\" --verify \"$1\" | tail -n 1",
                                 QVV_BIN_DIR "/qvvinspect", m_package});
    EXPECT_EQ(run.err, "");
    // All 400000 entries fail and none of the package's 5 event files is named, so all 5 are
    // reported as not listed.
    EXPECT_EQ(run.out, "manifest-sha256.txt: 0 verified, " + std::to_string(kEntries) +
                           " differing, missing or unreadable, 0 bad lines, 5 event files not listed\n");
}

TEST_F(PackageHashTest, ATerminalGetsAProgressLineThatIsWipedAtTheEnd)
{
    // util-linux's script gives the program a terminal and writes what it shows.
    const std::string shown = m_folder.Path("terminal.txt");
    // script gives the program a terminal; standard output goes to /dev/null, so the file holds
    // what reaches the terminal otherwise.
    const ProgramRun run = RunProgram(
        "script",
        {"-qec", std::string(QVV_BIN_DIR "/qvvinspect --hash ") + m_package + " >/dev/null", shown});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string text = qvvtest::ReadFile(shown);
    // The progress line starts with a carriage return and ends with erase-to-end-of-line, so each
    // update overwrites the last; the tiny files round to 0.0 MB.
    EXPECT_NE(text.find("\rqvvinspect: hashing file 1 of 4, 0.0 MB of 0.0 MB (0%)\033[K"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\033[K"), std::string::npos) << text;
}

TEST_F(PackageHashTest, UsageErrors)
{
    // 64 is the sysexits usage status, for options that do not combine or a missing package
    // argument; a package that does not exist is status 2.
    EXPECT_EQ(Inspect({"--verify", "--json", m_package}).status, 64);
    EXPECT_EQ(Inspect({"--hash", "--audit", "x.qvva"}).status, 64);
    EXPECT_EQ(Inspect({"--verify"}).status, 64);
    EXPECT_EQ(Inspect({"--hash", m_folder / "missing"}).status, 2);
}

} // namespace
