// Clips cut from a recording whose every frame carries its own number: what
// players show of them, their packets against the source's, their hashes
// against sha256sum, and the places they are refused.

#include "clips/CCameraClips.h"
#include "clips/CClipCaption.h"
#include "clips/CClipExport.h"
#include "frames/CFrameIndexer.h"
#include "frames/FrameClips.h"
#include "support/FolderState.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

using namespace qvvtest;

namespace {

// 300 frames of 40 ms make a 12 s recording, which is why the sine below lasts 12 s and the second
// numbered file's clock starts 12 s after the first's.
constexpr int kFrames = 300;
// Counted from 0, as the requests carry them: 150 frames, 6 s, starting at media time 100 × 40 ms
// = 4.000 s.
constexpr int kFirst = 100; // frames 101 to 250 as the reviewer counts them
constexpr int kLast = 249;

// The captions are drawn with the toolkit's fonts.
void NeedGuiApplication()
{
    // Static because the application keeps argc and argv for as long as it lives, and it lives for
    // the whole run.
    static int argc = 1;
    static char name[] = "test_clips";
    static char* argv[] = {name, nullptr};
    // Created once; later calls find the instance and do nothing. The offscreen platform lets it
    // draw without a display.
    if (QGuiApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QGuiApplication application(argc, argv);
    }
}

void RunFfmpeg(const std::vector<std::string>& args)
{
    // -y lets ffmpeg overwrite its output, and the error log level keeps stderr to real failures,
    // which go into the exception.
    std::vector<std::string> full = {"-hide_banner", "-loglevel", "error", "-y"};
    full.insert(full.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram("ffmpeg", full, {}, 120s);
    if (run.status != 0)
        throw std::runtime_error("ffmpeg failed: " + run.err);
}

// A package with one camera: 300 counted frames at 25 a second, a key frame
// every 30 (so frame 101 lies inside a group), B-frames and sound; its
// transport-stream copy; and a recording split in two numbered files. The
// checksum list names the first recording.
struct ClipPackage {
    // Members are built in declaration order, so dir must come first: every path below is made
    // inside it.
    TempFolder dir{"qvvclips"};
    std::string strPackage = dir.Folder("package");
    std::string strCamera = dir.Folder("package/EVENT1/CAR12-front");
    std::string strMp4 = strCamera + "/front_20150611154500.mp4";
    std::string strTs = strCamera + "/front_20150611154500.ts";
    // The rear camera's second file; its first file is copied alongside from the same recording,
    // so both parts carry frames 0 to 299.
    std::string strSecond = dir.Folder("package/EVENT1/CAR12-rear") + "/rear_20150611154500_0002.mp4";
    ClipPackage()
    {
        const std::string strSilent = dir / "silent.mp4";
        CountedClipRecipe recipe;
        recipe.nFrames = kFrames;
        recipe.nKeyInterval = 30;
        // The counted video is made silent first, then sound is added to it.
        MakeCountedClip(strSilent, recipe);
        // The video is copied untouched and a 12 s 440 Hz tone is encoded as AAC; -shortest ends
        // the file with the shorter stream.
        RunFfmpeg({"-i", strSilent, "-f", "lavfi", "-i", "sine=frequency=440:duration=12", "-map", "0:v",
                   "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "64k", "-shortest", strMp4});
        CopyToTransportStream(strMp4, strTs);
        // Package() builds this once per run, so these copies never meet an existing file, which
        // copy_file with default options refuses.
        std::filesystem::copy_file(strMp4, FolderOf(strSecond) + "/rear_20150611154500_0001.mp4");
        std::filesystem::copy_file(strMp4, strSecond);
        // Only the front movie file is listed, so only its provenance says verified; the transport
        // stream and the rear file are reported as not listed.
        std::ofstream(strPackage + "/manifest-sha256.txt")
            << Sha256Sum(strMp4) << "  EVENT1/CAR12-front/front_20150611154500.mp4\n";
    }
    // The part before the last slash; a path with no slash comes back whole.
    static std::string FolderOf(const std::string& strPath) { return strPath.substr(0, strPath.rfind('/')); }
    static std::string Sha256Sum(const std::string& strPath)
    {
        const ProgramRun run = RunProgram("sha256sum", {strPath}, {}, 60s);
        // sha256sum's first 64 characters are the hex hash; the two spaces and file name after it
        // are dropped.
        return run.out.substr(0, 64);
    }
};

const ClipPackage& Package()
{
    // A function-local static: built on first use and shared by every test, so the ffmpeg runs
    // happen once.
    static const ClipPackage package;
    return package;
}

// Every test asks for frames 100 to 249 of the one package; only source, output and way vary here,
// and callers change other fields afterwards.
ClipRequest Request(const std::string& strSource, const std::string& strOut,
                    ClipRequest::Way way = ClipRequest::Way::ExactCopy)
{
    ClipRequest request;
    request.strSource = strSource;
    request.strPackageDir = Package().strPackage;
    request.nFirst = kFirst;
    request.nLast = kLast;
    request.way = way;
    request.strCamera = "CAR12 front";
    request.strOut = strOut;
    request.strProgram = "test_clips";
    return request;
}

QJsonObject ReadJson(const std::string& strPath)
{
    // A missing file or bad JSON gives an empty object, which the checks made on it then fail
    // against.
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(strPath))).object();
}

std::string Text(const QJsonObject& object, const char* pKey)
{
    // A missing key or a non-string value reads as an empty string.
    return object.value(QLatin1String(pKey)).toString().toStdString();
}

// The numbers the frames of a file carry, as ffmpeg decodes it (a movie's
// edit list honoured, as players do).
std::vector<int> ShownFrameNumbers(const std::string& strPath)
{
    // passthrough keeps each decoded frame exactly once, neither doubled nor dropped to fit a
    // frame rate, and the raw BGRA pictures go to stdout back to back.
    const ProgramRun run = RunProgram("ffmpeg",
                                      {"-hide_banner", "-loglevel", "error", "-i", strPath, "-map", "0:v:0",
                                       "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"},
                                      {}, 120s);
    // The counted clips are 320 × 240, at 4 bytes a pixel.
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    const std::size_t nBytes = kWidth * kHeight * 4;
    std::vector<int> arrNumbers;
    // Only whole pictures are read and a shorter tail is ignored; each picture's number is read
    // from the code drawn in it.
    for (std::size_t nAt = 0; nAt + nBytes <= run.out.size(); nAt += nBytes)
        arrNumbers.push_back(ReadFrameCode(reinterpret_cast<const std::uint8_t*>(run.out.data() + nAt),
                                           kWidth, kHeight, kWidth * 4));
    return arrNumbers;
}

std::vector<int> Range(int nFrom, int nTo)
{
    std::vector<int> arr;
    for (int i = nFrom; i <= nTo; ++i)
        arr.push_back(i);
    return arr;
}

// Every packet of the file's video stream (or sound stream) in the file's
// order, a clip's edit list ignored; with nFromPts/nToPts only those from
// the packet of that time (as the frame index counts it, the source's edit
// list honoured) to the one before the key packet of the other.
std::vector<std::string> Packets(const std::string& strPath, AVMediaType type,
                                 std::int64_t nFromPts = INT64_MIN, std::int64_t nToPts = INT64_MAX)
{
    AVFormatContext* pContext = nullptr;
    AVDictionary* pOptions = nullptr;
    // The edit list is ignored only when the whole file is listed; with a range it is honoured, so
    // packet times agree with the frame index's.
    if (nFromPts == INT64_MIN)
        av_dict_set(&pOptions, "ignore_editlist", "1", 0);
    std::vector<std::string> arrPackets;
    // A file that cannot be opened yields an empty list.
    if (avformat_open_input(&pContext, strPath.c_str(), nullptr, &pOptions) < 0) {
        av_dict_free(&pOptions);
        return arrPackets;
    }
    av_dict_free(&pOptions);
    avformat_find_stream_info(pContext, nullptr);
    // Negative when the file has no stream of that type; the loop then reads nothing.
    const int nStream = av_find_best_stream(pContext, type, -1, -1, nullptr, 0);
    AVPacket* pPacket = av_packet_alloc();
    // Without a range every packet is kept from the start.
    bool bIn = nFromPts == INT64_MIN;
    while (nStream >= 0 && av_read_frame(pContext, pPacket) >= 0) {
        if (pPacket->stream_index == nStream) {
            // The start is checked before the end, so the range opens on the packet of nFromPts
            // and closes before the key packet of nToPts, which is left out: with the times of
            // frames 90 and 270 this keeps frames 90 to 269, 180 packets.
            if (pPacket->pts == nFromPts)
                bIn = true;
            if ((pPacket->flags & AV_PKT_FLAG_KEY) && pPacket->pts == nToPts)
                bIn = false;
            if (bIn)
                arrPackets.emplace_back(reinterpret_cast<const char*>(pPacket->data), pPacket->size);
        }
        // Each packet is released before the next read reuses it.
        av_packet_unref(pPacket);
    }
    av_packet_free(&pPacket);
    avformat_close_input(&pContext);
    return arrPackets;
}

std::string HashOfJoined(const std::vector<std::string>& arrPackets, const std::string& strWorkFile)
{
    // Truncated so a previous case's bytes do not remain; the packets are written back to back and
    // hashed by sha256sum, to be compared with the provenance's packet hashes.
    std::ofstream file(strWorkFile, std::ios::binary | std::ios::trunc);
    for (const std::string& strPacket : arrPackets)
        file << strPacket;
    file.close();
    return ClipPackage::Sha256Sum(strWorkFile);
}

// One source to cut frames 100 to 249 from, with what a player must then show.
struct ExactCase {
    const char* pName;
    std::string strSource;
    const char* pOut;
    // The frames a player shows: the asked ones from a movie file, the whole
    // copied groups from a transport stream.
    int nShownFrom;
    int nShownTo;
    // The clock time the provenance must give for the clip's first frame.
    const char* pClockFirst;
};

// The cameras side by side: each camera's clip of one clock range starts on
// the frame it shows at the range's first moment and ends on the one it
// shows at the last, a clip for each numbered file the range reaches.
TEST(CameraClips, TheRangeReachesEachCamerasFilesByItsStartAndShift)
{
    // Each file gives its path, where its media time begins within the camera, and its length, in
    // ms; rear's second file begins where its first ends.
    const std::vector<CRecordingChain::File> one = {{"/p/E/front/front_0001.mp4", 0, 12000}};
    const std::vector<CRecordingChain::File> two = {{"/p/E/rear/rear_0001.mp4", 0, 12000},
                                                    {"/p/E/rear/rear_0002.ts", 12000, 12000}};
    // From and to are clock ms. Each piece's times are the range minus its camera's clock of media
    // 0, then minus its file's start. Inside one file: front 6000 − 1000 = 5000; rear 6000 − 2080
    // = 3920. Across: rear's second file gets 9920 − 12000 = −2080 to 920.
    struct Case {
        const char* pName;
        std::int64_t nFrom;
        std::int64_t nTo;
        // Each piece: its source, and the media times in it.
        std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> arrPieces;
        // Cameras the range misses altogether, by name: front ends at 1000 + 12000 = 13000 ms, and
        // rear begins at 2080.
        std::vector<std::string> arrSkipped;
    };
    // front starts at 1000; rear at 2000 and shifted by 80 ms (2 frames):
    // its media 0 shows at 2080.
    const Case arrCases[] = {
        {"inside one file each",
         6000,
         7000,
         {{"/p/E/front/front_0001.mp4", 5000, 6000}, {"/p/E/rear/rear_0001.mp4", 3920, 4920}},
         {}},
        {"across rear's two files",
         12000,
         15000,
         {{"/p/E/front/front_0001.mp4", 11000, 14000},
          {"/p/E/rear/rear_0001.mp4", 9920, 12920},
          {"/p/E/rear/rear_0002.ts", -2080, 920}},
         {}},
        {"before rear begins", 1000, 2079, {{"/p/E/front/front_0001.mp4", 0, 1079}}, {"rear"}},
        {"after front ends",
         14000,
         15000,
         {{"/p/E/rear/rear_0002.ts", -80, 920}, {"/p/E/rear/rear_0001.mp4", 11920, 12920}},
         {"front"}},
        {"range given backwards",
         7000,
         6000,
         {{"/p/E/front/front_0001.mp4", 5000, 6000}, {"/p/E/rear/rear_0001.mp4", 3920, 4920}},
         {}},
    };
    // Name, files, clock ms of media 0, and shift in frames; rear's 2 frames are the 80 ms between
    // its start at 2000 and 2080.
    const std::vector<CCameraClips::Camera> arrCameras = {{"front", one, 1000, 0}, {"rear", two, 2080, 2}};
    ClipRequest common;
    // Each camera's offset and the list of cameras are left to Plan: the checks below expect them
    // filled in from arrCameras.
    common.sideBySide = ClipRequest::SideBySide{"E", "from", "to", 0, {}};
    for (const Case& row : arrCases) {
        SCOPED_TRACE(row.pName);
        std::vector<std::string> arrSkipped;
        const std::vector<CCameraClips::Piece> arrPieces =
            CCameraClips::Plan(arrCameras, row.nFrom, row.nTo, common, "/out", "range", arrSkipped);
        std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> arrGot;
        for (const CCameraClips::Piece& piece : arrPieces) {
            arrGot.emplace_back(piece.request.strSource, piece.nFromMs, piece.nToMs);
            ASSERT_TRUE(piece.request.sideBySide.has_value());
            EXPECT_EQ(piece.request.sideBySide->nOffsetFrames, piece.request.strCamera == "rear" ? 2 : 0);
            EXPECT_EQ(piece.request.sideBySide->arrCameras, (std::vector<std::string>{"front", "rear"}));
        }
        // Sorted on both sides because the order of pieces is not checked here; the backwards row
        // shows that Plan puts from and to in order itself.
        std::sort(arrGot.begin(), arrGot.end());
        auto arrWanted = row.arrPieces;
        std::sort(arrWanted.begin(), arrWanted.end());
        EXPECT_EQ(arrGot, arrWanted);
        EXPECT_EQ(arrSkipped, row.arrSkipped);
    }
}

TEST(CameraClips, EachClipIsNamedAfterItsCameraAndRecordingAndNoTwoAlike)
{
    // Two cameras whose recordings bear one name, one of them a transport
    // stream, and names from the package that are no plain file names.
    const std::vector<CCameraClips::Camera> arrCameras = {
        {"1", {{"/p/E/1/CAR12_0001.mp4", 0, 0}}, 0, 0},
        {"2", {{"/p/E/2/CAR12_0001.ts", 0, 0}}, 0, 0},
        {"../up here", {{"/p/E/x/.hidden name.mp4", 0, 0}}, 0, 0},
        {"1", {{"/p/E/1b/CAR12_0001.mp4", 0, 0}}, 0, 0},
    };
    // A name is the camera, the recording's name and the range label, joined by underscores.
    // Slashes and spaces become underscores, a leading dot gets an underscore before it, a
    // repeated name gets _2, and only an exact copy of a transport stream keeps .ts.
    for (const ClipRequest::Way way : {ClipRequest::Way::ExactCopy, ClipRequest::Way::Captions}) {
        SCOPED_TRACE(WayName(way));
        ClipRequest common;
        common.way = way;
        std::vector<std::string> arrSkipped;
        const std::vector<CCameraClips::Piece> arrPieces =
            CCameraClips::Plan(arrCameras, 0, 1000, common, "/out", "093001.000-093002.000", arrSkipped);
        std::vector<std::string> arrNames;
        for (const CCameraClips::Piece& piece : arrPieces)
            arrNames.push_back(piece.request.strOut);
        const bool bExact = way == ClipRequest::Way::ExactCopy;
        EXPECT_EQ(arrNames,
                  (std::vector<std::string>{"/out/1_CAR12_0001_093001.000-093002.000.mp4",
                                            std::string("/out/2_CAR12_0001_093001.000-093002.000") +
                                                (bExact ? ".ts" : ".mp4"),
                                            "/out/_.._up_here__.hidden_name_093001.000-093002.000.mp4",
                                            "/out/1_CAR12_0001_093001.000-093002.000_2.mp4"}));
    }
}

TEST(CameraClips, ClipsStartAndEndOnTheFramesEachCameraShowsAtTheRangesMoments)
{
    NeedGuiApplication();
    const ClipPackage& package = Package();
    // Rear's first numbered file, copied beside the second when the package was built.
    const std::string strRearFirst =
        ClipPackage::FolderOf(package.strSecond) + "/rear_20150611154500_0001.mp4";
    // 300 frames of 40 ms in each file. front's media 0 shows at 1000; rear's
    // at 2080 (it starts at 2000, shifted by two frames).
    const std::vector<CCameraClips::Camera> arrCameras = {
        {"CAR12-front", {{package.strMp4, 0, 12000}}, 1000, 0},
        {"CAR12-rear", {{strRearFirst, 0, 12000}, {package.strSecond, 12000, 12000}}, 2080, 2},
    };
    TempFolder out("qvvclips-cameras");
    ClipRequest common;
    common.strProgram = "test_clips";
    common.strPackageDir = package.strPackage;
    // The event, the clock range as text, an offset, and the cameras, which Plan fills in; the
    // texts reappear in each provenance.
    common.sideBySide = ClipRequest::SideBySide{"EVENT1", "6.020 s", "15.010 s", 0, {}};
    std::vector<std::string> arrSkipped;
    std::vector<CCameraClips::Piece> arrPieces =
        CCameraClips::Plan(arrCameras, 6020, 15010, common, out.Root(), "range", arrSkipped);
    ASSERT_EQ(arrPieces.size(), 3u);
    const auto before = FolderState(package.strPackage);
    // Never raised: the run must go through.
    const std::atomic<bool> stop{false};
    std::vector<double> arrProgress;
    std::vector<CClipExport::Outcome> arrOutcomes;
    std::string strError;
    ASSERT_TRUE(CCameraClips::Run(
        arrPieces, stop, [&](double f) { arrProgress.push_back(f); }, arrOutcomes, strError))
        << strError;
    // Nothing in the package is written or changed.
    EXPECT_EQ(FolderState(package.strPackage), before);
    // Progress over all the clips rises and ends at exactly 1.
    EXPECT_TRUE(std::is_sorted(arrProgress.begin(), arrProgress.end()));
    EXPECT_DOUBLE_EQ(arrProgress.back(), 1.0);

    // front at media 5020 shows frame 125 (from 0), to its end; rear at 3940
    // shows frame 98, to the end of its first file, then its second file's
    // frames 0 to 23 (media 930 in it).
    const struct {
        const char* pClip;
        int nFirst;
        int nLast;
        int nShift;
    } arrWanted[] = {
        {"CAR12-front_front_20150611154500_range.mp4", 125, 299, 0},
        {"CAR12-rear_rear_20150611154500_0001_range.mp4", 98, 299, 2},
        {"CAR12-rear_rear_20150611154500_0002_range.mp4", 0, 23, 2},
    };
    ASSERT_EQ(arrOutcomes.size(), std::size(arrWanted));
    for (std::size_t i = 0; i < std::size(arrWanted); ++i) {
        SCOPED_TRACE(arrWanted[i].pClip);
        // Outcomes follow the order of the pieces, and each clip lands in the output folder under
        // its planned name.
        EXPECT_EQ(arrOutcomes[i].strClip, out / arrWanted[i].pClip);
        EXPECT_EQ(ShownFrameNumbers(arrOutcomes[i].strClip), Range(arrWanted[i].nFirst, arrWanted[i].nLast));
        const QJsonObject provenance = ReadJson(arrOutcomes[i].strProvenance);
        // The provenance counts frames from 1; the clip shows them counted from 0.
        EXPECT_EQ(provenance["frames"].toObject()["first"].toInt(), arrWanted[i].nFirst + 1);
        EXPECT_EQ(provenance["frames"].toObject()["last"].toInt(), arrWanted[i].nLast + 1);
        const QJsonObject together = provenance["cameras side by side"].toObject();
        EXPECT_EQ(Text(together, "event"), "EVENT1");
        EXPECT_EQ(Text(together["clock range"].toObject(), "from"), "6.020 s");
        EXPECT_EQ(Text(together, "camera shifted"),
                  arrWanted[i].nShift == 0 ? "no" : "+2 frames by the reviewer");
        // The recorded hash is the one sha256sum computes from the finished clip.
        EXPECT_EQ(ClipPackage::Sha256Sum(arrOutcomes[i].strClip), arrOutcomes[i].strClipSha256);
    }
}

TEST(CameraClips, AStopOrAFailureInAnyClipLeavesNoneOfThem)
{
    NeedGuiApplication();
    const ClipPackage& package = Package();
    TempFolder out("qvvclips-cameras");
    // The second camera's recording: a copy that is taken away in one case.
    const std::string strRear = out.Folder("rear") + "/rear.mp4";
    const std::string strClips = out.Folder("clips");
    const struct {
        const char* pName;
        bool bStop;
        const char* pError;
    } arrCases[] = {
        {"cancelled in the second clip", true, "cancelled"},
        {"the second camera's file is gone", false, "rear.mp4"},
    };
    for (const auto& row : arrCases) {
        SCOPED_TRACE(row.pName);
        std::filesystem::copy_file(package.strMp4, strRear,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::vector<CCameraClips::Camera> arrCameras = {
            {"front", {{package.strMp4, 0, 12000}}, 0, 0},
            {"rear", {{strRear, 0, 12000}}, 0, 0},
        };
        ClipRequest common;
        // The stop case cuts with captions, and the missing-file case copies exactly.
        common.way = row.bStop ? ClipRequest::Way::Captions : ClipRequest::Way::ExactCopy;
        std::vector<std::string> arrSkipped;
        std::vector<CCameraClips::Piece> arrPieces =
            CCameraClips::Plan(arrCameras, 1000, 8000, common, strClips, "range", arrSkipped);
        ASSERT_EQ(arrPieces.size(), 2u);
        // Removed after planning, so only the run meets the missing file.
        if (!row.bStop)
            std::filesystem::remove(strRear);
        std::atomic<bool> stop{false};
        bool bStoppedInSecond = false;
        std::vector<CClipExport::Outcome> arrOutcomes;
        std::string strError;
        EXPECT_FALSE(CCameraClips::Run(
            arrPieces, stop,
            [&](double f) {
                // Stop is raised once, the first time progress passes 0.7; progress must still be
                // below 0.95 then, while the second clip is being made.
                if (row.bStop && f > 0.7 && !stop) {
                    bStoppedInSecond = f < 0.95;
                    stop = true;
                }
            },
            arrOutcomes, strError));
        EXPECT_EQ(bStoppedInSecond, row.bStop);
        EXPECT_NE(strError.find(row.pError), std::string::npos) << strError;
        // Even the first clip, already finished when the second stops or fails, is gone.
        EXPECT_TRUE(std::filesystem::is_empty(strClips));
    }
}

} // namespace

TEST(ClipExport, ExactCopyShowsTheFramesAskedForWithTheSourcesPacketsAndTheirHashes)
{
    const ClipPackage& package = Package();
    // The movie file shows exactly frames 100 to 249; the transport stream shows the whole copied
    // groups, 90 to 269, since a key frame comes every 30. The second numbered file's clock is its
    // name's 15:45:00 plus the first file's 12 s plus 4 s.
    const ExactCase arrCases[] = {
        {"movie file", package.strMp4, "clip.mp4", kFirst, kLast,
         "2015-06-11 15:45:04.000 (camera clock, from the file name)"},
        {"transport stream", package.strTs, "clip.ts", 90, 269,
         "2015-06-11 15:45:04.000 (camera clock, from the file name)"},
        {"second numbered file", package.strSecond, "second.mp4", kFirst, kLast,
         "2015-06-11 15:45:16.000 (camera clock, from the file name)"},
    };
    TempFolder out("qvvclips-out");
    for (const ExactCase& row : arrCases) {
        SCOPED_TRACE(row.pName);
        // A snapshot of the package, to show the export writes nothing there.
        const auto before = FolderState(package.strPackage);
        const ClipRequest request = Request(row.strSource, out / row.pOut);
        const std::atomic<bool> stop{false};
        std::vector<double> arrProgress;
        CClipExport::Outcome outcome;
        std::string strError;
        ASSERT_TRUE(CClipExport::Run(
            request, stop, [&](double f) { arrProgress.push_back(f); }, outcome, strError))
            << strError;
        EXPECT_EQ(FolderState(package.strPackage), before);
        // At least one progress report, rising and ending at exactly 1.
        ASSERT_FALSE(arrProgress.empty());
        EXPECT_DOUBLE_EQ(arrProgress.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(arrProgress.begin(), arrProgress.end()));

        // Decoded as a player would decode it, with the edit list honoured.
        EXPECT_EQ(ShownFrameNumbers(request.strOut), Range(row.nShownFrom, row.nShownTo));

        // The clip's own hash, in the checksum file as sha256sum writes it.
        const std::string strClipHash = ClipPackage::Sha256Sum(request.strOut);
        EXPECT_EQ(outcome.strClipSha256, strClipHash);
        // One line as sha256sum writes it: the hash, two spaces and the clip's bare name, so the
        // check run from the output folder finds the clip.
        EXPECT_EQ(ReadFile(CClipExport::ChecksumPath(request.strOut)), strClipHash + "  " + row.pOut + "\n");
        // The folder and the file reach the script as $1 and $2, with sh as $0, so no path is
        // pasted into the command text.
        const ProgramRun check = RunProgram("sh",
                                            {"-c", "cd \"$1\" && sha256sum -c \"$2\"", "sh", out.Root(),
                                             CClipExport::ChecksumPath(request.strOut)},
                                            {}, 60s);
        EXPECT_EQ(check.status, 0) << check.out << check.err;

        const QJsonObject provenance = ReadJson(CClipExport::ProvenancePath(request.strOut));
        ASSERT_FALSE(provenance.isEmpty());
        const QJsonObject clip = provenance["clip"].toObject();
        EXPECT_EQ(Text(clip, "sha256"), strClipHash);
        EXPECT_EQ(Text(clip, "way"), "Exact copy");
        const QJsonObject source = provenance["source"].toObject();
        EXPECT_EQ(Text(source, "sha256"), ClipPackage::Sha256Sum(row.strSource));
        // The source path is given relative to the package folder; the +1 drops the slash.
        EXPECT_EQ(Text(source, "path"), row.strSource.substr(package.strPackage.size() + 1));
        EXPECT_EQ(Text(source, "checksum list"), row.strSource == package.strMp4
                                                     ? "verified against manifest-sha256.txt"
                                                     : "not listed in manifest-sha256.txt");
        const QJsonObject frames = provenance["frames"].toObject();
        // Frames 100 and 249 counted from 1, out of the recording's 300.
        EXPECT_EQ(frames["first"].toInt(), 101);
        EXPECT_EQ(frames["last"].toInt(), 250);
        EXPECT_EQ(frames["of"].toInt(), kFrames);
        // Frame 100 at 40 ms each: 4.000 s.
        EXPECT_EQ(Text(provenance["media time"].toObject(), "first frame"), "00:00:04.000");
        EXPECT_EQ(Text(provenance["clock time"].toObject(), "first frame"), row.pClockFirst);

        // The packets are the source's, byte for byte, from the key frame
        // before frame 101 to the end of frame 250's group, and their
        // hashes are those of their bytes.
        const QJsonObject exact = provenance["exact copy"].toObject();
        // Counted from 1, 91 to 270 are 90 to 269 from 0: the group of key frame 90 through the
        // frame before key frame 270.
        EXPECT_EQ(exact["copied frames"].toObject()["first"].toInt(), 91);
        EXPECT_EQ(exact["copied frames"].toObject()["last"].toInt(), 270);
        std::string strIndexError;
        // Read from the source, so the source's frame times, not the clip's, bound the packets
        // compared.
        const std::optional<CFrameIndex> index =
            CFrameIndexer::Read(row.strSource, std::atomic<bool>{false}, strIndexError);
        ASSERT_TRUE(index) << strIndexError;
        const std::vector<std::string> arrClipVideo = Packets(request.strOut, AVMEDIA_TYPE_VIDEO);
        // 270 − 90 = 180 packets, one per frame; the clip's edit list is ignored here, so the
        // leading frames it hides are counted too.
        EXPECT_EQ(arrClipVideo.size(), 180u);
        EXPECT_TRUE(arrClipVideo ==
                    Packets(row.strSource, AVMEDIA_TYPE_VIDEO, index->Pts(90), index->Pts(270)));
        EXPECT_EQ(Text(exact["video packets"].toObject(), "sha256"),
                  HashOfJoined(arrClipVideo, out / "video.bin"));
        const std::vector<std::string> arrClipSound = Packets(request.strOut, AVMEDIA_TYPE_AUDIO);
        EXPECT_GT(arrClipSound.size(), 150u); // 7.2 s of AAC at 44.1 kHz: about 310 packets
        EXPECT_EQ(Text(exact["sound packets"].toObject(), "sha256"),
                  HashOfJoined(arrClipSound, out / "sound.bin"));
    }
}

TEST(ClipExport, CaptionedCopyHasExactlyTheFramesAskedForEachStillReadable)
{
    NeedGuiApplication();
    const ClipPackage& package = Package();
    for (const std::string& strSource : {package.strMp4, package.strTs}) {
        SCOPED_TRACE(strSource);
        TempFolder out("qvvclips-out");
        ClipRequest request = Request(strSource, out / "captioned.mp4", ClipRequest::Way::Captions);
        std::string strError;
        // This list parses, as the caption test below also shows, so the optional is taken as set.
        request.captions = *CClipCaption::Items::Parse("clock,camera,frame,name", strError);
        CClipExport::Outcome outcome;
        ASSERT_TRUE(CClipExport::Run(request, std::atomic<bool>{false}, {}, outcome, strError)) << strError;

        // The clip is re-encoded, so even the transport stream gives exactly frames 100 to 249.
        EXPECT_EQ(ShownFrameNumbers(request.strOut), Range(kFirst, kLast));
        // The caption box changes the bottom left of the picture; the
        // numbered top half is the source's.
        const auto arrSource = FfmpegFrames(strSource, kFirst, kFirst, 320, 240);
        const auto arrClip = FfmpegFrames(request.strOut, 0, 0, 320, 240);
        ASSERT_EQ(arrSource.size(), 1u);
        ASSERT_EQ(arrClip.size(), 1u);
        // Copies a rectangle out of a 320-wide BGRA picture, row by row.
        const auto part = [](const std::vector<std::uint8_t>& arrPixels, int nLeft, int nTop, int nWidth,
                             int nHeight) {
            std::vector<std::uint8_t> arrPart;
            for (int y = nTop; y < nTop + nHeight; ++y) {
                const auto row = arrPixels.begin() + (static_cast<std::ptrdiff_t>(y) * 320 + nLeft) * 4;
                arrPart.insert(arrPart.end(), row, row + nWidth * 4);
            }
            return arrPart;
        };
        // The 320 × 120 top half must match closely (over 30 dB); the 64 × 32 block at 8, 200
        // inside the caption box must differ strongly (under 15 dB).
        EXPECT_GT(Psnr(part(arrSource[0], 0, 0, 320, 120), part(arrClip[0], 0, 0, 320, 120)), 30);
        EXPECT_LT(Psnr(part(arrSource[0], 8, 200, 64, 32), part(arrClip[0], 8, 200, 64, 32)), 15);

        // The sound lasts as long as the frames.
        const ProgramRun probe = RunProgram("ffprobe",
                                            {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                             "stream=duration", "-of", "csv=p=0", request.strOut},
                                            {}, 60s);
        // 150 frames of 40 ms: 6.0 s.
        EXPECT_NEAR(std::atof(probe.out.c_str()), 6.0, 0.1);

        const QJsonObject provenance = ReadJson(CClipExport::ProvenancePath(request.strOut));
        EXPECT_EQ(Text(provenance["clip"].toObject(), "way"), "Frame-exact copy with captions");
        EXPECT_EQ(Text(provenance["clip"].toObject(), "sha256"), ClipPackage::Sha256Sum(request.strOut));
        // Only the asked frames are encoded.
        EXPECT_EQ(provenance["encoding"].toObject()["frames"].toInt(), 150);
        EXPECT_EQ(Text(provenance["encoding"].toObject(), "captions"), "clock,camera,frame,name");
    }
}

TEST(ClipExport, CaptionNamesEachFramesClockTimeCameraNumberAndFile)
{
    const ClipPackage& package = Package();
    std::string strError;
    const std::optional<CFrameIndex> index =
        CFrameIndexer::Read(package.strSecond, std::atomic<bool>{false}, strError);
    ASSERT_TRUE(index) << strError;
    // The clock start is read from the file's name; the frame times come from its index.
    const CClipCaption caption(*CClipCaption::Items::Parse("clock,camera,frame,name", strError),
                               CRecordingClock().StartOf(package.strSecond), "CAR12 rear",
                               "rear_20150611154500_0002.mp4", *index);
    // The second file starts where the first (12 s) ended.
    EXPECT_EQ(caption.Lines(kFirst),
              (std::vector<std::string>{"2015-06-11 15:45:16.000 (camera clock, from the file name)",
                                        "CAR12 rear", "frame 101 of 300", "rear_20150611154500_0002.mp4"}));
    // Frame 249 is 249 × 40 ms = 9.960 s past the file's start at 15:45:12.
    EXPECT_EQ(caption.Lines(kLast).front(), "2015-06-11 15:45:21.960 (camera clock, from the file name)");

    // An empty list, an unknown item and an empty item between commas are each refused.
    for (const char* pBad : {"", "clock,colour", "clock,,frame"})
        EXPECT_FALSE(CClipCaption::Items::Parse(pBad, strError)) << pBad;
    // Items come back in a fixed order, not in the order given.
    EXPECT_EQ(CClipCaption::Items::Parse("name,clock", strError)->Text(), "clock,name");
}

TEST(ClipExport, RefusedPlacesHaveAMessageAndLeaveNoFile)
{
    const ClipPackage& package = Package();
    TempFolder out("qvvclips-out");
    ::mkfifo((out / "fifo.mp4").c_str(), 0600);
    ::mkfifo((out / "fifo2.provenance.json").c_str(), 0600);
    // Places that exist but are not regular files: the fifos made above, and a folder named like a
    // clip.
    std::filesystem::create_directory(out / "folder.mp4");
    std::filesystem::create_directory(out / "kept");
    struct Row {
        const char* pName;
        std::string strOut;
        const char* pWhy;
    };
    // The two rows with the recording's folder differ only by the package folder, which is cleared
    // below for the loose one; the kept folders are passed as the playing video's.
    std::vector<Row> arrRows = {
        {"into the package", package.strPackage + "/EVENT1/clip.mp4", "into the package"},
        {"into the recording's folder", package.strCamera + "/clip.mp4", "into the package"},
        {"into a loose recording's folder", package.strCamera + "/clip.mp4", "folder of the recording"},
        {"into the playing video's folder", out / "kept/clip.mp4", "folder of the video being played"},
        {"through a link into the package", out / "link-to-package/clip.mp4", "into the package"},
        {"onto a FIFO", out / "fifo.mp4", "not a regular file"},
        {"its provenance onto a FIFO", out / "fifo2.mp4", "not a regular file"},
        {"onto a folder", out / "folder.mp4", "it is a folder"},
        {"a folder no one may write", "/proc/self/clip.mp4", "cannot write"},
        {"a transport stream named .mp4", out / "clip.mp4", "Name it .ts"},
        {"frames past the end", out / "clip.mp4", "are not all in it"},
    };
    // Made after the rows are listed but before any export runs.
    std::filesystem::create_directory_symlink(package.strPackage, out / "link-to-package");
    // Root ignores the permission bits, so the read-only folder is tried only for other users.
    if (::geteuid() != 0) {
        std::filesystem::create_directory(out / "read-only");
        ::chmod((out / "read-only").c_str(), 0555);
        arrRows.push_back({"a read-only folder", out / "read-only/clip.mp4", "Permission denied"});
    }
    // Snapshots are taken after the fifos, folders and link are made: every refusal must leave
    // both folders as they were.
    const auto packageBefore = FolderState(package.strPackage);
    const auto outBefore = FolderState(out.Root());
    for (const Row& row : arrRows) {
        SCOPED_TRACE(row.pName);
        ClipRequest request = Request(package.strMp4, row.strOut);
        request.arrKeptFolders = {out / "kept"};
        const std::string strName = row.pName;
        // An exact copy of the transport stream would need a .ts name.
        if (strName == "a transport stream named .mp4")
            request.strSource = package.strTs;
        if (strName == "frames past the end")
            request.nLast = kFrames;
        if (strName == "into a loose recording's folder")
            request.strPackageDir.clear();
        CClipExport::Outcome outcome;
        std::string strError;
        EXPECT_FALSE(CClipExport::Run(request, std::atomic<bool>{false}, {}, outcome, strError));
        EXPECT_NE(strError.find(row.pWhy), std::string::npos) << strError;
        EXPECT_EQ(FolderState(package.strPackage), packageBefore);
        EXPECT_EQ(FolderState(out.Root()), outBefore);
    }
}

TEST(ClipExport, ALinkInThePlaceIsReplacedAndItsTargetKept)
{
    const ClipPackage& package = Package();
    TempFolder out("qvvclips-out");
    TempFolder elsewhere("qvvclips-elsewhere");
    std::ofstream(elsewhere / "target.mp4") << "not to be touched";
    // The clip's place is a link to a file outside the output folder.
    std::filesystem::create_symlink(elsewhere / "target.mp4", out / "clip.mp4");
    CClipExport::Outcome outcome;
    std::string strError;
    ASSERT_TRUE(CClipExport::Run(Request(package.strMp4, out / "clip.mp4"), std::atomic<bool>{false}, {},
                                 outcome, strError))
        << strError;
    // The link itself is replaced by the clip, and the file it pointed to is unchanged.
    EXPECT_FALSE(std::filesystem::is_symlink(out / "clip.mp4"));
    EXPECT_EQ(ReadFile(elsewhere / "target.mp4"), "not to be touched");
    EXPECT_EQ(ShownFrameNumbers(out / "clip.mp4"), Range(kFirst, kLast));
}

TEST(ClipExport, AStoppedExportLeavesNothing)
{
    NeedGuiApplication();
    const ClipPackage& package = Package();
    TempFolder out("qvvclips-out");
    for (const ClipRequest::Way way : {ClipRequest::Way::ExactCopy, ClipRequest::Way::Captions}) {
        SCOPED_TRACE(WayName(way));
        std::atomic<bool> stop{false};
        bool bStoppedMidway = false;
        CClipExport::Outcome outcome;
        std::string strError;
        EXPECT_FALSE(CClipExport::Run(
            Request(package.strMp4, out / "clip.mp4", way), stop,
            [&](double f) {
                // Stop is raised once, after progress passes 0.4; progress still below 0.9 then
                // means the export was stopped well before its end.
                if (f > 0.4 && !stop) {
                    bStoppedMidway = f < 0.9;
                    stop = true;
                }
            },
            outcome, strError));
        EXPECT_TRUE(bStoppedMidway);
        EXPECT_EQ(strError, "cancelled");
        // No clip, checksum or provenance file remains.
        EXPECT_TRUE(std::filesystem::is_empty(out.Root()));
    }
}
