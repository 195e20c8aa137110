#pragma once

#include "library/UnlistedFiles.h"

#include <string>
#include <vector>

class ParentFolder;

// The files of one recording event that are evidence: its videos in the
// order the tree lists them, its audit log, and the metadata files its
// videos take their microphone names from.
enum class EventFileKind { video, auditLog, metadata };

struct EventFile {
    std::string path;
    EventFileKind kind = EventFileKind::video;
};

// What the library knows of an event's files: a copy, to be used away from
// the library (on another thread, say).
struct EventPaths {
    std::vector<std::string> videos;
    std::string auditLog; // empty when the event has none
    // The files of the event's folders that the list does not show.
    UnlistedFiles unlisted;
};

EventPaths PathsOf(const ParentFolder& event);

// The event's files; the metadata files are looked up in the videos' folders.
std::vector<EventFile> ListEventFiles(const EventPaths& event);
std::vector<EventFile> ListEventFiles(const ParentFolder& event);
