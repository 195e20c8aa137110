// qvvinspect --review on the demo package with three markers: the report's
// text names each marker's frame, clock time, SHA-256 and note, and its
// pictures are the marked frames as ffmpeg's own decoder gives them.

#include "review/CReviewStore.h"
#include "review/PackageReviewIdentity.h"

#include "integrity/CSha256.h"
#include "support/DemoPackage.h"
#include "support/FolderState.h"
#include "support/PpmPicture.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvvtest;

// Path of the built inspector. QVV_BIN_DIR must expand to a string literal, because the two
// literals are joined at compile time.
const char* const kInspect = QVV_BIN_DIR "/qvvinspect";

// Frame nFrame (from 0) of a file as ffmpeg's decoder gives it, RGB.
Picture FfmpegFrame(const std::string& strPath, int nFrame, int nWidth, int nHeight)
{
    // Decodes only the first video stream and keeps the frame whose decode index n equals nFrame.
    // The comma inside eq() is escaped so the filter graph does not split there. Passthrough stops
    // frames being duplicated or dropped to fit a frame rate. One rgb24 frame goes raw to standard
    // output, with a limit of 60 seconds.
    const ProgramRun run =
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-i", strPath, "-map", "0:v:0", "-vf",
                    "select=eq(n\\," + std::to_string(nFrame) + ")", "-fps_mode", "passthrough", "-frames:v",
                    "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                   {}, 60s);
    // Raw video has no header, so the size comes from the caller. A wrong size or a failed decode
    // shows up as a length mismatch, which Psnr scores as 0.
    return {nWidth, nHeight, run.out};
}

// Peak signal-to-noise ratio in decibels: 10·log10(255² · N / sum of squared differences), that is
// 255² over the mean squared error. If every byte differs by 5, the mean square is 25 and the
// result is 10·log10(2601) ≈ 34.2, just under the 35 asked of a matching frame.
double Psnr(const std::string& a, const std::string& b)
{
    // Scoring 0, the worst value, means a failed decode or a picture of another size can never
    // pass the 35 dB check.
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double fSum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The bytes are read as unsigned, so values above 127 do not become negative before
        // subtracting.
        const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        fSum += d * d;
    }
    // Identical inputs would divide by zero, so they get a fixed 1000. That is far above what any
    // differing picture of this size can score.
    return fSum == 0 ? 1000.0 : 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / fSum);
}

TEST(ReviewReport, ThePdfNamesEachMarkerAndShowsItsFrameAsTheDecoderGivesIt)
{
    // Builds the demo package in a temporary folder. The report and the extracted images also go
    // in this folder.
    TempFolder folder("qvvreview");
    const std::string strPackage = DemoPackage(folder.Path("demo"));
    // The review lies in a data folder of the test's own, which the program
    // run is given too.
    const std::string strData = folder.Folder("data");
    // getenv returns null when the variable is unset, and building a std::string from null is
    // undefined. An unset variable is therefore kept as an empty string.
    const std::string strOldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", strData.c_str(), 1);
    // Puts the old value back whenever the test leaves this scope, including when an ASSERT
    // returns early.
    struct Restore {
        std::string strOld;
        ~Restore() { ::setenv("XDG_DATA_HOME", strOld.c_str(), 1); }
    } restore{strOldData};

    // One marker to place: its file inside the package, a start frame counted from 1, an optional
    // end frame, and the clock time and note the report must print for it.
    struct Marked {
        std::string strFile;
        int nFrame;
        int nEndFrame; // 0: a single frame
        std::string strClock;
        std::string strNote;
    };
    // Two markers are on one file and a range is on the other camera's file. They are listed out
    // of clock order (17 before 5), so the report has to sort them.
    const std::vector<Marked> arrMarked{
        {"BWC21_20150611_Unit1/BWC21_20150611154500_0001.mp4", 17, 0, "2015-06-11 15:45:01.333",
         "The door opens."},
        {"BWC21_20150611_Unit1/BWC21_20150611154500_0001.mp4", 5, 0, "2015-06-11 15:45:00.333",
         "A car passes."},
        {"CAR12_20150612_093000/1/CAR12_20150612093000_0001.mp4", 3, 8, "2015-06-12 09:30:00.166",
         "Both hands visible."},
    };
    // The store is keyed by this identity. qvvinspect must derive the same identity from the
    // package to find these markers.
    const ReviewIdentity identity = PackageReviewIdentity(strPackage);
    {
        // The braces scope the store, so it is destroyed before qvvinspect reads the review from
        // the same data folder.
        CReviewStore store(CReviewStore::ReviewsFolder(), identity.sha256, identity.source, "demo");
        for (const Marked& marked : arrMarked) {
            Marker marker;
            // File path plus frame number keeps the three ids distinct, even for the two markers
            // on one file.
            marker.id = marked.strFile + std::to_string(marked.nFrame);
            marker.file = marked.strFile;
            // The digest of the file's bytes as they are now. The report must print it and compare
            // it with the file.
            marker.fileSha256 = CSha256::OfText(ReadFile(strPackage + "/" + marked.strFile));
            marker.camera = "cam";
            marker.frameCount = 24;
            // Media time is (frame − 1) · 1000 / 12 in whole milliseconds. Frame 17 gives 1333,
            // frame 5 gives 333 and frame 3 gives 166 after truncation, and these are the
            // fractions the expected clock strings end in.
            const auto moment = [&](int nFrame) {
                MarkerMoment at;
                at.frame = nFrame;
                at.mediaTimeMs = (nFrame - 1) * 1000 / 12;
                // Each file's clock start in microseconds, chosen by the first letter of its path.
                // The media time is added to it after converting to microseconds.
                const long long nStart = marked.strFile[0] == 'B' ? 1434037500000000LL : 1434101400000000LL;
                at.clockTimeUs = nStart + at.mediaTimeMs * 1000;
                at.clockSource = "camera clock, from the file name";
                return at;
            };
            marker.start = moment(marked.nFrame);
            // Only the range marker gets an end; the others leave the optional end empty.
            if (marked.nEndFrame > 0)
                marker.end = moment(marked.nEndFrame);
            marker.title = "Title " + std::to_string(marked.nFrame);
            marker.note = marked.strNote;
            marker.author = "Reviewer A";
            marker.created = "2026-12-14T05:41:23Z";
            ASSERT_TRUE(store.Add(marker)) << store.Error();
        }
    }

    // Never into the package.
    const ProgramRun inside =
        RunProgram(kInspect, {"--review", strPackage, "--report", strPackage + "/r.pdf"});
    EXPECT_EQ(inside.status, 1) << inside.err;
    EXPECT_FALSE(std::filesystem::exists(strPackage + "/r.pdf"));

    const std::string strPdf = folder.Path("review.pdf");
    // A path outside the package. The reviewer named here is the one the PDF must show, not the
    // markers' author.
    const ProgramRun run = RunProgram(
        kInspect, {"--review", strPackage, "--report", strPdf, "--reviewer", "Reviewer B"}, {}, 120s);
    ASSERT_EQ(run.status, 0) << run.err;
    // A cover, a page per marker, and the disclosures section.
    EXPECT_NE(run.out.find("3 markers, 5 pages"), std::string::npos) << run.out;

    // -layout keeps each table row of the PDF on one line of text.
    const ProgramRun text = RunProgram("pdftotext", {"-layout", strPdf, "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Reviewer: Reviewer B"), std::string::npos) << text.out;
    // The three markers lie in two distinct files, and both must match their manifest entries.
    EXPECT_NE(text.out.find("manifest-sha256.txt: of the 2 marked files, 2 match their entries"),
              std::string::npos)
        << text.out;
    for (const Marked& marked : arrMarked) {
        SCOPED_TRACE(marked.strNote);
        // A range prints as "frame 3 to frame 8 of 24"; a single marker prints as "frame 17 of
        // 24".
        const std::string strFrame = marked.nEndFrame > 0
                                         ? "frame " + std::to_string(marked.nFrame) + " to frame " +
                                               std::to_string(marked.nEndFrame) + " of 24"
                                         : "frame " + std::to_string(marked.nFrame) + " of 24";
        EXPECT_NE(text.out.find(strFrame), std::string::npos);
        EXPECT_NE(text.out.find(marked.strClock + " (camera clock, from the file name)"), std::string::npos);
        // The digest computed here must appear in the text exactly as written.
        EXPECT_NE(text.out.find(CSha256::OfText(ReadFile(strPackage + "/" + marked.strFile))),
                  std::string::npos);
        EXPECT_NE(text.out.find(marked.strNote), std::string::npos);
    }
    // Nothing was disclosed before this report; each marked file's timeline
    // is checked once.
    const std::size_t nDisclosures = text.out.find("Disclosures");
    ASSERT_NE(nDisclosures, std::string::npos) << text.out;
    // The search starts at the Disclosures heading, so a match earlier in the report does not
    // count.
    EXPECT_NE(text.out.find("No output made from this package is recorded.", nDisclosures),
              std::string::npos);
    const std::size_t nTimeline = text.out.find("Timeline of the marked files:", nDisclosures);
    ASSERT_NE(nTimeline, std::string::npos) << text.out;
    // Each marked path must appear after the timeline heading. The two markers on one file both
    // look for the same path.
    for (const Marked& marked : arrMarked)
        EXPECT_NE(text.out.find(marked.strFile, nTimeline), std::string::npos) << marked.strFile;
    // The cover lists the markers in clock order, each with its camera,
    // frame, clock time and the page it is on.
    const ProgramRun cover = RunProgram("pdftotext", {"-layout", "-f", "1", "-l", "1", strPdf, "-"});
    ASSERT_EQ(cover.status, 0) << cover.err;
    // Expected cover rows in clock order: title, frame cell, clock cell and page. The cover is
    // page 1, so the markers take pages 2 to 4.
    const struct Row {
        const char* strTitle;
        const char* strFrame;
        const char* strClock;
        const char* strPage;
    } arrRows[] = {{"Title 5", "5 of 24", "2015-06-11 15:45:00.333", "2"},
                   {"Title 17", "17 of 24", "2015-06-11 15:45:01.333", "3"},
                   {"Title 3", "3 to 8 of 24", "2015-06-12 09:30:00.166", "4"}};
    // Position of the previous row's title. Each row must start at or after it, which checks the
    // order.
    std::size_t nAfter = 0;
    for (const Row& row : arrRows) {
        SCOPED_TRACE(row.strTitle);
        // The trailing space makes the match end at the title's last digit, so one title cannot
        // match as the start of a longer one.
        const std::size_t nAt = cover.out.find(std::string(row.strTitle) + " ");
        ASSERT_NE(nAt, std::string::npos) << cover.out;
        EXPECT_GE(nAt, nAfter);
        nAfter = nAt;
        // The row runs from the title to the end of its line. On the last line find returns npos,
        // and substr then takes the rest of the text.
        const std::string strLine = cover.out.substr(nAt, cover.out.find('\n', nAt) - nAt);
        for (const char* strCell : {"cam", row.strFrame, row.strClock})
            EXPECT_NE(strLine.find(strCell), std::string::npos) << strLine;
        // The page is the last token on the line. find_last_not_of skips the trailing padding, and
        // stepping back the page's length less one gives its start. For a row ending in "3"
        // followed by spaces, this is the index of "3".
        EXPECT_EQ(strLine.substr(strLine.find_last_not_of(' ') - std::strlen(row.strPage) + 1,
                                 std::strlen(row.strPage)),
                  row.strPage)
            << strLine;
    }

    // In clock order: frame 5 before frame 17 before the other camera's.
    EXPECT_LT(text.out.find("A car passes."), text.out.find("The door opens."));
    EXPECT_LT(text.out.find("The door opens."), text.out.find("Both hands visible."));

    // The pictures, in page order: frames 5, 17, then 3 and 8 of the range.
    const std::string strImages = folder.Folder("images");
    // Extracts every image of the PDF into the images folder, with file names that begin with
    // "img".
    const ProgramRun images = RunProgram("pdfimages", {strPdf, strImages + "/img"});
    ASSERT_EQ(images.status, 0) << images.err;
    std::vector<std::string> arrFiles;
    for (const auto& entry : std::filesystem::directory_iterator(strImages))
        arrFiles.push_back(entry.path().string());
    // pdfimages numbers its files with zero-padded counters in the order it extracts them, so
    // sorting the names restores page order.
    std::sort(arrFiles.begin(), arrFiles.end());
    // ffmpeg counts frames from 0 and markers count from 1, so marker frames 5, 17, 3 and 8 are
    // decode indexes 4, 16, 2 and 7. The range shows both its start and its end picture.
    const std::vector<std::pair<std::string, int>> arrExpected{{arrMarked[1].strFile, 4},
                                                               {arrMarked[0].strFile, 16},
                                                               {arrMarked[2].strFile, 2},
                                                               {arrMarked[2].strFile, 7}};
    // Four pictures: one for each single marker and two for the range. Any extra image would shift
    // the pairing by index.
    ASSERT_EQ(arrFiles.size(), arrExpected.size());
    for (std::size_t i = 0; i < arrFiles.size(); ++i) {
        SCOPED_TRACE(arrFiles[i]);
        const Picture shown = ReadPpm(ReadFile(arrFiles[i]));
        ASSERT_GT(shown.nWidth, 0);
        const std::string strVideo = strPackage + "/" + arrExpected[i].first;
        const int nFrame = arrExpected[i].second;
        // The reference is decoded at the size of the PDF image, so both byte strings have the
        // same length.
        const double fOwn = Psnr(shown.rgb, FfmpegFrame(strVideo, nFrame, shown.nWidth, shown.nHeight).rgb);
        EXPECT_GE(fOwn, 35.0);
        // The neighbours differ: the comparison tells frames apart.
        EXPECT_LT(Psnr(shown.rgb, FfmpegFrame(strVideo, nFrame + 1, shown.nWidth, shown.nHeight).rgb),
                  fOwn - 3.0);
    }
}

// Long notes are printed whole, on pages headed "note continued", and the
// marked frame keeps a place of its own at a readable size.
TEST(ReviewReport, ALongNoteIsPrintedWholeAndThePictureKeepsItsPlace)
{
    // Its own temporary folder and data folder, set up as in the test above, so the two tests'
    // reviews cannot mix.
    TempFolder folder("qvvreview-long");
    const std::string strPackage = DemoPackage(folder.Path("demo"));
    const std::string strData = folder.Folder("data");
    const std::string strOldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", strData.c_str(), 1);
    struct Restore {
        std::string strOld;
        ~Restore() { ::setenv("XDG_DATA_HOME", strOld.c_str(), 1); }
    } restore{strOldData};

    // Each note is made of numbered words, so every one of them can be
    // looked for in the printed text, in order.
    struct Note {
        const char* pPrefix;
        int nWords;
        const char* pBetween;
    };
    // A 45-line note, then notes of 600 and 1200 words, long enough to run past one page and so
    // force continuation pages.
    const Note arrNotes[] = {{"line", 45, "\n"}, {"word", 600, " "}, {"many", 1200, " "}};
    // All three markers are on this one file; only their start frames differ.
    const std::string strFile = "BWC21_20150611_Unit1/BWC21_20150611154500_0001.mp4";
    const ReviewIdentity identity = PackageReviewIdentity(strPackage);
    {
        CReviewStore store(CReviewStore::ReviewsFolder(), identity.sha256, identity.source, "demo");
        int nFrame = 3;
        for (const Note& note : arrNotes) {
            Marker marker;
            marker.id = note.pPrefix;
            marker.file = strFile;
            marker.camera = "cam";
            marker.frameCount = 24;
            // Frames 3, 8 and 13, one per note. Media time and clock time use the same formula as
            // in the test above.
            marker.start.frame = nFrame;
            marker.start.mediaTimeMs = (nFrame - 1) * 1000 / 12;
            marker.start.clockTimeUs = 1434037500000000LL + marker.start.mediaTimeMs * 1000;
            marker.start.clockSource = "camera clock, from the file name";
            nFrame += 5;
            marker.title = note.pPrefix;
            // Words are joined with the note's separator and end in "x". Searching for "word1x"
            // therefore cannot match inside "word17x".
            for (int i = 1; i <= note.nWords; ++i)
                marker.note +=
                    (i > 1 ? note.pBetween : "") + std::string(note.pPrefix) + std::to_string(i) + "x";
            marker.author = "Reviewer A";
            marker.created = "2026-12-14T05:41:23Z";
            ASSERT_TRUE(store.Add(marker)) << store.Error();
        }
    }
    // Snapshot of the package before the run. Comparing it after the run shows the report changed
    // nothing inside the package.
    const auto packageBefore = FolderState(strPackage);
    const std::string strPdf = folder.Path("review.pdf");
    const ProgramRun run = RunProgram(kInspect, {"--review", strPackage, "--report", strPdf}, {}, 120s);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FolderState(strPackage), packageBefore);

    const ProgramRun text = RunProgram("pdftotext", {strPdf, "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const Note& note : arrNotes) {
        SCOPED_TRACE(note.pPrefix);
        // Each search starts after the previous word. The words must therefore appear in order,
        // and a missing one stops the loop at that word.
        std::size_t nAt = 0;
        for (int i = 1; i <= note.nWords; ++i) {
            const std::string strWord = std::string(note.pPrefix) + std::to_string(i) + "x";
            const std::size_t nFound = text.out.find(strWord, nAt);
            ASSERT_NE(nFound, std::string::npos) << strWord << " is not printed, or not in its place";
            nAt = nFound + strWord.size();
        }
    }
    EXPECT_NE(text.out.find("note continued"), std::string::npos);
    // Every marker's frame under its heading, none drawn as a dot: the
    // 320 x 240 picture at no more than 100 pixels an inch (8 cm wide).
    for (const int nFrame : {3, 8, 13})
        EXPECT_NE(text.out.find("Frame " + std::to_string(nFrame) + ", decoded from the file"),
                  std::string::npos)
            << nFrame;
    const ProgramRun images = RunProgram("pdfimages", {"-list", strPdf});
    ASSERT_EQ(images.status, 0) << images.err;
    std::istringstream lines(images.out);
    std::string strLine;
    int nImages = 0;
    while (std::getline(lines, strLine)) {
        std::istringstream fields(strLine);
        const std::vector<std::string> arrFields{std::istream_iterator<std::string>(fields), {}};
        // Image rows of pdfimages -list start with a page number and have at least 14 columns. The
        // header lines fail this test and are skipped.
        if (arrFields.size() < 14 || !std::isdigit(static_cast<unsigned char>(arrFields[0][0])))
            continue;
        ++nImages;
        // Column 12 is x-ppi, the pixels per inch the image is drawn at horizontally.
        EXPECT_LE(std::stoi(arrFields[12]), 100) << strLine;
    }
    // One image per marker, since all three markers are single frames.
    EXPECT_EQ(nImages, 3) << images.out;
}

} // namespace
