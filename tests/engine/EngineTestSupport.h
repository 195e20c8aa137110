#pragma once

// Helpers shared by the engine and application tests: test recordings made
// with ffmpeg, probing with ffprobe, and bounded waiting. Temporary folders
// and child processes come from tests/support.

#include "engine/VLCClient.h"
#include "support/FolderState.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// The engine's own player behind a client, for tests that check what the
// client did against the engine itself.
class CVLCClientTestAccess {
  public:
    static libvlc_media_player_t* Player(const CVLCClient& client) { return client.m_pPlayer.get(); }
    // As the engine reports a sub-item of the current media; what the
    // client queued.
    static void ReportSubItem(CVLCClient& client, const std::string& strMrl) { client.QueueSubItem(strMrl); }
    static std::vector<std::string> Pending(CVLCClient& client)
    {
        std::lock_guard<std::mutex> guard(client.m_lock);
        return {client.m_arrPending.begin(), client.m_arrPending.end()};
    }
};

namespace qvvtest {

using namespace std::chrono_literals;

// Polls the condition until it holds or the deadline passes.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// What a test recording holds.
struct ClipRecipe {
    double fSeconds = 4.0;
    // A text subtitle track, shown from fSubtitleFrom to fSubtitleTo.
    bool bSubtitles = true;
    double fSubtitleFrom = 0.5;
    double fSubtitleTo = 3.5;
    std::string strSubtitleText = "HELLO SUBTITLE WORLD";
    // One flat colour instead of a moving test pattern: every frame alike,
    // so pictures of two runs can be compared anywhere.
    bool bFlatColour = false;
};

inline std::string SrtTime(double fSeconds)
{
    const auto nMillis = static_cast<long long>(fSeconds * 1000.0 + 0.5);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld,%03lld", nMillis / 3600000,
                  nMillis / 60000 % 60, nMillis / 1000 % 60, nMillis % 1000);
    return buffer;
}

inline void WriteSrt(const std::string& strPath, double fFrom, double fTo, const std::string& strText)
{
    std::ofstream file(strPath, std::ios::binary);
    file << "1\n" << SrtTime(fFrom) << " --> " << SrtTime(fTo) << "\n" << strText << "\n\n";
}

// Makes an MP4 recording: H.264 video 320x240 at 25 frames per second,
// stereo AAC sound and, if asked, a mov_text subtitle track.
inline void MakeClip(const std::string& strPath, const ClipRecipe& recipe = {})
{
    const std::string strSeconds = std::to_string(recipe.fSeconds);
    const std::string strVideo = recipe.bFlatColour
                                     ? "color=c=0x305080:size=320x240:rate=25:duration=" + strSeconds
                                     : "testsrc=size=320x240:rate=25:duration=" + strSeconds;
    std::vector<std::string> args = {
        "-hide_banner", "-loglevel", "error", "-y",
        "-f",           "lavfi",     "-i",    strVideo,
        "-f",           "lavfi",     "-i",    "sine=frequency=440:sample_rate=48000:duration=" + strSeconds};
    const std::string strSrt = strPath + ".input.srt";
    if (recipe.bSubtitles) {
        WriteSrt(strSrt, recipe.fSubtitleFrom, recipe.fSubtitleTo, recipe.strSubtitleText);
        args.insert(args.end(), {"-i", strSrt});
    }
    args.insert(args.end(), {"-map", "0:v", "-map", "1:a"});
    if (recipe.bSubtitles)
        args.insert(args.end(), {"-map", "2:s", "-c:s", "mov_text"});
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25",
                             "-c:a", "aac", "-ac", "2", strPath});
    const ProgramRun result = RunProgram("ffmpeg", args, {}, 60s);
    std::error_code error;
    fs::remove(strSrt, error);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg could not make " + strPath + ": " + result.err);
}

// ffprobe's view of a file: "format_name" and one "codec_type:codec_name"
// entry per stream.
struct ProbeResult {
    bool bReadable = false;
    std::string strFormat;
    std::vector<std::string> arrStreams;
    bool HasStream(const std::string& strTypeAndCodec) const
    {
        for (const std::string& strStream : arrStreams)
            if (strStream == strTypeAndCodec)
                return true;
        return false;
    }
};

inline ProbeResult Probe(const std::string& strPath)
{
    ProbeResult probe;
    const ProgramRun format = RunProgram("ffprobe",
                                         {"-v", "error", "-show_entries", "format=format_name", "-of",
                                          "default=noprint_wrappers=1:nokey=1", strPath},
                                         {}, 60s);
    if (format.status != 0)
        return probe;
    probe.bReadable = true;
    probe.strFormat = format.out.substr(0, format.out.find_first_of("\r\n"));
    const ProgramRun streams = RunProgram(
        "ffprobe",
        {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of", "csv=p=0", strPath}, {}, 60s);
    std::stringstream lines(streams.out);
    std::string strLine;
    while (std::getline(lines, strLine)) {
        // csv gives "codec_name,codec_type"
        const std::size_t nComma = strLine.find(',');
        if (nComma == std::string::npos)
            continue;
        probe.arrStreams.push_back(strLine.substr(nComma + 1) + ":" + strLine.substr(0, nComma));
    }
    return probe;
}

// The number of video frames a decoder reads from the file; 0 without video.
inline int CountVideoFrames(const std::string& strPath)
{
    const ProgramRun count = RunProgram("ffprobe",
                                        {"-v", "error", "-count_frames", "-select_streams", "v",
                                         "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", strPath},
                                        {}, 60s);
    return count.status == 0 ? std::atoi(count.out.c_str()) : 0;
}

// One decoded frame as 8-bit grey, row by row; empty when none could be read.
struct GreyFrame {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<std::uint8_t> arrPixels;
    std::uint8_t At(int x, int y) const { return arrPixels[static_cast<std::size_t>(y) * nWidth + x]; }
};

// The first frame at or after the given time, counted from the file's first frame.
inline GreyFrame ExtractGreyFrame(const std::string& strPath, double fSeconds, int nWidth, int nHeight)
{
    TempFolder dir;
    const std::string strRaw = dir / "frame.gray";
    const std::string strFilter = "setpts=PTS-STARTPTS,select=gte(t\\," + std::to_string(fSeconds) + ")";
    const ProgramRun result =
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-y", "-i", strPath, "-vf", strFilter, "-frames:v",
                    "1", "-f", "rawvideo", "-pix_fmt", "gray", strRaw},
                   {}, 60s);
    GreyFrame frame;
    const std::string strPixels = ReadFile(strRaw);
    if (result.status != 0 || strPixels.size() != static_cast<std::size_t>(nWidth) * nHeight)
        return frame;
    frame.nWidth = nWidth;
    frame.nHeight = nHeight;
    frame.arrPixels.assign(strPixels.begin(), strPixels.end());
    return frame;
}

// Runs a call that must end by itself; if it does not end within the
// deadline the test program cannot go on (the call still runs), so it
// reports the failure and ends the program.
inline void RunWithDeadline(const std::function<void()>& call, std::chrono::seconds deadline,
                            const std::string& strWhat)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([call, done] {
        call();
        *done = true;
    });
    if (!WaitFor([&] { return done->load(); }, deadline)) {
        std::fprintf(stderr, "FATAL: %s did not end within %lld s\n", strWhat.c_str(),
                     static_cast<long long>(deadline.count()));
        std::fflush(stderr);
        std::_Exit(3);
    }
    worker.join();
}

inline std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> arrNames;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        arrNames.push_back(entry.path().filename().string());
    std::sort(arrNames.begin(), arrNames.end());
    return arrNames;
}

} // namespace qvvtest
