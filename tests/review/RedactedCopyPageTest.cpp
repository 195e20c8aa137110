// The printed review's page of a redacted copy, made end to end by
// qvvinspect from a recording of the test's own: the page holds the copy's
// and the source's SHA-256 as sha256sum gives them, the regions' frames and
// effects, and the source's frame with the most regions, covered as the copy
// covers it; a log gone, broken or lying, or a copy changed after it was
// made, is said on the page, and the report is still made.

#include "support/FolderState.h"
#include "support/PpmPicture.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qvvtest;

const char* const kInspect = QVV_BIN_DIR "/qvvinspect";
const std::string kRecording = "EVENT1/CAR12-front/front_20150611154500.mp4";

std::string Sha256Sum(const std::string& strPath)
{
    return RunProgram("sha256sum", {strPath}, {}, 60s).out.substr(0, 64);
}

void RunFfmpeg(const std::vector<std::string>& args)
{
    std::vector<std::string> full = {"-hide_banner", "-loglevel", "error", "-y"};
    full.insert(full.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram("ffmpeg", full, {}, 120s);
    ASSERT_EQ(run.status, 0) << run.err;
}

// The part of the report's text from one copy's heading to the next heading
// or the disclosures section.
std::string CopySection(const std::string& strText, int nCopy, int nCopies)
{
    const std::string strHeading =
        "Redacted copy " + std::to_string(nCopy) + " of " + std::to_string(nCopies) + ":";
    const std::size_t nAt = strText.find(strHeading);
    if (nAt == std::string::npos)
        return {};
    std::size_t nEnd = strText.find("Redacted copy " + std::to_string(nCopy + 1) + " of", nAt);
    if (nEnd == std::string::npos)
        nEnd = strText.find("\nDisclosures", nAt);
    // Its lines joined: a long line breaks where the page's width ends.
    std::string strSection = strText.substr(nAt, nEnd - nAt);
    std::replace(strSection.begin(), strSection.end(), '\n', ' ');
    return strSection;
}

TEST(RedactedCopyPage, ThePageStatesBothHashesTheRegionsAndShowsTheFrameCoveredOrSaysWhatNoLongerHolds)
{
    TempFolder folder("qvvredactpage");
    const std::string strData = folder.Folder("data");
    const std::string strOldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", strData.c_str(), 1);
    struct Restore {
        std::string strOld;
        ~Restore() { ::setenv("XDG_DATA_HOME", strOld.c_str(), 1); }
    } restore{strOldData};

    // A package of one recording, listed in its checksum list.
    const std::string strPackage = folder.Folder("package");
    folder.Folder("package/EVENT1/CAR12-front");
    const std::string strSource = strPackage + "/" + kRecording;
    RunFfmpeg({"-f",        "lavfi",     "-i",   "testsrc2=s=320x240:r=25:d=3",
               "-f",        "lavfi",     "-i",   "sine=frequency=440:sample_rate=48000:d=3",
               "-ac",       "2",         "-c:v", "libx264",
               "-preset",   "ultrafast", "-g",   "25",
               "-pix_fmt",  "yuv420p",   "-c:a", "aac",
               "-shortest", strSource});
    std::ofstream(strPackage + "/manifest-sha256.txt") << Sha256Sum(strSource) << "  " << kRecording << "\n";
    // A solid box over every frame, and a mosaic over frames 20 to 40: frame
    // 20 is the first with both.
    const std::string strPlan = folder.Path("plan.json");
    std::ofstream(strPlan) << R"({"regions": [{"label": "bystander 1", "effect": "solid", "from": 1, "to": 75,
                           "keys": [{"frame": 1, "x": 40, "y": 40, "w": 80, "h": 60}]},
                          {"label": "plate", "shape": "ellipse", "effect": "mosaic", "from": 20, "to": 40,
                           "keys": [{"frame": 20, "x": 180, "y": 100, "w": 96, "h": 72}]}],
              "audio": [{"from": "00:00:01.000", "to": "00:00:02.000", "channels": "left", "effect": "mute"}]})";

    // The intact copy, then one spoiled after it was made for each bad case.
    struct Spoiled {
        const char* pName;
        std::function<void(const std::string& strCopy, const std::string& strLog)> spoil;
        std::vector<std::string> arrSaid;
    };
    const std::vector<Spoiled> arrCases = {
        {"intact", {}, {"as the log states", "hashes as the log states"}},
        {"log-gone",
         [](const std::string&, const std::string& strLog) { std::filesystem::remove(strLog); },
         {"The redaction log cannot be read: it is no longer there",
          "No frame of the source is shown: without its log the regions are not known"}},
        {"log-broken",
         [](const std::string&, const std::string& strLog) {
             const std::string strText = ReadFile(strLog);
             std::ofstream(strLog, std::ios::trunc) << strText.substr(0, strText.size() / 2);
         },
         {"The redaction log cannot be read: line", "No frame of the source is shown"}},
        {"copy-changed",
         [](const std::string& strCopy, const std::string&) { std::ofstream(strCopy, std::ios::app) << "x"; },
         {"The copy no longer matches the log", "it changed after it was made"}},
        {"log-lies",
         [](const std::string&, const std::string& strLog) {
             std::string strText = ReadFile(strLog);
             const std::size_t nAt = strText.find("\"sha256\": \"") + 11;
             strText.replace(nAt, 64, std::string(64, 'a'));
             std::ofstream(strLog, std::ios::trunc) << strText;
         },
         {"The log states SHA-256 " + std::string(64, 'a') + " for the copy",
          "the log does not describe this copy"}},
    };
    // Each copy in a folder of its own: a checksum beside a copy makes its
    // folder look like a package.
    std::vector<std::string> arrCopySha256;
    for (const Spoiled& spoiled : arrCases) {
        const std::string strOut = folder.Folder(spoiled.pName);
        const std::string strCopy = strOut + "/" + spoiled.pName + ".mp4";
        const ProgramRun run =
            RunProgram(kInspect, {"--redact", strSource, "--plan", strPlan, "--out", strCopy}, {}, 300s);
        ASSERT_EQ(run.status, 0) << spoiled.pName << ": " << run.err;
        arrCopySha256.push_back(Sha256Sum(strCopy));
        if (spoiled.spoil)
            spoiled.spoil(strCopy, strOut + "/" + spoiled.pName + ".redaction.json");
    }

    const auto packageBefore = FolderState(strPackage);
    const std::string strPdf = folder.Path("review.pdf");
    const ProgramRun report = RunProgram(kInspect, {"--review", strPackage, "--report", strPdf}, {}, 300s);
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(FolderState(strPackage), packageBefore);
    const ProgramRun text = RunProgram("pdftotext", {strPdf, "-"});
    ASSERT_EQ(text.status, 0) << text.err;

    const int nCopies = static_cast<int>(arrCases.size());
    for (int i = 0; i < nCopies; ++i) {
        SCOPED_TRACE(arrCases[i].pName);
        const std::string strSection = CopySection(text.out, i + 1, nCopies);
        ASSERT_FALSE(strSection.empty()) << text.out;
        EXPECT_NE(strSection.find(std::string(arrCases[i].pName) + ".mp4"), std::string::npos) << strSection;
        for (const std::string& strSaid : arrCases[i].arrSaid)
            EXPECT_NE(strSection.find(strSaid), std::string::npos) << strSaid << "\n" << strSection;
    }

    // The intact copy: both hashes as sha256sum gives them, the regions with
    // their frames and effects, the sound range, and the frame chosen.
    const std::string strIntact = CopySection(text.out, 1, nCopies);
    EXPECT_NE(strIntact.find("SHA-256 of the copy now: " + arrCopySha256[0]), std::string::npos) << strIntact;
    EXPECT_NE(strIntact.find("Source SHA-256, as the log states it: " + Sha256Sum(strSource)),
              std::string::npos)
        << strIntact;
    EXPECT_NE(strIntact.find("verified against manifest-sha256.txt"), std::string::npos) << strIntact;
    for (const char* pRegion : {"'bystander 1': frames 1 to 75, solid, rectangle, drawn",
                                "'plate': frames 20 to 40, mosaic, ellipse"})
        EXPECT_NE(strIntact.find(pRegion), std::string::npos) << pRegion << "\n" << strIntact;
    EXPECT_NE(strIntact.find("00:00:01.000 to 00:00:02.000, mute, left channel"), std::string::npos)
        << strIntact;
    EXPECT_NE(strIntact.find("Frame 20 of the source"), std::string::npos) << strIntact;
    // The changed copy's page gives the copy's SHA-256 as it is now.
    EXPECT_NE(CopySection(text.out, 4, nCopies).find(Sha256Sum(folder.Path("copy-changed/copy-changed.mp4"))),
              std::string::npos);

    // The first picture is the intact copy's frame 20: black inside the solid
    // box, where the source's frame is not.
    const std::string strImages = folder.Folder("images");
    const ProgramRun images = RunProgram("pdfimages", {"-f", "2", "-l", "2", strPdf, strImages + "/img"});
    ASSERT_EQ(images.status, 0) << images.err;
    const Picture shown = ReadPpm(ReadFile(strImages + "/img-000.ppm"));
    ASSERT_EQ(shown.nWidth, 320);
    ASSERT_EQ(shown.nHeight, 240);
    const ProgramRun source =
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-i", strSource, "-vf", "select=eq(n\\,19)",
                    "-fps_mode", "passthrough", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                   {}, 60s);
    ASSERT_EQ(source.out.size(), shown.rgb.size());
    long long nSourceSum = 0;
    int nNotFill = 0;
    for (int y = 40; y < 100; ++y)
        for (int x = 40; x < 120; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t nAt = static_cast<std::size_t>((y * 320 + x) * 3 + c);
                nNotFill += static_cast<unsigned char>(shown.rgb[nAt]) > 8;
                nSourceSum += static_cast<unsigned char>(source.out[nAt]);
            }
    EXPECT_EQ(nNotFill, 0);
    EXPECT_GT(nSourceSum / (80 * 60 * 3), 40) << "the source is dark in the box: the check tells nothing";
}

} // namespace
