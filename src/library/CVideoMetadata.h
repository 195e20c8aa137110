#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The names of the two microphones recorded on a video's audio channels.
struct AudioLabels {
    static constexpr const char* kDefaultLeft = "Wireless";
    static constexpr const char* kDefaultRight = "Cabin";

    std::string left = kDefaultLeft;
    std::string right = kDefaultRight;

    bool operator==(const AudioLabels&) const = default;
};

// One metadata XML file as far as the player reads it: its "stream"
// elements, in document order, with their "num", "audio-left" and
// "audio-right" attributes. Read once, it answers for any camera number.
class CVideoMetadata {
  public:
    // Files larger than this are not metadata a camera writes; they are left
    // unread so that a stray huge file cannot exhaust memory.
    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

    // Reads and parses the file; false (and no streams) when it cannot be
    // read, is not a regular file, is too large or is not well-formed XML.
    bool Load(const std::string& path);
    // The same for a file already open for reading, of the given size; the
    // caller keeps it open.
    bool Load(int fd, long long size);

    // Parses a document held in memory; false when it is not well-formed.
    bool Parse(const std::string& text);

    // The labels for the camera whose folder path ends in the character
    // `wanted`: the attributes are taken stream by stream in document order,
    // each overwriting the values before it, until a stream whose number
    // equals `wanted`. Values missing in that stream carry over from earlier
    // streams or the defaults; when none matches, the last stream's values
    // stand.
    AudioLabels Resolve(const std::string& wanted) const;

    int GetStreamCount() const { return static_cast<int>(m_streams.size()); }
    // Whether any stream names a microphone (else Resolve gives the
    // defaults alone).
    bool NamesMicrophones() const;

  private:
    struct Stream {
        std::optional<std::string> num;
        std::optional<std::string> audioLeft;
        std::optional<std::string> audioRight;
    };
    std::vector<Stream> m_streams;
};
