/*
 * Checks how the integrity code reads checksum lists, at three levels. ParseManifestLine and
 * FormatManifestLine turn single lines into entries and back. CManifestReader walks a file line by
 * line, with line numbers. CPackageManifest finds a package's list, loads it against the wanted
 * files, and reports missing files and bad lines. The path helpers ResolveInsidePackage and
 * PackageRelativePath are tested on their own. Each test builds its package in a fresh TempFolder,
 * so no test sees another's files, and tables give the exact reason texts, so a changed message
 * fails here.
 */
#include "integrity/CManifestReader.h"
#include "integrity/CPackageManifest.h"
#include "integrity/ManifestLine.h"

#include "IntegrityTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

namespace {

// Sixty-four lowercase hex digits, the length of a SHA-256 digest; every entry case below expects
// the parsed hash to equal this lowercase form.
const std::string kHash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The same digits in upper case; its case still expects kHash, so hashes come back lowercased.
const std::string kUpperHash = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

TEST(ManifestLine, LinesAreReadAsTheChecksumToolsWriteThem)
{
    // The cases cover the two-space text form, the '*' binary form, the 'SHA256 (path) = hash'
    // form and a leading backslash that marks an escaped name. Paths come back normalized: './',
    // doubled slashes and a trailing carriage return go, while inner runs of spaces stay.
    const struct {
        std::string line;
        ManifestLineKind kind;
        std::string path; // or the reason of a bad line
    } cases[] = {
        {kHash + "  CAR12/1/video.mp4", ManifestLineKind::entry, "CAR12/1/video.mp4"},
        {kHash + " *CAR12/1/video.mp4", ManifestLineKind::entry, "CAR12/1/video.mp4"},
        {kUpperHash + "  ./CAR12//1/./video.mp4\r", ManifestLineKind::entry, "CAR12/1/video.mp4"},
        {"SHA256 (CAR12/a (1).mp4) = " + kHash, ManifestLineKind::entry, "CAR12/a (1).mp4"},
        {"\\" + kHash + "  a\\\\b\\nc.mp4", ManifestLineKind::entry, "a\\b\nc.mp4"},
        {kHash + "  name with  two spaces.mp4", ManifestLineKind::entry, "name with  two spaces.mp4"},
        {"", ManifestLineKind::ignored, ""},
        {"# made by the exporter", ManifestLineKind::ignored, ""},
        {kHash + "  /etc/passwd", ManifestLineKind::bad, "an absolute path"},
        {kHash + "  ../outside.mp4", ManifestLineKind::bad, "a path that climbs out with \"..\""},
        {kHash + "  CAR12/../../outside.mp4", ManifestLineKind::bad, "a path that climbs out with \"..\""},
        {kHash + "  ./", ManifestLineKind::bad, "no file name"},
        {kHash.substr(1) + "  short.mp4", ManifestLineKind::bad, "not a checksum line"},
        {"g" + kHash.substr(1) + "  bad-digit.mp4", ManifestLineKind::bad, "not a SHA-256 hash"},
        {kHash + "\tvideo.mp4", ManifestLineKind::bad, "not a checksum line"},
        {"\\" + kHash + "  a\\x.mp4", ManifestLineKind::bad, "a file name with an unknown escape"},
        {"just some words", ManifestLineKind::bad, "not a checksum line"},
    };
    for (const auto& c : cases) {
        const ParsedManifestLine parsed = ParseManifestLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line;
        // Only entries carry a path and hash, and only bad lines a reason; ignored lines are
        // checked by kind alone.
        if (c.kind == ManifestLineKind::entry) {
            EXPECT_EQ(parsed.entry.path, c.path) << c.line;
            EXPECT_EQ(parsed.entry.sha256, kHash) << c.line;
        } else if (c.kind == ManifestLineKind::bad) {
            // reason is a C string (it is compared with EXPECT_STREQ below), so it is wrapped to
            // compare by content, not by pointer.
            EXPECT_EQ(std::string(parsed.reason), c.path) << c.line;
        }
    }
}

TEST(ManifestLine, WrittenLinesReadBackToTheSamePath)
{
    // Each name holds a backslash, line break, carriage return or quotes; formatting and then
    // parsing must give the very same path back.
    for (const std::string path :
         {"plain/video.mp4", "back\\slash.mp4", "line\nbreak.mp4", "a \"quoted\" name.mp4",
          // A carriage return at the end would be taken for a line ending's.
          "return\r", "back\\slash and return\r", "mid\rdle.mp4"}) {
        std::string line = FormatManifestLine(kHash, path);
        ASSERT_EQ(line.back(), '\n');
        // The line is parsed as the reader hands it over, without its trailing newline.
        line.pop_back();
        const ParsedManifestLine parsed = ParseManifestLine(line);
        ASSERT_EQ(parsed.kind, ManifestLineKind::entry) << line;
        EXPECT_EQ(parsed.entry.path, path);
    }
    // A plain name needs no escape and comes out in the two-space text form, hash first.
    EXPECT_EQ(FormatManifestLine(kHash, "a.mp4"), kHash + "  a.mp4\n");
}

TEST(ManifestReader, LinesAreNumberedAndOverlongLinesSkippedWithoutKeepingThem)
{
    TempFolder folder;
    const std::string path = folder / "manifest-sha256.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << kHash << "  first.mp4\r\n";
        // A line of 32 MiB: reported, never held whole.
        const std::string chunk(1024 * 1024, 'x');
        for (int i = 0; i < 32; ++i)
            out << chunk;
        out << "\n\n" << kHash << "  last.mp4"; // no line break at the end
    }
    CManifestReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<std::pair<std::uint64_t, ManifestLineKind>> lines;
    ParsedManifestLine parsed;
    std::uint64_t number = 0;
    std::string lastPath;
    // Next fills the parsed line and its 1-based number; the loop ends when it returns false, and
    // Error() must then be 0 for a file read to its end.
    while (reader.Next(parsed, number)) {
        lines.emplace_back(number, parsed.kind);
        if (parsed.kind == ManifestLineKind::entry)
            lastPath = parsed.entry.path;
        if (parsed.kind == ManifestLineKind::bad) {
            EXPECT_STREQ(parsed.reason, "a line too long to be a checksum line");
        }
    }
    EXPECT_EQ(reader.Error(), 0);
    const std::vector<std::pair<std::uint64_t, ManifestLineKind>> expected = {{1, ManifestLineKind::entry},
                                                                              {2, ManifestLineKind::bad},
                                                                              {3, ManifestLineKind::ignored},
                                                                              {4, ManifestLineKind::entry}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lastPath, "last.mp4");
}

TEST(ManifestReader, OnlyARegularFileIsOpenedAndNeverThroughALink)
{
    TempFolder folder;
    const std::string fifo = folder / "fifo.sha256";
    // A named pipe at mode 0644; mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string real = folder.File("real.sha256", kHash + "  a.mp4\n");
    const std::string link = folder.Link("link.sha256", real);
    // The link's target is itself a good list, so refusing the link cannot be blamed on its
    // content.
    for (const std::string& path : {fifo, link, folder / "missing.sha256", folder.Folder("dir.sha256")}) {
        CManifestReader reader;
        EXPECT_FALSE(reader.Open(path)) << path;
        EXPECT_NE(reader.Error(), 0) << path;
    }
}

TEST(PackageManifest, TheListIsFoundByItsUsualNames)
{
    // The cases show a preference: manifest-sha256.txt, then SHA256SUMS, then a *.sha256 name,
    // a.sha256 before b.sha256. A list only inside a subfolder is not found.
    const struct {
        std::vector<std::string> files;
        std::string found;
    } cases[] = {
        {{"b.sha256", "a.SHA256", "SHA256SUMS", "manifest-sha256.txt"}, "manifest-sha256.txt"},
        {{"b.sha256", "SHA256SUMS"}, "SHA256SUMS"},
        {{"b.sha256", "a.sha256"}, "a.sha256"},
        {{"notes.txt", "CAR12/manifest-sha256.txt"}, ""},
    };
    for (const auto& c : cases) {
        TempFolder package;
        for (const std::string& file : c.files)
            package.File(file, kHash + "  x\n");
        const std::string found = CPackageManifest::FindManifest(package.Root());
        // An empty expectation means FindManifest returns an empty string; otherwise it returns
        // the full path in the package.
        EXPECT_EQ(found, c.found.empty() ? std::string() : package / c.found) << c.files.front();
    }
    TempFolder package;
    package.Folder("SHA256SUMS");
    // A folder bearing a list's name is not taken for a list.
    EXPECT_EQ(CPackageManifest::FindManifest(package.Root()), "");
}

TEST(PackageManifest, KeepsTheWantedHashesAndReportsMissingFilesAndBadLines)
{
    TempFolder package;
    package.File("CAR12/1/a.mp4", "a");
    package.File("CAR12/1/b.mp4", "b");
    package.File("extra.txt", "x");
    const std::string other = "1111111111111111111111111111111111111111111111111111111111111111";
    const std::string manifest = package.File("manifest-sha256.txt",
                                              kHash + "  CAR12/1/a.mp4\n" + // 1
                                                  kHash + "  extra.txt\n" + // 2: listed, not wanted, present
                                                  kHash + "  CAR12/1/gone.mp4\n" + // 3: missing
                                                  kHash + "  ../../etc/passwd\n" + // 4: bad
                                                  "garbage\n" +                    // 5: bad
                                                  other + "  ./CAR12/1/a.mp4\n" +  // 6: conflicting
                                                  // 7: a name longer than any the system allows: missing
                                                  kHash + "  CAR12/" + std::string(300, 'x') + "\n");
    CPackageManifest list;
    // Load takes the list, the package root and the wanted relative paths; only wanted paths keep
    // their hash, while any listed path that is absent is reported missing.
    ASSERT_TRUE(list.Load(manifest, package.Root(), {"CAR12/1/a.mp4", "CAR12/1/b.mp4"}));
    ASSERT_NE(list.ExpectedFor("CAR12/1/a.mp4"), nullptr);
    EXPECT_EQ(*list.ExpectedFor("CAR12/1/a.mp4"), kHash);
    // b.mp4 is wanted and present but not listed, so it has no expected hash and is not reported
    // missing either.
    EXPECT_EQ(list.ExpectedFor("CAR12/1/b.mp4"), nullptr);
    EXPECT_EQ(list.ExpectedFor("extra.txt"), nullptr);
    // Missing paths keep list order; the 300-character name cannot exist, so it is missing rather
    // than bad.
    EXPECT_EQ(list.GetMissing(),
              (std::vector<std::string>{"CAR12/1/gone.mp4", "CAR12/" + std::string(300, 'x')}));
    EXPECT_EQ(list.GetMissingCount(), 2u);
    ASSERT_EQ(list.GetBadLineCount(), 3u);
    EXPECT_EQ(list.GetBadLines()[0].lineNumber, 4u);
    EXPECT_EQ(list.GetBadLines()[1].lineNumber, 5u);
    EXPECT_EQ(list.GetBadLines()[2].lineNumber, 6u);
    EXPECT_EQ(list.GetBadLines()[2].reason, "listed again with another hash");
    // GetName gives the list's file name, not its full path.
    EXPECT_EQ(list.GetName(), "manifest-sha256.txt");
}

TEST(PackageManifest, ManyBadLinesAreCountedButKeptOnlyUpToTheLimit)
{
    TempFolder package;
    const std::string manifest = package / "SHA256SUMS";
    {
        std::ofstream out(manifest);
        // Each round writes one bad line and one entry for a file that does not exist, so both
        // kinds of report pass kMaxKeptReports by 50.
        for (std::size_t i = 0; i < CPackageManifest::kMaxKeptReports + 50; ++i)
            out << "bad line\n" << kHash << "  gone-" << i << ".mp4\n";
    }
    CPackageManifest list;
    // With nothing wanted, every entry only counts toward the missing files.
    ASSERT_TRUE(list.Load(manifest, package.Root(), {}));
    // Counts cover every report, while the kept lists stop at kMaxKeptReports.
    EXPECT_EQ(list.GetBadLineCount(), CPackageManifest::kMaxKeptReports + 50);
    EXPECT_EQ(list.GetBadLines().size(), CPackageManifest::kMaxKeptReports);
    EXPECT_EQ(list.GetMissingCount(), CPackageManifest::kMaxKeptReports + 50);
    EXPECT_EQ(list.GetMissing().size(), CPackageManifest::kMaxKeptReports);
}

TEST(PackageManifest, ReadingStopsWhenAsked)
{
    TempFolder package;
    package.File("a.mp4", "a");
    const std::string manifest = package.File("SHA256SUMS", kHash + "  a.mp4\n" + kHash + "  gone.mp4\n");
    // The stop flag is set before Load starts, so it gives up before keeping anything.
    std::atomic<bool> stop{true};
    CPackageManifest list;
    // A stopped Load returns false with ECANCELED, and keeps neither a hash nor a missing file.
    EXPECT_FALSE(list.Load(manifest, package.Root(), {"a.mp4"}, &stop));
    EXPECT_EQ(list.GetError(), ECANCELED);
    EXPECT_EQ(list.ExpectedFor("a.mp4"), nullptr);
    EXPECT_EQ(list.GetMissingCount(), 0u);
}

TEST(PackageManifest, PathsResolveOnlyInsideThePackage)
{
    TempFolder outside;
    const std::string secret = outside.File("secret.mp4", "s");
    TempFolder package;
    package.File("CAR12/a.mp4", "a");
    package.Link("CAR12/escape.mp4", secret);
    package.Link("out", outside.Root());
    package.Link("CAR12/inside.mp4", package / "CAR12/a.mp4");
    // canonical follows every link in the root, so ResolveInsidePackage is given a real root to
    // compare with.
    const std::string real = std::filesystem::canonical(package.Root()).string();
    const std::string tooLong = "CAR12/" + std::string(300, 'x');

    // inside is the expected return value; missing is set only where nothing is at the path. A
    // link back into the package counts as inside. A link out, directly or through a linked
    // folder, is refused but not missing. The over-long name is missing.
    const struct {
        const char* path;
        bool inside;
        bool missing;
    } cases[] = {
        {"CAR12/a.mp4", true, false},       {"CAR12/inside.mp4", true, false},
        {"CAR12/escape.mp4", false, false}, {"out/secret.mp4", false, false},
        {"CAR12/gone.mp4", false, true},    {tooLong.c_str(), false, true},
    };
    for (const auto& c : cases) {
        std::string resolved;
        bool missing = false;
        // Only the return value and the missing flag are checked; resolved is not looked at.
        EXPECT_EQ(ResolveInsidePackage(real, c.path, resolved, missing), c.inside) << c.path;
        EXPECT_EQ(missing, c.missing) << c.path;
    }
}

TEST(PackageManifest, RelativePathsOfPackageFiles)
{
    // Paths are cut at the root and normalized: './' and doubled slashes go, and a trailing slash
    // on the root is accepted.
    EXPECT_EQ(PackageRelativePath("/p/demo", "/p/demo/CAR12/1/a.mp4"), "CAR12/1/a.mp4");
    EXPECT_EQ(PackageRelativePath("/p/demo/", "/p/demo//CAR12/./a.mp4"), "CAR12/a.mp4");
    EXPECT_EQ(PackageRelativePath("build/demo", "build/demo/a.mp4"), "a.mp4");
    // /p/demo2 starts with the text /p/demo but is another folder, so matching goes by whole path
    // components; the root itself also gives an empty path.
    EXPECT_EQ(PackageRelativePath("/p/demo", "/p/demo2/a.mp4"), "");
    EXPECT_EQ(PackageRelativePath("/p/demo", "/p/demo"), "");
}

} // namespace
