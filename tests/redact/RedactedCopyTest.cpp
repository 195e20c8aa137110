// The redacted copy as qvvinspect makes it from a recording of the test's
// own: covered where the plan says in every frame and nowhere else, its
// sound muted in the range, its log's hashes those of sha256sum, and the
// package untouched; and the runs that are refused, leaving nothing.

#include "frames/AvHandles.h"
#include "redact/PlanJson.h"
#include "support/FolderState.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

using namespace qvvtest;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 75; // 3 s at 25 a second
constexpr int kRate = 48000;

struct Box {
    int x, y, w, h;
};
constexpr Box kSolid{40, 40, 80, 60};
constexpr Box kMosaic{180, 100, 96, 72}; // cells of 16 from the picture's corner

void RunFfmpeg(const std::vector<std::string>& args)
{
    std::vector<std::string> full = {"-hide_banner", "-loglevel", "error", "-y"};
    full.insert(full.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram("ffmpeg", full, {}, 120s);
    if (run.status != 0)
        throw std::runtime_error("ffmpeg failed: " + run.err);
}

std::string Sha256Sum(const std::string& strPath)
{
    return RunProgram("sha256sum", {strPath}, {}, 60s).out.substr(0, 64);
}

// A package with one camera's recording (a moving test picture and a 440 Hz
// tone on both channels) listed in its checksum list, and the same picture
// encoded plainly at the copy's settings.
struct RedactPackage {
    TempFolder dir{"qvvredact"};
    std::string strPackage = dir.Folder("package");
    std::string strRecording = dir.Folder("package/EVENT1/CAR12-front") + "/front_20150611154500.mp4";
    std::string strPlain = dir / "plain.mp4";
    RedactPackage()
    {
        RunFfmpeg({"-f",        "lavfi",     "-i",   "testsrc2=s=320x240:r=25:d=3",
                   "-f",        "lavfi",     "-i",   "sine=frequency=440:sample_rate=48000:d=3",
                   "-ac",       "2",         "-c:v", "libx264",
                   "-preset",   "ultrafast", "-g",   "25",
                   "-pix_fmt",  "yuv420p",   "-c:a", "aac",
                   "-shortest", strRecording});
        RunFfmpeg(
            {"-i", strRecording, "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", strPlain});
        std::ofstream(strPackage + "/manifest-sha256.txt")
            << Sha256Sum(strRecording) << "  EVENT1/CAR12-front/front_20150611154500.mp4\n";
    }
};

const RedactPackage& Package()
{
    static const RedactPackage package;
    return package;
}

std::string BoxKey(int nFrame, const Box& box)
{
    return "{\"frame\": " + std::to_string(nFrame) + ", \"x\": " + std::to_string(box.x) +
           ", \"y\": " + std::to_string(box.y) + ", \"w\": " + std::to_string(box.w) +
           ", \"h\": " + std::to_string(box.h) + "}";
}

ProgramRun Redact(const std::vector<std::string>& arrMore)
{
    std::vector<std::string> args = {"--redact", Package().strRecording};
    args.insert(args.end(), arrMore.begin(), arrMore.end());
    return RunProgram(QVV_BIN_DIR "/qvvinspect", args, {}, 300s);
}

// Every decoded picture of a file's video, in its planar form.
std::vector<AvFramePtr> DecodeAll(const std::string& strPath)
{
    std::vector<AvFramePtr> arrPictures;
    std::string strError;
    int nStream = -1;
    AvInputPtr pInput = OpenVideoInput(strPath, nStream, strError);
    EXPECT_TRUE(pInput) << strError;
    if (!pInput)
        return arrPictures;
    AvCodecContextPtr pDecoder = OpenPictureDecoder(*pInput->streams[nStream], strError);
    AvPacketPtr pPacket(av_packet_alloc());
    const auto drain = [&] {
        for (;;) {
            AvFramePtr pFrame(av_frame_alloc());
            if (avcodec_receive_frame(pDecoder.get(), pFrame.get()) < 0)
                return;
            arrPictures.push_back(std::move(pFrame));
        }
    };
    while (av_read_frame(pInput.get(), pPacket.get()) >= 0) {
        if (pPacket->stream_index == nStream)
            avcodec_send_packet(pDecoder.get(), pPacket.get());
        av_packet_unref(pPacket.get());
        drain();
    }
    avcodec_send_packet(pDecoder.get(), nullptr);
    drain();
    return arrPictures;
}

int At(const AVFrame& frame, int nPlane, int x, int y)
{
    return frame.data[nPlane][y * frame.linesize[nPlane] + x];
}

// One channel of the sound (0 left, 1 right) as samples at 48 kHz.
std::vector<float> DecodeSound(const std::string& strPath, int nChannel, const TempFolder& dir)
{
    const std::string strRaw = dir / "sound.f32";
    RunFfmpeg({"-i", strPath, "-vn", "-af", "pan=mono|c0=c" + std::to_string(nChannel), "-ar",
               std::to_string(kRate), "-f", "f32le", strRaw});
    const std::string strBytes = ReadFile(strRaw);
    std::vector<float> arrSamples(strBytes.size() / sizeof(float));
    std::memcpy(arrSamples.data(), strBytes.data(), arrSamples.size() * sizeof(float));
    return arrSamples;
}

// The level of a span of samples, in dB below full scale.
double LevelDb(const std::vector<float>& arrSamples, double fFrom, double fTo)
{
    double fSum = 0;
    const auto nFrom = static_cast<std::size_t>(fFrom * kRate), nTo = static_cast<std::size_t>(fTo * kRate);
    EXPECT_LE(nTo, arrSamples.size());
    for (std::size_t i = nFrom; i < nTo && i < arrSamples.size(); ++i)
        fSum += static_cast<double>(arrSamples[i]) * arrSamples[i];
    return 10 * std::log10(fSum / static_cast<double>(nTo - nFrom) + 1e-20);
}

std::string Member(const PlanJson& object, const char* pName)
{
    const PlanJson* pValue = object.Member(pName);
    return pValue != nullptr && pValue->kind == PlanJson::Kind::string ? pValue->strValue : "";
}

TEST(RedactedCopy, CoversEveryFrameAndMutesTheRangeLeavingThePackageAlone)
{
    const RedactPackage& package = Package();
    TempFolder out("qvvredactout");
    const std::string strPlan = out / "plan.json";
    std::ofstream(strPlan) << R"({"regions": [
        {"label": "bystander 1", "from": 1, "to": 75, "keys": [)"
                           << BoxKey(1, kSolid) << R"(]},
        {"label": "plate", "effect": "mosaic", "from": 1, "to": 75, "keys": [)"
                           << BoxKey(1, kMosaic) << R"(]},
        {"label": "face?", "source": "suggested", "from": 1, "to": 75, "keys": [)"
                           << BoxKey(1, {0, 200, 60, 40}) << R"(]},
        {"label": "face 2", "source": "suggested", "accepted": true, "from": 1, "to": 75, "keys": [)"
                           << BoxKey(1, kSolid) << R"(]}],
      "audio": [{"from": "00:00:01.000", "to": "00:00:02.000", "channels": "both", "effect": "mute"},
                {"from": "00:00:02.200", "to": "00:00:02.800", "channels": "right", "effect": "tone"}]})";
    const auto before = FolderState(package.strPackage);
    const std::string strCopy = out / "release/front redacted.mp4";
    out.Folder("release");
    const ProgramRun run = Redact({"--plan", strPlan, "--out", strCopy});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("region 3 ('face?') is a suggestion not accepted"), std::string::npos) << run.err;
    EXPECT_EQ(FolderState(package.strPackage), before);

    const std::vector<AvFramePtr> arrCopy = DecodeAll(strCopy);
    const std::vector<AvFramePtr> arrPlain = DecodeAll(package.strPlain);
    ASSERT_EQ(arrCopy.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(arrPlain.size(), static_cast<std::size_t>(kFrames));
    double fWorstPsnr = 100;
    for (int n = 0; n < kFrames; ++n) {
        const AVFrame& copy = *arrCopy[static_cast<std::size_t>(n)];
        const AVFrame& plain = *arrPlain[static_cast<std::size_t>(n)];
        ASSERT_EQ(copy.width, kWidth);
        ASSERT_EQ(copy.height, kHeight);
        // Solid: every pixel within 8 of black, 2 pixels in from the edge
        // where the encoder's blocks straddle it; its colour within 8 of
        // none, 2 colour samples in (the colour planes are half as fine).
        for (int y = kSolid.y + 2; y < kSolid.y + kSolid.h - 2; ++y)
            for (int x = kSolid.x + 2; x < kSolid.x + kSolid.w - 2; ++x)
                ASSERT_NEAR(At(copy, 0, x, y), 16, 8) << "frame " << n + 1 << " at " << x << "," << y;
        for (int y = kSolid.y / 2 + 2; y < (kSolid.y + kSolid.h) / 2 - 2; ++y)
            for (int x = kSolid.x / 2 + 2; x < (kSolid.x + kSolid.w) / 2 - 2; ++x) {
                ASSERT_NEAR(At(copy, 1, x, y), 128, 8) << "frame " << n + 1 << " at " << x << "," << y;
                ASSERT_NEAR(At(copy, 2, x, y), 128, 8) << "frame " << n + 1 << " at " << x << "," << y;
            }
        // Mosaic: each cell wholly in the box one value (within the
        // encoder's loss).
        int nWorstCell = 0;
        for (int nCellY = (kMosaic.y + 15) / 16 * 16; nCellY + 16 <= kMosaic.y + kMosaic.h; nCellY += 16)
            for (int nCellX = (kMosaic.x + 15) / 16 * 16; nCellX + 16 <= kMosaic.x + kMosaic.w;
                 nCellX += 16) {
                int nLow = 255, nHigh = 0;
                for (int y = nCellY; y < nCellY + 16; ++y)
                    for (int x = nCellX; x < nCellX + 16; ++x) {
                        nLow = std::min(nLow, At(copy, 0, x, y));
                        nHigh = std::max(nHigh, At(copy, 0, x, y));
                    }
                nWorstCell = std::max(nWorstCell, nHigh - nLow);
            }
        EXPECT_LE(nWorstCell, 8) << "frame " << n + 1;
        // Beyond 16 pixels of the boxes, the copy is a plain encode.
        double fSquares = 0;
        long long nCount = 0;
        const auto nearBox = [](const Box& box, int x, int y) {
            return x >= box.x - 16 && x < box.x + box.w + 16 && y >= box.y - 16 && y < box.y + box.h + 16;
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!nearBox(kSolid, x, y) && !nearBox(kMosaic, x, y)) {
                    const double d = At(copy, 0, x, y) - At(plain, 0, x, y);
                    fSquares += d * d;
                    ++nCount;
                }
        const double fPsnr = 10 * std::log10(255.0 * 255.0 / (fSquares / static_cast<double>(nCount) + 1e-9));
        fWorstPsnr = std::min(fWorstPsnr, fPsnr);
    }
    EXPECT_GE(fWorstPsnr, 38) << "outside the boxes";
    // The suggestion not accepted is not covered: its corner keeps the picture.
    EXPECT_GT(std::abs(At(*arrCopy[40], 0, 20, 220) - 16), 8);

    // The muted second is silent on both channels; the rest keeps its sound.
    // The right channel alone carries the tone (0.25 of full scale: -15 dB)
    // from 2.2 s to 2.8 s; the left keeps the recording's.
    for (int nChannel = 0; nChannel < 2; ++nChannel) {
        SCOPED_TRACE(nChannel ? "right" : "left");
        const std::vector<float> arrCopySound = DecodeSound(strCopy, nChannel, out);
        const std::vector<float> arrSourceSound = DecodeSound(package.strRecording, nChannel, out);
        EXPECT_LT(LevelDb(arrCopySound, 1.05, 1.95), -60);
        EXPECT_NEAR(LevelDb(arrCopySound, 0.2, 0.8), LevelDb(arrSourceSound, 0.2, 0.8), 1.0);
        EXPECT_NEAR(LevelDb(arrCopySound, 2.25, 2.75),
                    nChannel ? 20 * std::log10(0.25 / std::sqrt(2.0)) : LevelDb(arrSourceSound, 2.25, 2.75),
                    1.0);
    }

    // The log: its hashes are sha256sum's, the source checked against the
    // package's list, the regions and ranges as made.
    std::string strError;
    const std::optional<PlanJson> log =
        PlanJson::Parse(ReadFile(out / "release/front redacted.redaction.json"), strError);
    ASSERT_TRUE(log) << strError;
    EXPECT_EQ(Member(*log, "sha256"), Sha256Sum(strCopy));
    ASSERT_NE(log->Member("source"), nullptr);
    EXPECT_EQ(Member(*log->Member("source"), "sha256"), Sha256Sum(package.strRecording));
    EXPECT_EQ(Member(*log->Member("source"), "checksum list"), "verified against manifest-sha256.txt");
    ASSERT_NE(log->Member("regions"), nullptr);
    // The suggestion the plan marks accepted is covered without
    // --accept-suggested; the one not accepted is left out.
    ASSERT_EQ(log->Member("regions")->arrItems.size(), 3u);
    EXPECT_EQ(Member(log->Member("regions")->arrItems[1], "effect"), "mosaic");
    EXPECT_EQ(Member(log->Member("regions")->arrItems[2], "label"), "face 2");
    EXPECT_EQ(Member(log->Member("regions")->arrItems[2], "source"), "suggested, accepted");
    ASSERT_NE(log->Member("sound ranges"), nullptr);
    EXPECT_EQ(log->Member("sound ranges")->arrItems.size(), 2u);
    EXPECT_EQ(ReadFile(out / "release/front redacted.sha256"), Sha256Sum(strCopy) + "  front redacted.mp4\n");
}

// A recording of an odd size keeps every pixel in its redacted copy: the
// encoder's even size is reached with a black edge on the right and at the
// bottom, and the box is covered as in any other.
TEST(RedactedCopy, AnOddSizedRecordingLosesNoPixel)
{
    TempFolder out("qvvredactodd");
    const std::string strSource = out.Folder("recording") + "/odd.mp4";
    RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=322x242:r=25:d=0.4", "-vf", "format=yuv444p,crop=321:241:0:0",
               "-c:v", "libx264", "-preset", "ultrafast", "-crf", "12", strSource});
    const std::string strPlan = out / "plan.json";
    std::ofstream(strPlan) << R"({"regions": [{"label": "a", "from": 1, "to": 10, "keys": [)"
                           << BoxKey(1, kSolid) << "]}]}";
    const std::string strCopy = out.Folder("release") + "/odd redacted.mp4";
    const ProgramRun run =
        RunProgram(QVV_BIN_DIR "/qvvinspect",
                   {"--redact", strSource, "--plan", strPlan, "--out", strCopy, "--no-record"}, {}, 300s);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<AvFramePtr> arrCopy = DecodeAll(strCopy);
    const std::vector<AvFramePtr> arrSource = DecodeAll(strSource);
    ASSERT_EQ(arrCopy.size(), 10u);
    ASSERT_EQ(arrSource.size(), 10u);
    for (std::size_t n = 0; n < arrCopy.size(); ++n) {
        const AVFrame& copy = *arrCopy[n];
        const AVFrame& source = *arrSource[n];
        ASSERT_EQ(copy.width, 322);
        ASSERT_EQ(copy.height, 242);
        // The source's last column and row are in the copy; past them, black.
        int nDiffering = 0;
        for (int y = 0; y < 241; ++y)
            nDiffering += std::abs(At(copy, 0, 320, y) - At(source, 0, 320, y)) > 24;
        for (int x = 0; x < 321; ++x)
            nDiffering += std::abs(At(copy, 0, x, 240) - At(source, 0, x, 240)) > 24;
        EXPECT_LT(nDiffering, 30) << "frame " << n + 1 << ", of the 562 pixels of the last column and row";
        for (int y = 0; y < 242; ++y)
            ASSERT_LE(At(copy, 0, 321, y), 24) << "frame " << n + 1 << " at 321," << y;
        for (int x = 0; x < 322; ++x)
            ASSERT_LE(At(copy, 0, x, 241), 24) << "frame " << n + 1 << " at " << x << ",241";
        ASSERT_NEAR(At(copy, 0, kSolid.x + kSolid.w / 2, kSolid.y + kSolid.h / 2), 16, 8)
            << "frame " << n + 1;
    }
}

TEST(RedactedCopy, RefusedRunsLeaveNothing)
{
    const RedactPackage& package = Package();
    TempFolder out("qvvredactout");
    const std::string strTracked = out / "tracked.json";
    // No box before frame 10 nor after frame 60: keys marked lost there.
    std::ofstream(strTracked)
        << R"({"regions": [{"label": "bystander 1", "from": 1, "to": 75, "keys": [{"frame": 1, "lost": true}, )"
        << BoxKey(10, kSolid) << "," << BoxKey(60, kSolid) << R"(, {"frame": 61, "lost": true}]}]})";
    const std::string strGood = out / "good.json";
    std::ofstream(strGood) << R"({"regions": [{"label": "a", "from": 1, "to": 75, "keys": [)"
                           << BoxKey(1, kSolid) << "]}]}";
    const std::string strLate = out / "late.json";
    std::ofstream(strLate) << R"({"regions": [{"label": "a", "from": 70, "to": 80, "keys": [)"
                           << BoxKey(70, kSolid) << "]}]}";
    const std::string strNotVideo = out.Folder("elsewhere") + "/notes.mp4";
    std::ofstream(strNotVideo) << "not a recording";
    const std::string strFolder = out.Folder("a folder.mp4");

    const struct {
        const char* pName;
        std::vector<std::string> arrArgs;
        int nStatus;
        std::string strError;
    } cases[] = {
        {"uncovered frames",
         {"--plan", strTracked, "--out", out / "c.mp4"},
         1,
         "Region 'bystander 1' has no box on frames 1 to 9: draw it there or start the region at 10\n"
         "Region 'bystander 1' has no box on frames 61 to 75: draw it there or end the region at 60\n"},
        {"into the package", {"--plan", strGood, "--out", package.strPackage + "/c.mp4"}, 1, "is evidence"},
        {"beside the recording",
         {"--plan", strGood, "--out", package.strPackage + "/EVENT1/CAR12-front/c.mp4"},
         1,
         "the copy would go into"},
        {"onto a folder", {"--plan", strGood, "--out", strFolder}, 1, "a folder.mp4"},
        {"frames past the end",
         {"--plan", strLate, "--out", out / "c.mp4"},
         2,
         "region 1 ('a'): its frames 70 to 80 go past the recording's last frame, 75"},
        {"no plan", {"--plan", out / "none.json", "--out", out / "c.mp4"}, 2, "none.json"},
    };
    const auto before = FolderState(package.strPackage);
    for (const auto& c : cases) {
        const auto outBefore = FolderState(out.Path());
        const ProgramRun run = Redact(c.arrArgs);
        EXPECT_EQ(run.status, c.nStatus) << c.pName << ": " << run.err;
        EXPECT_NE(run.err.find(c.strError), std::string::npos) << c.pName << ": " << run.err;
        EXPECT_EQ(FolderState(out.Path()), outBefore) << c.pName;
    }
    // A recording without frame numbers, and one whose picture size changes
    // after a second (two transport streams of two sizes, one after the other).
    const std::string strHalves = out.Folder("elsewhere");
    RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=1", "-c:v", "libx264", "-preset", "ultrafast",
               "-f", "mpegts", strHalves + "/a.ts"});
    RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=1", "-c:v", "libx264", "-preset", "ultrafast",
               "-output_ts_offset", "1", "-f", "mpegts", strHalves + "/b.ts"});
    const std::string strResized = strHalves + "/resized.ts";
    const std::string strShort = out / "short.json";
    std::ofstream(strShort) << R"({"regions": [{"label": "a", "from": 1, "to": 10, "keys": [)"
                            << BoxKey(1, kSolid) << "]}]}";
    std::ofstream(strResized) << ReadFile(strHalves + "/a.ts") << ReadFile(strHalves + "/b.ts");
    const struct {
        std::string strRecording;
        std::string strError;
    } recordings[] = {
        {strNotVideo, "redaction needs exact frames"},
        {strResized, "the picture size changes at frame 26, from 320x240 to 160x120"},
    };
    for (const auto& r : recordings) {
        const auto outBefore = FolderState(out.Path());
        const ProgramRun run = RunProgram(QVV_BIN_DIR "/qvvinspect", {"--redact", r.strRecording, "--plan",
                                                                      strShort, "--out", out / "c.mp4"});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(r.strError), std::string::npos) << run.err;
        EXPECT_EQ(FolderState(out.Path()), outBefore);
    }
    EXPECT_EQ(FolderState(package.strPackage), before);

    // A link at the copy's name is replaced, never written through.
    const std::string strTarget = out / "target.mp4";
    std::ofstream(strTarget) << "kept";
    ASSERT_EQ(::symlink(strTarget.c_str(), (out / "linked.mp4").c_str()), 0);
    const ProgramRun linked = Redact({"--plan", strGood, "--out", out / "linked.mp4"});
    ASSERT_EQ(linked.status, 0) << linked.err;
    struct stat info {};
    ASSERT_EQ(::lstat((out / "linked.mp4").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFile(strTarget), "kept");
}

} // namespace
