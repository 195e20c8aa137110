// Both ways of cutting a clip from every kind of recording the player steps
// through, each recording's frames carrying their own numbers: what players
// count and show of each clip, its provenance against that, and an exact
// copy's packets against the recording's own. Then the read-back that keeps
// a clip from being kept when it does not hold what was asked for.

#include "clips/CClipExport.h"
#include "clips/CClipReadBack.h"
#include "clips/CCopiedVideo.h"
#include "clips/CCopyContainer.h"
#include "clips/CExactCopy.h"
#include "frames/CFrameIndexer.h"
#include "frames/FrameClips.h"
#include "integrity/CSha256.h"
#include "support/FolderState.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

using namespace qvvtest;

namespace {

constexpr int kFrames = 100;
constexpr int kFirst = 30; // frames 31 to 70: both inside a group of pictures
constexpr int kLast = 69;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

void NeedGuiApplication()
{
    static int argc = 1;
    static char name[] = "test_clips";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QGuiApplication application(argc, argv);
    }
}

void RunFfmpeg(const std::vector<std::string>& args)
{
    std::vector<std::string> full = {"-hide_banner", "-loglevel", "error", "-y"};
    full.insert(full.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram("ffmpeg", full, {}, 120s);
    if (run.status != 0)
        throw std::runtime_error("ffmpeg failed: " + run.err);
}

// One recording of each kind: 100 counted frames at 25 a second, a key
// frame every 20, B-frames where the codec has them, and a sine tone in the
// sound codec such recordings carry.
struct Recording {
    std::string strName;
    std::string strPath;
    std::string strContainer; // the exact copy's, as the provenance names it
    int nLast = kLast;        // the clip's last frame
};

const std::vector<Recording>& Recordings()
{
    struct Made {
        TempFolder dir{"qvvclipformats"};
        std::vector<Recording> arrRecordings;
        Made()
        {
            const std::vector<std::string> h264 = {
                "-c:v", "libx264",     "-preset", "veryfast",      "-bf", "2",    "-g",
                "20",   "-keyint_min", "20",      "-sc_threshold", "0",   "-crf", "18"};
            auto h264OpenGop = h264;
            h264OpenGop.insert(h264OpenGop.end(), {"-x264-params", "open-gop=1"});
            auto interlaced = h264;
            interlaced.insert(interlaced.end(), {"-flags", "+ildct+ilme"});
            const std::vector<std::string> mpeg2 = {"-c:v", "mpeg2video", "-bf",  "2",
                                                    "-g",   "20",         "-q:v", "2"};
            const std::vector<std::string> mpeg4 = {"-c:v", "mpeg4", "-bf", "2", "-g", "20", "-q:v", "2"};
            struct Row {
                const char* pName;
                const char* pFile;
                std::vector<std::string> arrCodec;
                std::vector<std::string> arrOutput;
                const char* pSound;
                const char* pContainer;
                int nSlowFrom = 0;
                const char* pFrom = nullptr; // remuxed from this row's file
            };
            const Row arrRows[] = {
                {"H.264 MP4", "h264.mp4", h264, {}, "aac", "MP4"},
                {"H.264 MKV", "h264.mkv", h264, {}, "aac", "Matroska"},
                {"HEVC MP4",
                 "hevc.mp4",
                 {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                  "log-level=error:keyint=20:min-keyint=20:bframes=2:open-gop=1", "-crf", "12"},
                 {},
                 "aac",
                 "MP4"},
                {"H.264 TS with open GOP", "h264-open.ts", h264OpenGop, {}, "aac", "MPEG transport stream"},
                {"VFR MP4", "variable.mp4", h264, {}, "aac", "MP4", 15},
                {"interlaced H.264 TS", "interlaced.ts", interlaced, {}, "mp2", "MPEG transport stream"},
                {"MPEG-2 program stream (-f mpeg)",
                 "mpeg2.mpg",
                 mpeg2,
                 {"-f", "mpeg"},
                 "mp2",
                 "MPEG-1 program stream"},
                {"MPEG-2 program stream (-f vob)",
                 "mpeg2.vob",
                 mpeg2,
                 {"-f", "vob"},
                 "mp2",
                 "MPEG-2 program stream"},
                {"MPEG-4 Part 2 AVI with B-frames", "mpeg4.avi", mpeg4, {}, "mp2", "AVI"},
                {"H.264 AVI", "h264.avi", h264, {}, "mp2", "AVI"},
                {"WMV2",
                 "wmv2.wmv",
                 {"-c:v", "wmv2", "-g", "20", "-q:v", "2"},
                 {},
                 "wmav2",
                 "ASF (Windows Media)"},
                {"MJPEG AVI", "mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "3"}, {}, "pcm_s16le", "AVI"},
                {"H.264 FLV, whose exact copy goes into Matroska", "h264.flv", h264, {}, "aac", "Matroska"},
                {"MPEG-4 Part 2 remuxed into MP4",
                 "mpeg4-remuxed.mp4",
                 {},
                 {},
                 nullptr,
                 "MP4",
                 0,
                 "mpeg4.avi"},
            };
            for (const Row& row : arrRows) {
                const std::string strPath = dir / row.pFile;
                if (row.pFrom != nullptr) {
                    Remux(dir / row.pFrom, strPath);
                } else {
                    CountedClipRecipe recipe;
                    recipe.nFrames = kFrames;
                    recipe.nKeyInterval = 20;
                    recipe.nSlowFrom = row.nSlowFrom;
                    recipe.arrCodec = row.arrCodec;
                    recipe.arrOutput = row.arrOutput;
                    const std::string strSilent = dir / ("silent-" + std::string(row.pFile));
                    MakeCountedClip(strSilent, recipe);
                    std::vector<std::string> args = {
                        "-i",   strSilent,  "-f",       "lavfi", "-i",   "sine=frequency=440:duration=12",
                        "-map", "0:v",      "-map",     "1:a",   "-c:v", "copy",
                        "-c:a", row.pSound, "-shortest"};
                    args.insert(args.end(), row.arrOutput.begin(), row.arrOutput.end());
                    args.push_back(strPath);
                    RunFfmpeg(args);
                }
                // The WMV2 clip runs to the recording's last frame, which a
                // movie's edit list once cut off.
                arrRecordings.push_back({row.pName, strPath, row.pContainer,
                                         std::string(row.pFile) == "wmv2.wmv" ? kFrames - 1 : kLast});
            }
        }
    };
    static const Made made;
    return made.arrRecordings;
}

QJsonObject ReadJson(const std::string& strPath)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(strPath))).object();
}

QJsonObject Part(const QJsonObject& object, const char* pKey)
{
    return object.value(QLatin1String(pKey)).toObject();
}

int Number(const QJsonObject& object, const char* pKey)
{
    return object.value(QLatin1String(pKey)).toInt(-1);
}

// The numbers the frames of a file carry as ffmpeg decodes it, edit lists
// applied as players apply them.
std::vector<int> ShownFrameNumbers(const std::string& strPath)
{
    const ProgramRun run = RunProgram("ffmpeg",
                                      {"-hide_banner", "-loglevel", "error", "-i", strPath, "-map", "0:v:0",
                                       "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"},
                                      {}, 120s);
    const std::size_t nBytes = kWidth * kHeight * 4;
    std::vector<int> arrNumbers;
    for (std::size_t nAt = 0; nAt + nBytes <= run.out.size(); nAt += nBytes)
        arrNumbers.push_back(ReadFrameCode(reinterpret_cast<const std::uint8_t*>(run.out.data() + nAt),
                                           kWidth, kHeight, kWidth * 4));
    return arrNumbers;
}

// The video frames ffprobe counts by decoding the file, edit lists applied.
int ProbedFrameCount(const std::string& strPath)
{
    const ProgramRun run = RunProgram("ffprobe",
                                      {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                       "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", strPath},
                                      {}, 120s);
    return std::atoi(run.out.c_str());
}

// The SHA-256 of a stream's packets as `ffmpeg -c copy -f data` gives them
// (a movie file's edit list ignored).
std::string FfmpegPacketsSha256(const std::string& strPath, const char* pStream)
{
    std::vector<std::string> args = {"-hide_banner", "-loglevel", "error"};
    const std::string strEnd = strPath.substr(strPath.size() - 4);
    if (strEnd == ".mp4")
        args.insert(args.end(), {"-ignore_editlist", "1"});
    args.insert(args.end(), {"-i", strPath, "-map", pStream, "-c", "copy", "-f", "data", "-"});
    const ProgramRun run = RunProgram("ffmpeg", args, {}, 120s);
    CSha256 hash;
    hash.Update(reinterpret_cast<const unsigned char*>(run.out.data()), run.out.size());
    return hash.FinishHex();
}

// Every packet of a stream of the file, in the file's order, an edit list
// ignored.
std::vector<std::string> Packets(const std::string& strPath, AVMediaType type)
{
    AVFormatContext* pContext = nullptr;
    AVDictionary* pOptions = nullptr;
    av_dict_set(&pOptions, "ignore_editlist", "1", 0);
    std::vector<std::string> arrPackets;
    const int nOpen = avformat_open_input(&pContext, strPath.c_str(), nullptr, &pOptions);
    av_dict_free(&pOptions);
    if (nOpen < 0)
        return arrPackets;
    avformat_find_stream_info(pContext, nullptr);
    const int nStream = av_find_best_stream(pContext, type, -1, -1, nullptr, 0);
    AVPacket* pPacket = av_packet_alloc();
    while (nStream >= 0 && av_read_frame(pContext, pPacket) >= 0) {
        if (pPacket->stream_index == nStream)
            arrPackets.emplace_back(reinterpret_cast<const char*>(pPacket->data), pPacket->size);
        av_packet_unref(pPacket);
    }
    av_packet_free(&pPacket);
    avformat_close_input(&pContext);
    return arrPackets;
}

// Whether the clip's packets are the source's, in its order, from the
// clip's first on: each the next of the source's, except the few right after
// the first (an open group's leading pictures, which the copy leaves out)
// when bSkipLeading.
::testing::AssertionResult AreSourcePackets(const std::vector<std::string>& arrClip,
                                            const std::vector<std::string>& arrSource, bool bSkipLeading)
{
    if (arrClip.empty())
        return ::testing::AssertionFailure() << "the clip has no packets";
    const auto first = std::find(arrSource.begin(), arrSource.end(), arrClip.front());
    if (first == arrSource.end())
        return ::testing::AssertionFailure() << "the clip's first packet is not the source's";
    std::size_t i = static_cast<std::size_t>(first - arrSource.begin()) + 1;
    for (std::size_t j = 1; j < arrClip.size(); ++j, ++i) {
        while (bSkipLeading && j == 1 && i < arrSource.size() && arrSource[i] != arrClip[j] &&
               i < static_cast<std::size_t>(first - arrSource.begin()) + 4)
            ++i;
        if (i >= arrSource.size() || arrSource[i] != arrClip[j])
            return ::testing::AssertionFailure() << "the clip's packet " << j + 1 << " of " << arrClip.size()
                                                 << " is not the source's next";
    }
    return ::testing::AssertionSuccess();
}

ClipRequest Request(const std::string& strSource, const std::string& strOut, ClipRequest::Way way, int nLast)
{
    ClipRequest request;
    request.strSource = strSource;
    request.nFirst = kFirst;
    request.nLast = nLast;
    request.way = way;
    request.strCamera = "front";
    request.strOut = strOut;
    request.strProgram = "test_clips";
    if (way == ClipRequest::Way::Captions)
        request.captions.bFrame = true;
    return request;
}

} // namespace

// Each kind of recording, both ways: the clip counts and shows what its
// provenance says; a copy with captions shows In to Out exactly; an exact
// copy holds the recording's own packets, in its own container (Matroska
// for a container the copy is not written in).
TEST(ClipFormats, EveryKindOfRecordingGivesBothWaysWhatTheProvenanceSays)
{
    NeedGuiApplication();
    TempFolder out("qvvclipformats-out");
    for (const Recording& recording : Recordings()) {
        for (const ClipRequest::Way way : {ClipRequest::Way::ExactCopy, ClipRequest::Way::Captions}) {
            SCOPED_TRACE(recording.strName + ", " + WayName(way));
            const bool bExact = way == ClipRequest::Way::ExactCopy;
            const std::string strClip =
                out / (std::to_string(&recording - Recordings().data()) + (bExact ? "-exact" : "-captions") +
                       (bExact ? CCopyContainer::ForName(recording.strPath).arrExtensions.front() : ".mp4"));
            CClipExport::Outcome outcome;
            std::string strError;
            ASSERT_TRUE(CClipExport::Run(Request(recording.strPath, strClip, way, recording.nLast),
                                         std::atomic<bool>{false}, {}, outcome, strError))
                << strError;
            const QJsonObject provenance = ReadJson(outcome.strProvenance);
            const QJsonObject readBack = Part(provenance, "read back");
            const std::vector<int> arrShown = ShownFrameNumbers(strClip);
            ASSERT_FALSE(arrShown.empty());
            EXPECT_EQ(ProbedFrameCount(strClip), static_cast<int>(arrShown.size()));
            EXPECT_EQ(Number(readBack, "frames shown"), static_cast<int>(arrShown.size()));
            EXPECT_EQ(Number(readBack, "first frame shown"), arrShown.front() + 1);
            EXPECT_EQ(Number(readBack, "last frame shown"), arrShown.back() + 1);
            for (std::size_t i = 1; i < arrShown.size(); ++i)
                ASSERT_EQ(arrShown[i], arrShown[i - 1] + 1) << "picture " << i + 1 << " of the clip";
            if (!bExact) {
                EXPECT_EQ(arrShown.front(), kFirst);
                EXPECT_EQ(arrShown.back(), recording.nLast);
                EXPECT_EQ(Number(Part(provenance, "frames"), "count"), recording.nLast - kFirst + 1);
                continue;
            }
            const QJsonObject exact = Part(provenance, "exact copy");
            const QJsonObject copied = Part(exact, "copied frames");
            // A movie file's edit list shows In to Out; the other containers
            // every frame copied, the key frame's group on.
            const bool bEditList = exact.value(QLatin1String("edit list")).toBool();
            EXPECT_EQ(arrShown.front() + 1, bEditList ? kFirst + 1 : Number(copied, "first"));
            EXPECT_EQ(arrShown.back() + 1, bEditList ? recording.nLast + 1 : Number(copied, "last"));
            EXPECT_LE(Number(copied, "first"), kFirst + 1);
            EXPECT_GE(Number(copied, "last"), recording.nLast + 1);
            // The recording's own container where its writer keeps the
            // packets, else Matroska.
            EXPECT_EQ(exact.value(QLatin1String("container")).toString().toStdString(),
                      recording.strContainer);
            const bool bOwn = CCopyContainer::ForName(recording.strPath).bOwn;
            EXPECT_TRUE(exact.value(QLatin1String("why this container"))
                            .toString()
                            .startsWith(QLatin1String(bOwn ? "the recording's own container"
                                                           : "the recording's container (")));
            const QJsonObject video = Part(exact, "video packets");
            const QJsonObject sound = Part(exact, "sound packets");
            EXPECT_EQ(video.value(QLatin1String("sha256")).toString().toStdString(),
                      FfmpegPacketsSha256(strClip, "0:v:0"));
            EXPECT_EQ(sound.value(QLatin1String("sha256")).toString().toStdString(),
                      FfmpegPacketsSha256(strClip, "0:a:0"));
            const std::vector<std::string> arrClipVideo = Packets(strClip, AVMEDIA_TYPE_VIDEO);
            EXPECT_EQ(Number(video, "count"), static_cast<int>(arrClipVideo.size()));
            EXPECT_TRUE(AreSourcePackets(arrClipVideo, Packets(recording.strPath, AVMEDIA_TYPE_VIDEO), true));
            EXPECT_TRUE(AreSourcePackets(Packets(strClip, AVMEDIA_TYPE_AUDIO),
                                         Packets(recording.strPath, AVMEDIA_TYPE_AUDIO), false));
        }
    }
}

// The read-back's verdict on clips that do not hold what they should: one a
// frame short, one that starts a frame late, and one whose first picture
// is another frame of the recording though its count is right.
TEST(ClipFormats, AClipThatDoesNotReadBackAsAskedIsRefusedWithTheReason)
{
    const Recording& recording = Recordings().front();
    std::string strError;
    const std::atomic<bool> stop{false};
    auto pIndex =
        std::make_shared<const CFrameIndex>(*CFrameIndexer::Read(recording.strPath, stop, strError));
    TempFolder dir("qvvclipformats-readback");
    struct Row {
        const char* pName;
        int nFrom; // the frames the clip is cut to, as ffmpeg selects them
        int nTo;
        const char* pWhy;
    };
    const Row arrRows[] = {
        {"as asked", kFirst, kLast, nullptr},
        {"a frame short at its end", kFirst, kLast - 1, "shows 39 frames, not the 40"},
        {"a frame late at its start, its count right", kFirst + 1, kLast + 1, "first picture is not"},
    };
    for (const Row& row : arrRows) {
        SCOPED_TRACE(row.pName);
        const std::string strClip = dir / (std::string(row.pName) + ".mp4");
        RunFfmpeg({"-i", recording.strPath, "-map", "0:v", "-vf",
                   "select=between(n\\," + std::to_string(row.nFrom) + "\\," + std::to_string(row.nTo) +
                       "),setpts=N/25/TB",
                   "-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", strClip});
        const int nFile = ::open(strClip.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(nFile, 0);
        CClipReadBack::Expected expected;
        expected.nFirst = kFirst;
        expected.nLast = kLast;
        expected.bSamePictures = false;
        CClipReadBack::Result result;
        std::string strWhy;
        const bool bKept =
            CClipReadBack::Check(nFile, recording.strPath, pIndex, expected, stop, result, strWhy);
        ::close(nFile);
        if (row.pWhy == nullptr) {
            EXPECT_TRUE(bKept) << strWhy;
            EXPECT_EQ(result.nFrames, kLast - kFirst + 1);
            EXPECT_EQ(result.nFirstSource, kFirst);
            EXPECT_EQ(result.nLastSource, kLast);
        } else {
            EXPECT_FALSE(bKept);
            EXPECT_NE(strWhy.find(row.pWhy), std::string::npos) << strWhy;
        }
    }
}

// An exact copy read with the recording's decoder setup is placed by its
// packets: the frames it shows first and last are known from the packets the
// copy wrote, in a movie file (its edit list) and in an AVI (whose reader
// takes the codec's header from the key frame). Expecting other frames than
// it shows, or fewer, refuses it; another decoder setup has its pictures
// decoded and compared instead.
TEST(ClipFormats, AnExactCopyIsPlacedByItsPacketsOnlyWithTheRecordingsDecoderSetup)
{
    TempFolder dir("qvvclipformats-placed");
    const std::atomic<bool> stop{false};
    for (const char* pKind : {"H.264 MP4", "MPEG-4 Part 2 AVI with B-frames"}) {
        SCOPED_TRACE(pKind);
        const auto recording = std::find_if(Recordings().begin(), Recordings().end(),
                                            [pKind](const Recording& r) { return r.strName == pKind; });
        ASSERT_NE(recording, Recordings().end());
        std::string strError;
        auto pIndex =
            std::make_shared<const CFrameIndex>(*CFrameIndexer::Read(recording->strPath, stop, strError));
        const std::string strClip =
            dir / (std::string("copy") + CCopyContainer::ForName(recording->strPath).arrExtensions.front());
        const int nFile = ::open(strClip.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(nFile, 0);
        CExactCopy::Result copy;
        ASSERT_TRUE(
            CExactCopy::Write(recording->strPath, *pIndex, kFirst, kLast, nFile, stop, {}, copy, strError))
            << strError;
        // What the copy shows: In to Out behind an edit list, else every
        // frame copied.
        const int nShownFirst = copy.bEditList ? kFirst : copy.nCopiedFrom;
        const int nShownLast = copy.bEditList ? kLast : copy.nCopiedTo;
        CCopiedVideo otherSetup = copy.copied;
        AVCodecParameters* pOther = avcodec_parameters_alloc();
        pOther->codec_id = AV_CODEC_ID_H263;
        otherSetup.SetSetup(*pOther);
        avcodec_parameters_free(&pOther);
        struct Row {
            const char* pName;
            const CCopiedVideo* pCopied;
            int nFirst;
            int nLast;
            bool bPlaced;
            const char* pWhy; // null: kept
        };
        const Row arrRows[] = {
            {"as copied", &copy.copied, nShownFirst, nShownLast, true, nullptr},
            {"expected a frame later", &copy.copied, nShownFirst + 1, nShownLast + 1, true,
             "first picture is not the recording's frame"},
            {"expected a frame fewer", &copy.copied, nShownFirst, nShownLast - 1, true, "frames, not the"},
            {"another decoder setup", &otherSetup, nShownFirst, nShownLast, false, nullptr},
        };
        for (const Row& row : arrRows) {
            SCOPED_TRACE(row.pName);
            CClipReadBack::Expected expected;
            expected.nFirst = row.nFirst;
            expected.nLast = row.nLast;
            expected.bHashPackets = true;
            expected.pCopied = row.pCopied;
            CClipReadBack::Result result;
            std::string strWhy;
            const bool bKept =
                CClipReadBack::Check(nFile, recording->strPath, pIndex, expected, stop, result, strWhy);
            EXPECT_EQ(result.bPlacedByPackets, row.bPlaced);
            if (row.pWhy == nullptr) {
                EXPECT_TRUE(bKept) << strWhy;
                EXPECT_EQ(result.nFirstSource, row.nFirst);
                EXPECT_EQ(result.nLastSource, row.nLast);
                EXPECT_EQ(result.strVideoSha256, copy.strVideoSha256);
            } else {
                EXPECT_FALSE(bKept);
                EXPECT_NE(strWhy.find(row.pWhy), std::string::npos) << strWhy;
            }
        }
        ::close(nFile);
    }
}
