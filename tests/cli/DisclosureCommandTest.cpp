// qvvinspect's part in the disclosure record: --clip and --review --report
// enter what they make, --no-record leaves it out, and --disclosures --check
// tells an output that was changed from one that is gone.

#include "ProgramRun.h"
#include "frames/FrameClips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

#ifdef QVV_INSPECT_MAKES_CLIPS
// In a build that makes clips, the macro expands to nothing and the test runs.
#define SKIP_WITHOUT_CLIPS()
#else
// Otherwise the test is marked skipped and its body returns here; it must therefore be the first
// statement.
#define SKIP_WITHOUT_CLIPS() GTEST_SKIP() << "this qvvinspect is built without --clip and --review"
#endif

// sha256sum prints the 64-character hex digest first, then the path, so the first 64 characters
// are the hash. A failed run is recorded by EXPECT_EQ but still returns whatever text there was.
std::string Sha256sum(const std::string& strPath)
{
    const ProgramRun run = RunProgram("sha256sum", {strPath});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out.substr(0, 64);
}

// Each search restarts one past the last match, so overlapping matches count. For example, "aa" in
// "aaa" gives 2.
std::size_t Count(const std::string& strText, const std::string& strWhat)
{
    std::size_t n = 0;
    for (std::size_t at = strText.find(strWhat); at != std::string::npos; at = strText.find(strWhat, at + 1))
        ++n;
    return n;
}

TEST(DisclosureCommand, ListsWhatWasMadeAndCheckTellsChangedFromGone)
{
    SKIP_WITHOUT_CLIPS();
    TempFolder dir{"qvvdisclosecli"};
    const std::string strPackage = dir.Folder("package");
    // A 50-frame video placed at the event/camera depth that a package has.
    const std::string strVideo = dir.Folder("package/EVENT1/CAR12-front") + "/front_20150611154500.mp4";
    qvvtest::CountedClipRecipe recipe;
    recipe.nFrames = 50;
    qvvtest::MakeCountedClip(strVideo, recipe);
    // Two spaces between hash and path is sha256sum's format. The path is relative to the package
    // folder, which lets qvvinspect verify the clip's source against this list.
    std::ofstream(strPackage + "/manifest-sha256.txt")
        << Sha256sum(strVideo) << "  EVENT1/CAR12-front/front_20150611154500.mp4\n";
    // Every run in this test shares the same XDG_DATA_HOME inside the temporary folder, so all of
    // them read and write one disclosure record, and that record stays outside the package.
    const std::vector<std::pair<std::string, std::string>> environment{{"XDG_DATA_HOME", dir / "data"}};
    const std::string strClip = dir.Folder("out") + "/clip.mp4";
    const std::string strReport = dir / "out/review.pdf";

    const ProgramRun clip =
        Inspect({"--clip", strVideo, "--from", "5", "--to", "20", "--out", strClip}, environment);
    ASSERT_EQ(clip.status, 0) << clip.err;
    const ProgramRun report = Inspect({"--review", strPackage, "--report", strReport}, environment);
    ASSERT_EQ(report.status, 0) << report.err;
    // Not disclosed: not entered.
    const ProgramRun draft = Inspect(
        {"--clip", strVideo, "--from", "1", "--to", "2", "--out", dir / "out/draft.mp4", "--no-record"},
        environment);
    ASSERT_EQ(draft.status, 0) << draft.err;

    const std::string strClipSha = Sha256sum(strClip);
    const ProgramRun fresh = Inspect({"--review", strPackage, "--disclosures", "--check"}, environment);
    EXPECT_EQ(fresh.status, 0) << fresh.out << fresh.err;
    // Two entries, the clip and the report, are both unchanged; the draft made with --no-record
    // must not appear at all.
    EXPECT_EQ(Count(fresh.out, "[unchanged]"), 2u) << fresh.out;
    EXPECT_EQ(fresh.out.find("draft.mp4"), std::string::npos) << fresh.out;
    // Newest first: the report, then the clip with its hash, frames and source.
    const std::size_t nReport = fresh.out.find("review report");
    const std::size_t nClip = fresh.out.find("clip, exact copy");
    EXPECT_LT(nReport, nClip) << fresh.out;
    EXPECT_NE(fresh.out.find("sha256 " + strClipSha), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("frames 5 to 20"), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("source: EVENT1/CAR12-front/front_20150611154500.mp4"), std::string::npos);
    // The source was found in the package's checksum list and its hash matched.
    EXPECT_NE(fresh.out.find("verified against manifest-sha256.txt"), std::string::npos) << fresh.out;

    // The clip's bytes changed (its size kept), the report removed.
    {
        // Opening with in|out and no truncation overwrites one byte in place and keeps the size.
        // Closing the scope flushes the write before the file is hashed.
        std::fstream file(strClip, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.put('\x7f');
    }
    // If byte 100 already held 0x7f, nothing would have changed, and the check below would prove
    // nothing.
    ASSERT_NE(Sha256sum(strClip), strClipSha);
    std::filesystem::remove(strReport);
    const ProgramRun later =
        Inspect({"--review", strPackage, "--disclosures", "--check", "--json"}, environment);
    // Status 1 once any entry is no longer unchanged.
    EXPECT_EQ(later.status, 1) << later.out << later.err;
    const std::size_t nGone = later.out.find("\"state\":\"moved or gone\"");
    const std::size_t nChanged = later.out.find("\"state\":\"changed since it was made\"");
    ASSERT_NE(nGone, std::string::npos) << later.out;
    ASSERT_NE(nChanged, std::string::npos) << later.out;
    // The last "review.pdf" before the gone state is the report's own name, so that state belongs
    // to it. The clip's name appears after it, as the older entry, followed by its changed state.
    EXPECT_LT(later.out.rfind("review.pdf", nGone), nGone);
    EXPECT_GT(later.out.rfind("clip.mp4", nChanged), nGone);
    // The next printed review says the same in its disclosures section.
    const std::string strSecond = dir / "out/second-review.pdf";
    // A new review report also prints the disclosure list. There the clip is numbered 1 and the
    // earlier report 2, the opposite order from the newest-first listing.
    ASSERT_EQ(Inspect({"--review", strPackage, "--report", strSecond}, environment).status, 0);
    const ProgramRun printed = RunProgram("pdftotext", {strSecond, "-"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::size_t nReportRow = printed.out.find("1. clip, exact copy: clip.mp4");
    const std::size_t nGoneRow = printed.out.find("2. review report: review.pdf");
    ASSERT_NE(nReportRow, std::string::npos) << printed.out;
    ASSERT_NE(nGoneRow, std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("SHA-256 " + strClipSha, nReportRow), std::string::npos) << printed.out;
    // The clip's changed state must lie between its own row and the gone report's row.
    EXPECT_LT(printed.out.find("State: changed since it was made", nReportRow), nGoneRow) << printed.out;
    EXPECT_NE(printed.out.find("State: moved or gone", nGoneRow), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("Timeline of the marked files:"), std::string::npos) << printed.out;
    // The listing alone hashes nothing and says nothing of states.
    const ProgramRun listed = Inspect({"--review", strPackage, "--disclosures"}, environment);
    // Without --check, the listing runs with status 0 and prints no state at all.
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.find("[unchanged]"), std::string::npos);

    // Nothing was written into the package.
    std::vector<std::string> names;
    // Only file names are compared, sorted. Exactly these four mean that no record, report or clip
    // was written into the package.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(strPackage))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CAR12-front", "EVENT1", "front_20150611154500.mp4",
                                               "manifest-sha256.txt"}));
}

// The audit report and the redacted copy qvvinspect makes from a package
// are each one entry of its record, with the hash sha256sum prints of what
// was written; --no-record leaves one out; the package stays as it was.
TEST(DisclosureCommand, EveryOutputOfTheCommandLineIsOneEntryWithItsHash)
{
    SKIP_WITHOUT_CLIPS();
    TempFolder dir{"qvvdisclosekinds"};
    const std::string strPackage = dir.Folder("package");
    const std::string strVideo = dir.Folder("package/EVT_20150611_1/1") + "/EVT_20150611154500_0001.mp4";
    qvvtest::CountedClipRecipe recipe;
    recipe.nFrames = 30;
    qvvtest::MakeCountedClip(strVideo, recipe);
    // A minimal audit log with one entry; it sits in the package as the audit report's source.
    const std::string strLog = dir.File(
        "package/EVT_20150611_1/EVT.qvva",
        "<qvva recordingEventID=\"RE-1\"><entry action=\"ImportRE\" event=\"A\" "
        "dateTime=\"2015-06-01T08:00:00Z\" userName=\"Alice\" user2Name=\"Bob\">in</entry></qvva>\n");
    // Both sources are in the checksum list, so each case can show its source as verified.
    std::ofstream(strPackage + "/manifest-sha256.txt")
        << Sha256sum(strVideo) << "  EVT_20150611_1/1/EVT_20150611154500_0001.mp4\n"
        << Sha256sum(strLog) << "  EVT_20150611_1/EVT.qvva\n";
    // One region covering all 30 frames; the record must name them as "frames 1 to 30".
    const std::string strPlan = dir.File("plan.json", R"({"regions": [{"label": "plate", "from": 1, "to": 30,
                                   "keys": [{"frame": 1, "x": 8, "y": 8, "w": 64, "h": 48}]}]})");
    // The out folder must exist before either command writes into it.
    dir.Folder("out");
    const auto before = qvvtest::FolderState(strPackage);

    // In each case the output path is the last argument, which the draft run below relies on.
    // frames is empty for the audit report, which names no frames.
    struct Case {
        const char* kind;
        std::vector<std::string> arguments;
        std::string output;
        std::string source;
        std::string frames;
    };
    const Case cases[] = {
        {"audit-report",
         {"--audit", strLog, "--report", dir / "out/audit.pdf"},
         dir / "out/audit.pdf",
         "EVT_20150611_1/EVT.qvva",
         ""},
        {"redacted-copy",
         {"--redact", strVideo, "--plan", strPlan, "--out", dir / "out/redacted.mp4"},
         dir / "out/redacted.mp4",
         "EVT_20150611_1/1/EVT_20150611154500_0001.mp4",
         "frames 1 to 30"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        const std::vector<std::pair<std::string, std::string>> environment{
            {"XDG_DATA_HOME", dir / (std::string("data-") + test.kind)}};
        std::vector<std::string> draft = test.arguments;
        // Swaps the output path for draft-<kind> with the same extension and adds --no-record, so
        // that run writes a file but enters nothing.
        draft.back() = dir / (std::string("out/draft-") + test.kind +
                              std::filesystem::path(test.output).extension().string());
        draft.push_back("--no-record");
        const ProgramRun notDisclosed = Inspect(draft, environment);
        ASSERT_EQ(notDisclosed.status, 0) << notDisclosed.err;
        const ProgramRun made = Inspect(test.arguments, environment);
        ASSERT_EQ(made.status, 0) << made.err;
        // A failure to write the record would show on standard error even with status 0.
        EXPECT_EQ(made.err.find("disclosure record"), std::string::npos) << made.err;

        const ProgramRun listed = Inspect({"--review", strPackage, "--disclosures", "--json"}, environment);
        ASSERT_EQ(listed.status, 0) << listed.err;
        // One entry, the one not disclosed left out.
        EXPECT_EQ(Count(listed.out, "\"kind\":"), 1u) << listed.out;
        EXPECT_NE(listed.out.find(std::string("\"kind\":\"") + test.kind + "\""), std::string::npos)
            << listed.out;
        // The output's path, its hash as sha256sum gives it and its byte size must appear
        // together, in this order.
        EXPECT_NE(listed.out.find("{\"path\":\"" + test.output + "\",\"sha256\":\"" + Sha256sum(test.output) +
                                  "\",\"size\":" + std::to_string(std::filesystem::file_size(test.output))),
                  std::string::npos)
            << listed.out;
        EXPECT_NE(listed.out.find("{\"file\":\"" + test.source + "\",\"sha256\":\""), std::string::npos)
            << listed.out;
        EXPECT_NE(listed.out.find("verified against manifest-sha256.txt"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("\"frames\":\"" + test.frames + "\""), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("\"program\":\"qvvinspect "), std::string::npos) << listed.out;
    }
    // Neither the outputs nor the record went into the package.
    EXPECT_EQ(qvvtest::FolderState(strPackage), before);
}

TEST(DisclosureCommand, OptionsThatDoNotGoTogetherAreRefused)
{
    SKIP_WITHOUT_CLIPS();
    // Each argument list combines options the command line refuses together, or uses one without
    // the option it needs. Each must end with status 64, the same status the library tests expect
    // for wrong usage.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--disclosures", "/tmp"},
             {"--review", "/tmp", "--disclosures", "--report", "/tmp/x.pdf"},
             {"--no-record", "/tmp"},
             {"--audit", "/tmp/x.qvva", "--no-record"},
             {"--review", "/tmp", "--disclosures", "--no-record"}}) {
        const ProgramRun run = Inspect(arguments);
        EXPECT_EQ(run.status, 64) << arguments[0] << " " << run.err;
    }
}

} // namespace
