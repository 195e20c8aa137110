// The disclosure record: what every kind of output leaves in it, a record
// that cannot be read, and what a check finds after outputs and sources
// change.

#include "review/CDisclosureRecord.h"
#include "review/DisclosureOutput.h"
#include "review/PackageReviewIdentity.h"

#include "ReviewTestSupport.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qvvtest::ReadFile;
using qvvtest::RunProgram;
using qvvtest::TempFolder;

// Sixty-four characters, the length of a hex SHA-256, so it has the form of a package identity;
// the second test builds its records under this name directly.
const std::string kIdentity(64, 'c');

// Lists the names directly inside a folder, without descending. Sorting makes a comparison with a
// fixed list, or an index such as [0], independent of the order the directory yields.
std::vector<std::string> Names(const std::string& strFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(strFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// sha256sum prints the hex digest, two spaces, then the path, so the first 64 characters are the
// digest alone. A nonzero exit fails the test, but whatever was printed is still cut and returned.
std::string Sha256sum(const std::string& strPath)
{
    const qvvtest::ProgramRun run = RunProgram("sha256sum", {strPath});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out.substr(0, 64);
}

// The user's data folder moved into a test's own folder while it runs.
class DataHome {
  public:
    // Keeps the old value, or an empty string when none was set, then points XDG_DATA_HOME at the
    // given folder. The tests then read the record from that folder's data/qvvplayer/reviews.
    explicit DataHome(const std::string& strPath)
        : m_strOld(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "")
    {
        ::setenv("XDG_DATA_HOME", strPath.c_str(), 1);
    }
    // A variable that was unset before comes back set to the empty string, not unset.
    ~DataHome() { ::setenv("XDG_DATA_HOME", m_strOld.c_str(), 1); }
    // Copying is removed so that only one object ever restores the variable.
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

  private:
    std::string m_strOld;
};

// A small package: two recordings and a checksum list that names one of
// them rightly.
struct SmallPackage {
    // Declared first: the members below take their paths from it, and members initialize in
    // declaration order.
    TempFolder folder{"qvvdisclose"};
    std::string strPackage = folder.Folder("package");
    std::string strVideo = folder.File("package/EVENT1/front_20150611154500.mp4", "front video bytes");
    std::string strOther = folder.File("package/EVENT1/rear_20150611154500.mp4", "rear video bytes");
    // The checksum list is written only after the front video exists, since Sha256sum reads it.
    // Only the front file is listed, so the rear one counts as not listed.
    SmallPackage()
    {
        folder.File("package/manifest-sha256.txt",
                    Sha256sum(strVideo) + "  EVENT1/front_20150611154500.mp4\n");
    }
};

TEST(DisclosureRecord, EveryKindOfOutputAppendsOneEntryWithTheHashSha256sumPrints)
{
    SmallPackage package;
    // RecordDisclosure finds the record through XDG_DATA_HOME, so it writes beneath
    // package.folder/data, the same root the reads below use.
    const DataHome data(package.folder / "data");
    const std::string strOut = package.folder.Folder("out");
    // One request for each of the ten kinds, so after request i the record must hold i + 1
    // entries.
    const std::vector<DisclosureKind> kinds{DisclosureKind::clipExact,    DisclosureKind::clipCaptioned,
                                            DisclosureKind::cameraClips,  DisclosureKind::snapshot,
                                            DisclosureKind::snapshotPage, DisclosureKind::auditReport,
                                            DisclosureKind::reviewReport, DisclosureKind::integrityReport,
                                            DisclosureKind::markers,      DisclosureKind::redactedCopy};
    std::vector<DisclosureEntry> made;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(DisclosureKindKey(kinds[i]));
        DisclosureRequest request;
        request.kind = kinds[i];
        request.packageDir = package.strPackage;
        request.outputs = {
            package.folder.File("out/output-" + std::to_string(i), "bytes of " + std::to_string(i))};
        // Only cameraClips gets a second output, which shows that one entry can list several files
        // in request order.
        if (kinds[i] == DisclosureKind::cameraClips)
            request.outputs.push_back(package.folder.File("out/rear-clip", "the rear camera's clip"));
        request.sources = {package.strVideo, package.strOther};
        request.frames = "frames 3 to 9";
        // A non-ASCII name must come back from the record unchanged.
        request.who = "Reviewer Ünï";
        request.program = "qvvplayer test";
        // An empty string means the disclosure was recorded. On failure a message is returned, as
        // the last request shows.
        ASSERT_EQ(RecordDisclosure(request), "");

        // This path is used only to check the file's permission bits.
        const std::string strRecord = CDisclosureRecord::PathFor(
            package.folder / "data/qvvplayer/reviews", PackageReviewIdentity(package.strPackage).sha256);
        // A new reader each round, so each check is made against what was written to disk, not
        // against memory.
        const CDisclosureRecord record(package.folder / "data/qvvplayer/reviews",
                                       PackageReviewIdentity(package.strPackage).sha256, "package");
        ASSERT_TRUE(record.Problem().empty()) << record.Problem();
        // A count of i + 1 shows that each output is appended and none is replaced.
        ASSERT_EQ(record.Entries().size(), i + 1);
        const DisclosureEntry& entry = record.Entries().back();
        EXPECT_EQ(entry.kind, kinds[i]);
        ASSERT_EQ(entry.files.size(), request.outputs.size());
        for (std::size_t j = 0; j < entry.files.size(); ++j) {
            EXPECT_EQ(entry.files[j].path, request.outputs[j]);
            EXPECT_EQ(entry.files[j].sha256, Sha256sum(request.outputs[j]));
            EXPECT_EQ(entry.files[j].size, static_cast<std::int64_t>(ReadFile(request.outputs[j]).size()));
        }
        // Each source is named by its path inside the package. The front file is listed in the
        // checksum list and the rear file is not.
        ASSERT_EQ(entry.sources.size(), 2u);
        EXPECT_EQ(entry.sources[0].file, "EVENT1/front_20150611154500.mp4");
        EXPECT_EQ(entry.sources[0].sha256, Sha256sum(package.strVideo));
        EXPECT_EQ(entry.sources[0].checksumList, "verified against manifest-sha256.txt");
        EXPECT_EQ(entry.sources[1].checksumList, "not listed in manifest-sha256.txt");
        EXPECT_EQ(entry.who, "Reviewer Ünï");
        EXPECT_EQ(entry.frames, "frames 3 to 9");
        // Local time with its offset, as ISO 8601 writes it.
        ASSERT_EQ(entry.when.size(), 25u) << entry.when;
        // For example, "2026-12-14T06:41:23+01:00" is 25 characters long, with T at index 10, the
        // sign at 19 and the offset's colon at 22.
        EXPECT_EQ(entry.when[10], 'T');
        EXPECT_TRUE(entry.when[19] == '+' || entry.when[19] == '-') << entry.when;
        EXPECT_EQ(entry.when[22], ':');
        // Kept for this user alone.
        struct stat info {};
        ASSERT_EQ(::stat(strRecord.c_str(), &info), 0);
        // Only read and write for the owner. Group and other get no bits.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // Entries are kept as read back, so the end of the test can show that later appends left
        // them unchanged.
        made.push_back(entry);
    }

    // A print on a printer: no file, the printer and the pages.
    DisclosureRequest print;
    // A printed page: the request has no outputs, only a printer and a page count.
    print.kind = DisclosureKind::snapshotPage;
    print.packageDir = package.strPackage;
    print.sources = {package.strVideo};
    print.program = "qvvplayer test";
    // The markup-like printer name must be stored as given.
    print.printer = "Office <b>laser</b>";
    print.pages = 2;
    ASSERT_EQ(RecordDisclosure(print), "");
    const CDisclosureRecord record(package.folder / "data/qvvplayer/reviews",
                                   PackageReviewIdentity(package.strPackage).sha256, "package");
    // 10 entries from the loop plus the print makes 11.
    ASSERT_EQ(record.Entries().size(), kinds.size() + 1);
    // Compares the first ten entries with those read back during the loop, using DisclosureEntry's
    // equality.
    EXPECT_TRUE(std::equal(made.begin(), made.end(), record.Entries().begin()));
    EXPECT_TRUE(record.Entries().back().files.empty());
    EXPECT_EQ(record.Entries().back().printer, "Office <b>laser</b>");
    EXPECT_EQ(record.Entries().back().pages, 2);

    // Nothing was written into the package.
    EXPECT_EQ(Names(package.strPackage), (std::vector<std::string>{"EVENT1", "manifest-sha256.txt"}));

    // An output that cannot be read back is not entered.
    DisclosureRequest missing = print;
    // The printer is cleared and one output path is given that no one wrote, so the only thing
    // that can fail is reading that output back.
    missing.printer.clear();
    missing.outputs = {strOut + "/never-written"};
    EXPECT_NE(RecordDisclosure(missing).find("could not be read back"), std::string::npos);
}

TEST(DisclosureRecord, ARecordItCannotReadIsKeptAsideReportedOnceAndNeverOverwritten)
{
    // A record for kIdentity with one entry. Its JSON is the base from which the broken cases
    // below are edited.
    DisclosureDocument good{kIdentity, "demo", {}};
    DisclosureEntry entry;
    // Path, hash and size. A size of 10 gives the "size":10 text that one case rewrites.
    entry.files = {{"/out/clip.mp4", std::string(64, 'a'), 10}};
    entry.sources = {{"EVENT1/v.mp4", std::string(64, 'b'), "verified against manifest-sha256.txt"}};
    entry.when = "2026-12-14T06:41:23+01:00";
    good.entries = {entry};
    const std::string strGood = DisclosuresToJson(good);
    DisclosureDocument other = good;
    // Differs from good only in its package identity.
    other.packageIdentity = std::string(64, 'd');
    // Swaps the first occurrence of a literal in the good JSON. Each literal must appear exactly
    // as DisclosuresToJson spells it, with no spaces, or the expectation fails.
    auto Replaced = [&](const std::string& strFrom, const std::string& strTo) {
        std::string strText = strGood;
        const std::size_t nAt = strText.find(strFrom);
        EXPECT_NE(nAt, std::string::npos) << strFrom;
        return strText.replace(nAt, strFrom.size(), strTo);
    };
    // name labels the trace, content is written as the record, and why is text that Problem() must
    // contain.
    struct Case {
        const char* name;
        std::string content;
        const char* why;
    };
    // The sources edit shows that an entry holds indices into the record's list of sources, so [7]
    // points past the single source. The nested and oversized cases test the reader's limits, not
    // its fields.
    const std::vector<Case> cases{
        {"cut short", strGood.substr(0, strGood.size() / 2), "not JSON"},
        {"another program's", "{\"bookmarks\": []}", "not a disclosure record of this program"},
        {"a list, not a record", "[1, 2]", "not a disclosure record of this program"},
        {"a later form", Replaced("\"version\":1", "\"version\":2"), "form this version does not know"},
        {"another package's", DisclosuresToJson(other), "record of another package"},
        {"a kind not known", Replaced("\"clip-exact\"", "\"hologram\""), "kind this version does not know"},
        {"a source it does not hold", Replaced("\"sources\":[0]", "\"sources\":[7]"),
         "source the record does not hold"},
        {"a size that is no count", Replaced("\"size\":10", "\"size\":1.5"),
         "\"size\" is not a whole number"},
        {"nested without end", std::string(100000, '['), "not JSON"},
        {"too large", std::string(kMaxDisclosureFileBytes + 1, ' '),
         "larger than a disclosure record can be"},
    };
    // Each case runs in a fresh folder, so the single name found below can only be the one moved
    // aside.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        // The record's name: the identity followed by .disclosures.json.
        const std::string strFile = folder.File(kIdentity + ".disclosures.json", test.content);
        CDisclosureRecord record(folder.Root(), kIdentity, "demo");
        EXPECT_TRUE(record.Entries().empty());
        EXPECT_NE(record.Problem().find(test.why), std::string::npos) << record.Problem();

        // Kept byte for byte under the name the problem gives.
        const std::vector<std::string> names = Names(folder.Root());
        // Exactly one name means the record's own name is now free: the unreadable file was moved,
        // not copied.
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 tests for a prefix. The text after "unreadable-" may vary.
        EXPECT_EQ(names[0].rfind(kIdentity + ".disclosures.json.unreadable-", 0), 0u) << names[0];
        EXPECT_NE(record.Problem().find(names[0]), std::string::npos) << record.Problem();
        // The file moved aside holds the same bytes as the content written.
        EXPECT_TRUE(ReadFile(folder / names[0]) == test.content);

        // Said once; the new record goes where the old one was.
        EXPECT_FALSE(record.TakeProblem().empty());
        EXPECT_TRUE(record.TakeProblem().empty());
        // Append writes a fresh record at the freed name. The next lines show that the moved file
        // is untouched and that a new reader sees only this entry.
        ASSERT_TRUE(record.Append(entry)) << record.Error();
        EXPECT_TRUE(ReadFile(folder / names[0]) == test.content);
        EXPECT_EQ(CDisclosureRecord(folder.Root(), kIdentity, "demo").Entries(), std::vector{entry});
    }

    // A folder where the record belongs is moved aside unopened, and one
    // kept aside before is never replaced.
    TempFolder folder;
    // A directory placed where the record file belongs.
    folder.Folder(kIdentity + ".disclosures.json");
    CDisclosureRecord first(folder.Root(), kIdentity, "demo");
    EXPECT_NE(first.Problem().find("not a regular file"), std::string::npos) << first.Problem();
    // The first reader moved the directory away, so the name is free again for a broken file.
    folder.File(kIdentity + ".disclosures.json", "cut");
    CDisclosureRecord second(folder.Root(), kIdentity, "demo");
    EXPECT_NE(second.Problem().find("not JSON"), std::string::npos) << second.Problem();
    // Two names and no record: the second moved file did not take the place of the first.
    EXPECT_EQ(Names(folder.Root()).size(), 2u);
    // In sorted order the first name is expected to be the directory that was moved aside at the
    // start.
    EXPECT_TRUE(std::filesystem::is_directory(folder / Names(folder.Root())[0]));
}

TEST(DisclosureRecord, ACheckTellsUnchangedChangedGoneAndASourceThatNoLongerMatches)
{
    SmallPackage package;
    const DataHome data(package.folder / "data");
    // Records one output, made from one source, and returns that output's path.
    auto Record = [&](DisclosureKind kind, const std::string& strName, const std::string& strSource) {
        DisclosureRequest request;
        request.kind = kind;
        request.packageDir = package.strPackage;
        request.outputs = {package.folder.File("out/" + strName, "content of " + strName)};
        request.sources = {strSource};
        request.program = "qvvplayer test";
        EXPECT_EQ(RecordDisclosure(request), "");
        return request.outputs[0];
    };
    // Four entries, in this order: kept, changed, gone and from-rear. The expected states below
    // follow the same order.
    const std::string strKept = Record(DisclosureKind::clipExact, "kept.mp4", package.strVideo);
    Record(DisclosureKind::clipExact, "changed.mp4", package.strVideo);
    const std::string strGone = Record(DisclosureKind::snapshot, "gone.png", package.strVideo);
    Record(DisclosureKind::snapshot, "from-rear.png", package.strOther);

    // Same size, other bytes; one removed; the rear recording altered.
    package.folder.File("out/changed.mp4", "CONTENT of changed.mp4");
    // The rewrite above keeps the size and changes the bytes. This removes a file outright, and
    // the next line alters the rear source.
    std::filesystem::remove(strGone);
    package.folder.File("package/EVENT1/rear_20150611154500.mp4", "rear video bytes, altered");

    const CDisclosureRecord record(package.folder / "data/qvvplayer/reviews",
                                   PackageReviewIdentity(package.strPackage).sha256, "package");
    ASSERT_EQ(record.Entries().size(), 4u);
    // A single SourceHashes object is passed to every check.
    SourceHashes sourceHashes;
    std::vector<DisclosureState> states;
    for (const DisclosureEntry& entry : record.Entries())
        states.push_back(CheckDisclosure(entry, package.strPackage, sourceHashes).state);
    EXPECT_EQ(states, (std::vector<DisclosureState>{DisclosureState::unchanged, DisclosureState::changed,
                                                    DisclosureState::gone, DisclosureState::sourceChanged}));
    // The recorded hash of an unchanged output still equals what sha256sum prints.
    EXPECT_EQ(record.Entries()[0].files[0].sha256, Sha256sum(strKept));
}

} // namespace
