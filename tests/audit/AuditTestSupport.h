#pragma once

#include "audit/CAuditEntry.h"
#include "support/TempFolder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace audit_test {

// Pins the local time zone for one test (TZ plus tzset), and puts the old
// one back afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> m_old;
};

// The attributes and text of one entry element, written in this order.
struct EntryFields {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
};

inline std::string EntryXml(const EntryFields& recipe)
{
    std::string xml = "<entry";
    for (const auto& [name, value] : recipe.attributes)
        xml += " " + name + "=\"" + value + "\"";
    return xml + ">" + recipe.text + "</entry>";
}

// An entry element with the usual attributes; the detail tells entries apart.
inline std::string Entry(const std::string& action, const std::string& event, const std::string& dateTime,
                         const std::string& detail, const std::string& userName = "Alice",
                         const std::string& user2Name = "Bob")
{
    return EntryXml({{{"reid", "RE-1"},
                      {"action", action},
                      {"type", "RecordingEvent"},
                      {"event", event},
                      {"dateTime", dateTime},
                      {"user", "u1"},
                      {"userName", userName},
                      {"user2", "u2"},
                      {"user2Name", user2Name}},
                     detail});
}

inline std::string Document(const std::vector<std::string>& entries,
                            const std::string& recordingEventId = "RE-42")
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvva recordingEventID=\"" + recordingEventId + "\">\n";
    for (const std::string& entry : entries)
        xml += "  " + entry + "\n";
    return xml + "</qvva>\n";
}

// An entry made in memory, as the reader makes it.
inline CAuditEntry MakeEntry(const std::string& action, const std::string& event, const std::string& dateTime,
                             const std::string& detail)
{
    CAuditEntry entry;
    entry.SetValue("action", action);
    entry.SetValue("event", event);
    if (!dateTime.empty())
        entry.SetValue("dateTime", dateTime);
    entry.SetValue("detail", detail);
    return entry;
}

// The address space limit cannot be used where the address sanitizer
// reserves its shadow memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCanLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kCanLimitMemory = false;
#else
inline constexpr bool kCanLimitMemory = true;
#endif
#else
inline constexpr bool kCanLimitMemory = true;
#endif

// The address space this process holds now, in bytes.
inline std::size_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<std::size_t>(std::atol(line.c_str() + 7)) * 1024;
    return 0;
}

// Runs work in a child process whose address space may grow by at most
// `room` bytes beyond what it holds when work starts (prepare runs before
// the limit is set). Returns work's result (0 to 125) as the child's exit
// status, or -1 when the child did not exit normally (an abort, a signal).
template <class Prepare, class Work> int InChildWithMemoryLimit(std::size_t room, Prepare prepare, Work work)
{
    const pid_t child = fork();
    if (child == 0) {
        prepare();
        const rlimit limit{AddressSpaceInUse() + room, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(126);
        _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A log of nothing but empty entry elements, the smallest entries a file can hold.
inline std::string EmptyEntriesDocument(std::size_t bytes)
{
    std::string xml = "<qvva recordingEventID=\"RE-EMPTY\">\n";
    xml.reserve(bytes + 64);
    while (xml.size() < bytes)
        xml += "<entry/>\n";
    return xml + "</qvva>\n";
}

} // namespace audit_test
