#pragma once

// Test recordings that carry their frame number in their pixels: the top
// eighth of each picture is a row of 16 blocks, block i white when bit i of
// the frame's number (0 for the first frame shown) is set, over a moving
// test picture. Made with ffmpeg; read back from decoded pixels.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qvvtest {

// Polls the condition until it holds or the deadline passes.
inline bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct CountedClipRecipe {
    int nWidth = 320;
    int nHeight = 240;
    int nFrames = 75;
    int nKeyInterval = 25;
    // B-frames between references (0: none).
    int nBFrames = 2;
    // From frame nSlowFrom on, each frame lasts nSlowMs instead of 40 ms
    // (0: a constant 25 frames per second). The encoder keeps times in
    // 25ths of a second, so nSlowMs is a multiple of 40.
    int nSlowFrom = 0;
    int nSlowMs = 120;
    // The encoder and its settings in place of H.264's (empty: H.264 with
    // the B-frames and key frames above), and options for the output
    // (a container format, say).
    std::vector<std::string> arrCodec;
    std::vector<std::string> arrOutput;
    // The picture under the numbers: a moving one, or a still one whose
    // pictures after the first code small.
    std::string strSource = "testsrc2";
};

inline void MakeCountedClip(const std::string& strPath, const CountedClipRecipe& recipe = {})
{
    const std::string strSize = std::to_string(recipe.nWidth) + "x" + std::to_string(recipe.nHeight);
    const std::string strFrames = std::to_string(recipe.nFrames);
    const std::string strCode =
        "nullsrc=s=16x1:r=25,trim=end_frame=" + strFrames +
        ",geq=lum='255*mod(floor(N/pow(2\\,X))\\,2)':cb=128:cr=128,scale=" + std::to_string(recipe.nWidth) +
        ":" + std::to_string(recipe.nHeight / 8) + ":flags=neighbor";
    std::string strFilter = "[0:v][1:v]overlay=0:0:shortest=1,format=yuv420p";
    if (recipe.nSlowFrom > 0) {
        const std::string strFrom = std::to_string(recipe.nSlowFrom);
        strFilter += ",settb=1/1000,setpts='(N*0.04+if(gte(N\\," + strFrom + ")\\,(N-" + strFrom + ")*" +
                     std::to_string((recipe.nSlowMs - 40) / 1000.0) + "\\,0))/TB'";
    }
    std::vector<std::string> args = {"-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     recipe.strSource + "=s=" + strSize + ":r=25",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     strCode,
                                     "-filter_complex",
                                     strFilter,
                                     "-frames:v",
                                     strFrames};
    if (recipe.arrCodec.empty())
        args.insert(args.end(),
                    {"-c:v", "libx264", "-preset", "veryfast", "-bf", std::to_string(recipe.nBFrames), "-g",
                     std::to_string(recipe.nKeyInterval), "-keyint_min", std::to_string(recipe.nKeyInterval),
                     "-sc_threshold", "0", "-crf", "18"});
    else
        args.insert(args.end(), recipe.arrCodec.begin(), recipe.arrCodec.end());
    args.insert(args.end(), recipe.arrOutput.begin(), recipe.arrOutput.end());
    if (recipe.nSlowFrom > 0)
        args.insert(args.end(), {"-fps_mode", "passthrough", "-video_track_timescale", "1000"});
    args.push_back(strPath);
    const ProgramRun result = RunProgram("ffmpeg", args, {}, 120s);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg could not make " + strPath + ": " + result.err);
}

// The same streams in an MPEG transport stream.
inline void CopyToTransportStream(const std::string& strFrom, const std::string& strTo)
{
    const ProgramRun result = RunProgram(
        "ffmpeg",
        {"-hide_banner", "-loglevel", "error", "-y", "-i", strFrom, "-c", "copy", "-f", "mpegts", strTo}, {},
        60s);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg could not copy " + strFrom + ": " + result.err);
}

// The streams of a file copied into another container (by the name's
// extension), as a remuxing tool does.
inline void Remux(const std::string& strFrom, const std::string& strTo)
{
    const ProgramRun result = RunProgram(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", strFrom, "-c", "copy", strTo}, {}, 60s);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg could not copy " + strFrom + ": " + result.err);
}

// A file with sound alone (a sine tone): no video to index.
inline void MakeSoundFile(const std::string& strPath, int nSeconds)
{
    const ProgramRun result = RunProgram("ffmpeg",
                                         {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                          "sine=duration=" + std::to_string(nSeconds), strPath},
                                         {}, 60s);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg could not make " + strPath + ": " + result.err);
}

// Clips made once for a test program: 75 frames with B-frames and a key
// frame every 25, their transport-stream copy, and 30 frames that slow down
// at frame 10 (a variable frame rate) with a key frame every 12.
struct CountedClips {
    TempFolder dir;
    std::string strMp4 = dir / "counted.mp4";
    std::string strTs = dir / "counted.ts";
    std::string strVariable = dir / "variable.mp4";
    CountedClips()
    {
        MakeCountedClip(strMp4);
        CopyToTransportStream(strMp4, strTs);
        CountedClipRecipe variable;
        variable.nFrames = 30;
        variable.nSlowFrom = 10;
        variable.nKeyInterval = 12;
        MakeCountedClip(strVariable, variable);
    }
};

inline const CountedClips& TestClips()
{
    static const CountedClips clips;
    return clips;
}

// One counted clip of each kind of video a package may hold, made once per
// test program: 100 frames at 25 per second (the interlaced one 75 at
// 1920 x 1080), a key frame every 20 frames (12), B-frames where the codec
// has them. strFrom: the clip it is remuxed from (empty: encoded).
struct FormatClip {
    std::string strName;
    std::string strPath;
    int nFrames = 0;
    int nKeyInterval = 0;
};

inline const std::vector<FormatClip>& FormatClips()
{
    struct Made {
        TempFolder dir;
        std::vector<FormatClip> arrClips;
        Made()
        {
            const auto recipe = [](std::vector<std::string> arrCodec,
                                   std::vector<std::string> arrOutput = {}) {
                CountedClipRecipe made;
                made.nFrames = 100;
                made.nKeyInterval = 20;
                made.arrCodec = std::move(arrCodec);
                made.arrOutput = std::move(arrOutput);
                return made;
            };
            const std::vector<std::string> h264 = {
                "-c:v", "libx264",     "-preset", "veryfast",      "-bf", "2",    "-g",
                "20",   "-keyint_min", "20",      "-sc_threshold", "0",   "-crf", "18"};
            std::vector<std::string> h264OpenGop = h264;
            h264OpenGop.insert(h264OpenGop.end(), {"-x264-params", "open-gop=1"});
            const std::vector<std::string> mpeg2 = {"-c:v", "mpeg2video", "-bf",  "2",
                                                    "-g",   "20",         "-q:v", "2"};
            const std::vector<std::string> mpeg4 = {"-c:v", "mpeg4", "-bf", "2", "-g", "20", "-q:v", "2"};
            struct Row {
                const char* pName;
                const char* pFile;
                CountedClipRecipe recipe;
                const char* pFrom;
            };
            CountedClipRecipe variable = recipe(h264);
            variable.nSlowFrom = 15;
            CountedClipRecipe interlaced = recipe(h264);
            interlaced.nWidth = 1920;
            interlaced.nHeight = 1080;
            interlaced.nFrames = 75;
            interlaced.nKeyInterval = 12;
            interlaced.arrCodec = {
                "-c:v", "libx264", "-preset",     "ultrafast", "-flags",        "+ildct+ilme", "-bf",  "2",
                "-g",   "12",      "-keyint_min", "12",        "-sc_threshold", "0",           "-crf", "18"};
            const Row arrRows[] = {
                {"H.264 MP4 with B-frames", "h264.mp4", recipe(h264), nullptr},
                {"H.264 MKV", "h264.mkv", recipe(h264), nullptr},
                {"HEVC MP4", "hevc.mp4",
                 recipe({"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                         "log-level=error:keyint=20:min-keyint=20:bframes=2:open-gop=1", "-crf", "12"}),
                 nullptr},
                {"H.264 TS with open GOP", "h264-open.ts", recipe(h264OpenGop), nullptr},
                {"MPEG-2 program stream", "mpeg2.mpg", recipe(mpeg2, {"-f", "vob"}), nullptr},
                {"MPEG-2 TS", "mpeg2.ts", recipe(mpeg2), nullptr},
                {"MPEG-4 Part 2 AVI with B-frames", "mpeg4.avi", recipe(mpeg4), nullptr},
                {"H.264 AVI", "h264.avi", recipe(h264), nullptr},
                {"MPEG-4 Part 2 remuxed from AVI to MP4", "mpeg4-remuxed.mp4", recipe(mpeg4), "mpeg4.avi"},
                {"WMV2", "wmv2.wmv", recipe({"-c:v", "wmv2", "-g", "20", "-q:v", "2"}), nullptr},
                {"VFR MP4", "variable.mp4", variable, nullptr},
                {"1080i H.264 TS", "interlaced.ts", interlaced, nullptr},
            };
            for (const Row& row : arrRows) {
                const std::string strPath = dir / row.pFile;
                if (row.pFrom != nullptr)
                    Remux(dir / row.pFrom, strPath);
                else
                    MakeCountedClip(strPath, row.recipe);
                arrClips.push_back({row.pName, strPath, row.recipe.nFrames, row.recipe.nKeyInterval});
            }
        }
    };
    static const Made made;
    return made.arrClips;
}

// The number a picture carries, read from 32-bit pixels (B, G, R, x) with
// nStride bytes per row; -1 when a block is neither dark nor light.
inline int ReadFrameCode(const std::uint8_t* pPixels, int nWidth, int nHeight, int nStride)
{
    int nCode = 0;
    const int y = nHeight / 16;
    for (int i = 0; i < 16; ++i) {
        const int x = nWidth * (2 * i + 1) / 32;
        const std::uint8_t nGreen = pPixels[static_cast<std::size_t>(y) * nStride + x * 4 + 1];
        if (nGreen > 170)
            nCode |= 1 << i;
        else if (nGreen > 85)
            return -1;
    }
    return nCode;
}

// What ffprobe's decoder gives, frame by frame in display order.
struct ProbedFrame {
    std::int64_t nPts = 0;
    bool bKey = false;
};

inline std::vector<ProbedFrame> ProbeFrames(const std::string& strPath)
{
    const ProgramRun probe = RunProgram("ffprobe",
                                        {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "frame=pts,key_frame", "-of", "csv=p=0", strPath},
                                        {}, 120s);
    std::vector<ProbedFrame> arrFrames;
    std::stringstream lines(probe.out);
    std::string strLine;
    while (std::getline(lines, strLine)) {
        // csv gives "key_frame,pts" and, for some frames, more fields
        const std::size_t nComma = strLine.find(',');
        if (nComma == std::string::npos || nComma + 1 >= strLine.size())
            continue;
        arrFrames.push_back({std::stoll(strLine.substr(nComma + 1)), strLine.substr(0, nComma) == "1"});
    }
    return arrFrames;
}

// Frames nFirst to nLast of a file as ffmpeg's own decoder gives them
// (counted in display order), each as 32-bit pixels B, G, R, x; fewer when
// ffmpeg gives fewer.
inline std::vector<std::vector<std::uint8_t>> FfmpegFrames(const std::string& strPath, int nFirst, int nLast,
                                                           int nWidth, int nHeight)
{
    const ProgramRun result =
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-i", strPath, "-map", "0:v:0", "-vf",
                    "select=between(n\\," + std::to_string(nFirst) + "\\," + std::to_string(nLast) + ")",
                    "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"},
                   {}, 60s);
    const std::size_t nBytes = static_cast<std::size_t>(nWidth) * nHeight * 4;
    std::vector<std::vector<std::uint8_t>> arrFrames;
    for (std::size_t nAt = 0; nBytes > 0 && nAt + nBytes <= result.out.size(); nAt += nBytes)
        arrFrames.emplace_back(result.out.begin() + static_cast<std::ptrdiff_t>(nAt),
                               result.out.begin() + static_cast<std::ptrdiff_t>(nAt + nBytes));
    return arrFrames;
}

// The peak signal-to-noise ratio of two 32-bit pictures of one size over
// their colour bytes, in dB (1000 for equal pictures, 0 for sizes apart).
inline double Psnr(const std::vector<std::uint8_t>& arrA, const std::vector<std::uint8_t>& arrB)
{
    if (arrA.size() != arrB.size() || arrA.empty())
        return 0;
    double fSum = 0;
    std::size_t nCount = 0;
    for (std::size_t i = 0; i < arrA.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double fDiff = static_cast<double>(arrA[i]) - arrB[i];
        fSum += fDiff * fDiff;
        ++nCount;
    }
    if (fSum == 0)
        return 1000;
    return 10 * std::log10(255.0 * 255.0 / (fSum / static_cast<double>(nCount)));
}

} // namespace qvvtest
