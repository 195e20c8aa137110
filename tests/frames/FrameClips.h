#pragma once

// Test recordings that carry their frame number in their pixels: the top
// eighth of each picture is a row of 16 blocks, block i white when bit i of
// the frame's number (0 for the first frame shown) is set, over a moving
// test picture. Made with ffmpeg; read back from decoded pixels.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <chrono>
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
                                     "testsrc2=s=" + strSize + ":r=25",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     strCode,
                                     "-filter_complex",
                                     strFilter,
                                     "-frames:v",
                                     strFrames,
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "veryfast",
                                     "-bf",
                                     std::to_string(recipe.nBFrames),
                                     "-g",
                                     std::to_string(recipe.nKeyInterval),
                                     "-keyint_min",
                                     std::to_string(recipe.nKeyInterval),
                                     "-sc_threshold",
                                     "0",
                                     "-crf",
                                     "18"};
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

} // namespace qvvtest
