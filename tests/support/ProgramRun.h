#pragma once

// Runs a real program for the tests and collects what it printed.

#include "support/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qvvtest {

using namespace std::chrono_literals;

struct ProgramRun {
    int status = -1;       // the exit status; -1 when the program did not exit normally
    bool timedOut = false; // killed at the deadline
    std::string out;
    std::string err;
};

// Changes to the environment the program starts with.
struct ProgramEnvironment {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

// A program name without a folder, looked up in PATH.
inline std::string FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return name;
}

// This process's environment with the changes, as NAME=VALUE entries.
inline std::vector<std::string> EnvironmentEntries(const ProgramEnvironment& environment)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool drop = false;
        for (const auto& [setName, value] : environment.set)
            drop = drop || setName == name;
        for (const std::string& unsetName : environment.unset)
            drop = drop || unsetName == name;
        if (!drop)
            entries.push_back(text);
    }
    for (const auto& [name, value] : environment.set)
        entries.push_back(name + "=" + value);
    return entries;
}

// Runs the program with the arguments, standard input from /dev/null, its
// output and errors caught in files; kills it when the deadline passes.
// Everything the child needs is prepared before the fork, because the test
// program may have engine threads running. `whileRunning`, when given, is
// called with the child's process id once it is started (to send it a
// signal, say); the deadline counts from its return.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const ProgramEnvironment& environment = {}, std::chrono::seconds deadline = 120s,
                             const std::function<void(pid_t)>& whileRunning = {})
{
    ProgramRun run;
    const std::string path = FindProgram(program);
    EXPECT_EQ(access(path.c_str(), X_OK), 0) << program << " is not there";
    const TempFolder capture("qvvrun");
    const std::string outPath = capture.Path("out"), errPath = capture.Path("err");

    std::vector<const char*> argv{program.c_str()};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    const std::vector<std::string> entries = EnvironmentEntries(environment);
    std::vector<const char*> envp;
    for (const std::string& entry : entries)
        envp.push_back(entry.c_str());
    envp.push_back(nullptr);

    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t child = fork();
    if (child == 0) {
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execve(path.c_str(), const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
        _exit(127);
    }
    for (const int fd : {in, out, err})
        if (fd >= 0)
            close(fd);
    if (child < 0)
        return run;
    if (whileRunning)
        whileRunning(child);

    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        if (std::chrono::steady_clock::now() >= end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (!run.timedOut && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

} // namespace qvvtest
