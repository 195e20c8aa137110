/*
 * Builds the XML text of the synthetic audit logs that the benchmarks write to disk and load.
 * MakeLog draws every value from a generator with a fixed seed, so two calls with the same Shape
 * give the same text. Shape.events sets how many event numbers the entries are spread over: with
 * 1, every entry shares one event, and with 10,000, there are about ten entries per event.
 * TwoDigits zero-pads the date and time fields.
 */
#pragma once

// The 100,000-entry audit logs that the audit benchmarks load: one event, or
// many events of a few entries each.

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>

namespace bench {

// Every log MakeLog writes holds exactly this many entries, and the loaders check the loaded count
// against it.
inline constexpr int kEntries = 100000;

// These actions fill the half of the entries whose kind draw is 2 or 3, each action picked with
// equal chance.
inline const char* const kOrdinaryActions[] = {"ImportRE", "ExportRE", "ArchiveRE",  "RecoverRE", "Shared",
                                        "Uploaded", "Played",   "Downloaded", "General"};

struct Shape {
    const char* name;
    // MakeLog uses this as a modulus, so it must be at least 1.
    int events;
};

inline std::string TwoDigits(int value)
{
    char text[8];
    // "%02d" pads to two digits, so 7 gives "07".
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Half of the entries are views and modifications, mixed in; times are
// spread over five years in random order, details from a few words to a
// few hundred characters.
inline std::string MakeLog(const Shape& shape)
{
    // The fixed seed makes every run and both benchmarks see the same log.
    std::mt19937 random(2015);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvva recordingEventID=\"RE-BENCH-0001\">\n";
    // About 400 bytes per entry: a detail of up to 309 characters plus the attributes, so appends
    // rarely reallocate.
    xml.reserve(static_cast<std::size_t>(kEntries) * 400);
    const std::string words =
        "Exported to disc for the court case; copied to the evidence share by request of "
        "the district attorney's office, reviewed and signed off by the supervisor on duty. ";
    for (int i = 0; i < kEntries; ++i) {
        // Kinds 0 and 1 are each a quarter of the draws, which gives the half of views and
        // modifications.
        const int kind = static_cast<int>(random() % 4);
        const char* action = kind == 0   ? "REViewUser"
                             : kind == 1 ? "Modification"
                                         : kOrdinaryActions[random() % std::size(kOrdinaryActions)];
        // The event falls in [0, events), so 100,000 entries over 10,000 events average 10 each.
        const int event = static_cast<int>(random() % static_cast<unsigned>(shape.events));
        const int year = 2015 + static_cast<int>(random() % 5);
        const int month = 1 + static_cast<int>(random() % 12);
        const int day = 1 + static_cast<int>(random() % 28);
        const int hour = static_cast<int>(random() % 24);
        const int minute = static_cast<int>(random() % 60);
        const int second = static_cast<int>(random() % 60);
        // The detail is 10 to 309 characters, built by repeating the sentence and cutting it to
        // length.
        const std::size_t detailLength = 10 + random() % 300;
        std::string detail;
        while (detail.size() < detailLength)
            detail += words;
        detail.resize(detailLength);

        // The reid suffix is 1000 + event % 9000, always four digits: event 12345 gives 3345 +
        // 1000 = 4345, so events 9000 apart share a reid.
        xml += "  <entry reid=\"3f2504e0-4f89-11d3-9a0c-0305e82c" + std::to_string(1000 + event % 9000) +
               "\" action=\"" + action + "\" type=\"RecordingEvent\" event=\"EV-" + std::to_string(event) +
               "\" dateTime=\"" + std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + "T" +
               TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + "." +
               std::to_string(random() % 1000) + "Z\" user=\"u" + std::to_string(random() % 500) +
               "\" userName=\"Officer " + std::to_string(random() % 500) + "\" user2=\"u" +
               std::to_string(random() % 500) + "\" user2Name=\"Clerk " + std::to_string(random() % 500) +
               "\">" + detail + "</entry>\n";
    }
    xml += "</qvva>\n";
    return xml;
}

} // namespace bench
