#pragma once

// A movie file's boxes as a tree, to rewrite the tables of a real recording
// into what a hostile file claims: the parts to change are found by their
// path and replaced, and the file is written back with every size made
// right. Only the boxes that hold others are opened; the rest stay bytes.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvvtest {

struct MovieBox {
    std::string type;
    // The contents of a box that holds no boxes.
    std::string payload;
    std::vector<MovieBox> children;
    bool container = false;
};

// A number as the file stores it: big-endian, four bytes.
inline std::string Be32(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

inline std::vector<MovieBox> ParseMovieBoxes(const std::string& bytes)
{
    static const std::vector<std::string> containers = {"moov", "trak", "mdia", "minf",
                                                        "stbl", "edts", "dinf"};
    std::vector<MovieBox> boxes;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = 0;
        for (int i = 0; i < 4; ++i)
            size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        std::size_t header = 8;
        if (size == 1) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at)
            throw std::runtime_error("a box does not fit");
        MovieBox box;
        box.type = bytes.substr(at + 4, 4);
        const std::string contents = bytes.substr(at + header, size - header);
        for (const std::string& name : containers)
            box.container = box.container || box.type == name;
        if (box.container)
            box.children = ParseMovieBoxes(contents);
        else
            box.payload = contents;
        boxes.push_back(std::move(box));
        at += size;
    }
    return boxes;
}

inline std::string WriteMovieBoxes(const std::vector<MovieBox>& boxes)
{
    std::string bytes;
    for (const MovieBox& box : boxes) {
        const std::string contents = box.container ? WriteMovieBoxes(box.children) : box.payload;
        bytes += Be32(static_cast<std::uint32_t>(contents.size() + 8)) + box.type + contents;
    }
    return bytes;
}

// The tracks of the movie header.
inline std::vector<MovieBox*> MovieTracks(std::vector<MovieBox>& file)
{
    std::vector<MovieBox*> tracks;
    for (MovieBox& top : file)
        if (top.type == "moov")
            for (MovieBox& child : top.children)
                if (child.type == "trak")
                    tracks.push_back(&child);
    return tracks;
}

// The box at the path below `from` ("mdia/minf/stbl/stsz"); null when there
// is none.
inline MovieBox* FindMovieBox(MovieBox& from, const std::string& path)
{
    const std::size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (MovieBox& child : from.children)
        if (child.type == first)
            return slash == std::string::npos ? &child : FindMovieBox(child, path.substr(slash + 1));
    return nullptr;
}

// The handler of a track: "vide", "soun", ...
inline std::string TrackHandler(MovieBox& track)
{
    const MovieBox* handler = FindMovieBox(track, "mdia/hdlr");
    return handler != nullptr && handler->payload.size() >= 12 ? handler->payload.substr(8, 4)
                                                               : std::string();
}

// The first track with this handler; throws when there is none.
inline MovieBox& MovieTrack(std::vector<MovieBox>& file, const std::string& handler)
{
    for (MovieBox* track : MovieTracks(file))
        if (TrackHandler(*track) == handler)
            return *track;
    throw std::runtime_error("no " + handler + " track");
}

// The sample table of a track, whose boxes a test replaces.
inline MovieBox& SampleTable(MovieBox& track)
{
    MovieBox* table = FindMovieBox(track, "mdia/minf/stbl");
    if (table == nullptr)
        throw std::runtime_error("a track without a sample table");
    return *table;
}

// Sets (or adds) the table's box of this type to the contents given; an
// empty content removes it.
inline void SetTableBox(MovieBox& table, const std::string& type, const std::string& payload)
{
    for (auto it = table.children.begin(); it != table.children.end(); ++it)
        if (it->type == type) {
            if (payload.empty())
                table.children.erase(it);
            else
                it->payload = payload;
            return;
        }
    if (!payload.empty())
        table.children.push_back({type, payload, {}, false});
}

// Makes a track's tables claim `frames` samples of one byte each, all in
// its first chunk, a tick apart, every one a key frame: tables that agree
// with each other and that nothing but the file's size contradicts.
inline void ClaimFrames(MovieBox& track, std::uint32_t frames)
{
    MovieBox& table = SampleTable(track);
    // Where the first chunk was (a fragmented file's header has none).
    const MovieBox* chunks = FindMovieBox(table, "stco");
    const std::string firstOffset =
        chunks != nullptr && chunks->payload.size() >= 12 ? chunks->payload.substr(8, 4) : Be32(0);
    SetTableBox(table, "stts", Be32(0) + Be32(1) + Be32(frames) + Be32(1));
    SetTableBox(table, "stsz", Be32(0) + Be32(1) + Be32(frames));
    SetTableBox(table, "stsc", Be32(0) + Be32(1) + Be32(1) + Be32(frames) + Be32(1));
    SetTableBox(table, "stco", Be32(0) + Be32(1) + firstOffset);
    SetTableBox(table, "ctts", "");
    SetTableBox(table, "stss", "");
    // Its edit would cut the frames that lie beyond it.
    for (auto it = track.children.begin(); it != track.children.end(); ++it)
        if (it->type == "edts") {
            track.children.erase(it);
            break;
        }
}

} // namespace qvvtest
