#pragma once

// Helpers shared by the engine and application tests: a private temporary
// folder, child processes with a deadline, test recordings made with ffmpeg,
// probing with ffprobe, and bounded waiting.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace qvvtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
  public:
    TempDir()
    {
        std::string strTemplate = (fs::temp_directory_path() / "qvv-test-XXXXXX").string();
        if (::mkdtemp(strTemplate.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = strTemplate;
    }
    ~TempDir()
    {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& Path() const { return m_path; }
    std::string operator/(const std::string& strName) const { return (m_path / strName).string(); }

  private:
    fs::path m_path;
};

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

struct ProcessResult {
    bool bTimedOut = false;
    int nExitCode = -1; // -1 when the process did not exit normally
    std::string strOutput;
    std::string strErrors;
};

// Environment changes for a child process.
struct ChildEnvironment {
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
};

inline std::string FindProgram(const std::string& strName)
{
    if (strName.find('/') != std::string::npos)
        return strName;
    const char* strPath = std::getenv("PATH");
    std::stringstream folders(strPath != nullptr ? strPath : "/usr/bin:/bin");
    std::string strFolder;
    while (std::getline(folders, strFolder, ':')) {
        const fs::path candidate = fs::path(strFolder) / strName;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return strName;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs a program with its output and errors caught in files; kills it when
// the deadline passes. Everything the child needs is prepared before the
// fork, because the parent may have engine threads running.
inline ProcessResult RunProcess(const std::vector<std::string>& arrArgs, std::chrono::seconds deadline = 60s,
                                const ChildEnvironment& environment = {})
{
    ProcessResult result;
    TempDir capture;
    const std::string strOut = capture / "stdout";
    const std::string strErr = capture / "stderr";
    const std::string strProgram = FindProgram(arrArgs.at(0));

    std::vector<const char*> argv;
    for (const std::string& strArg : arrArgs)
        argv.push_back(strArg.c_str());
    argv.push_back(nullptr);

    std::vector<std::string> arrEnv;
    for (char** pEntry = environ; *pEntry != nullptr; ++pEntry) {
        const std::string strEntry = *pEntry;
        const std::string strName = strEntry.substr(0, strEntry.find('='));
        bool bDrop = environment.set.count(strName) > 0;
        for (const std::string& strUnset : environment.unset)
            bDrop = bDrop || strUnset == strName;
        if (!bDrop)
            arrEnv.push_back(strEntry);
    }
    for (const auto& [strName, strValue] : environment.set)
        arrEnv.push_back(strName + "=" + strValue);
    std::vector<const char*> envp;
    for (const std::string& strEntry : arrEnv)
        envp.push_back(strEntry.c_str());
    envp.push_back(nullptr);

    const int nOut = ::open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nErr = ::open(strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(nNull, STDIN_FILENO);
        ::dup2(nOut, STDOUT_FILENO);
        ::dup2(nErr, STDERR_FILENO);
        ::execve(strProgram.c_str(), const_cast<char* const*>(argv.data()),
                 const_cast<char* const*>(envp.data()));
        ::_exit(127);
    }
    ::close(nOut);
    ::close(nErr);
    ::close(nNull);
    if (pid < 0)
        return result;

    const auto end = std::chrono::steady_clock::now() + deadline;
    int nStatus = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &nStatus, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nStatus, 0);
            result.bTimedOut = true;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (!result.bTimedOut && WIFEXITED(nStatus))
        result.nExitCode = WEXITSTATUS(nStatus);
    result.strOutput = ReadFile(strOut);
    result.strErrors = ReadFile(strErr);
    return result;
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
    std::vector<std::string> args = {"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     strVideo,
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=440:sample_rate=48000:duration=" + strSeconds};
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
    const ProcessResult result = RunProcess(args, 60s);
    std::error_code error;
    fs::remove(strSrt, error);
    if (result.nExitCode != 0)
        throw std::runtime_error("ffmpeg could not make " + strPath + ": " + result.strErrors);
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
    const ProcessResult format = RunProcess({"ffprobe", "-v", "error", "-show_entries", "format=format_name",
                                             "-of", "default=noprint_wrappers=1:nokey=1", strPath},
                                            60s);
    if (format.nExitCode != 0)
        return probe;
    probe.bReadable = true;
    probe.strFormat = format.strOutput.substr(0, format.strOutput.find_first_of("\r\n"));
    const ProcessResult streams = RunProcess({"ffprobe", "-v", "error", "-show_entries",
                                              "stream=codec_type,codec_name", "-of", "csv=p=0", strPath},
                                             60s);
    std::stringstream lines(streams.strOutput);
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
    TempDir dir;
    const std::string strRaw = dir / "frame.gray";
    const std::string strFilter = "setpts=PTS-STARTPTS,select=gte(t\\," + std::to_string(fSeconds) + ")";
    const ProcessResult result =
        RunProcess({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", strPath, "-vf", strFilter,
                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", strRaw},
                   60s);
    GreyFrame frame;
    const std::string strPixels = ReadFile(strRaw);
    if (result.nExitCode != 0 || strPixels.size() != static_cast<std::size_t>(nWidth) * nHeight)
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
