#pragma once

#include "audit/CAuditEntry.h"
#include "support/TempFolder.h"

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

// A private folder for one test's files, removed with everything in it.
class TempFolder : public qvvtest::TempFolder {
  public:
    TempFolder() : qvvtest::TempFolder("qvv_audit") {}
    std::filesystem::path Path() const { return Root(); }
    std::string Write(const std::string& name, const std::string& content) const
    {
        return File(name, content);
    }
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

} // namespace audit_test
