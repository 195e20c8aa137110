#pragma once

#include "common/CSortedArray.h"
#include "library/CJFile.h"
#include "library/ParentFolder.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The recording library: the events of one package, owning everything below
// them, in the order their folders are listed.
using VideoLibrary = CSortedArray<std::unique_ptr<ParentFolder>>;

// Videos are recognised by name only; a folder's videos are listed pattern
// by pattern, so all .ts come before all .mp4, and so on.
inline constexpr std::array<const char*, 6> kVideoPatterns = {"*.ts",  "*.mp4", "*.avi",
                                                              "*.mpg", "*.asx", "*.wmv"};

// Replaces the content of `arrFolders` with the events found below
// `baseFolder`: every folder directly inside it that holds videos, either
// directly (a flat event) or in camera folders at any depth. Each video gets
// its audio labels from the metadata file next to it; each event gets the
// first audit log (".qvva") found in its folder tree. A base folder that is
// missing or unreadable gives an empty library. Nothing is written anywhere.
//
// The scan stays inside the base folder: a symbolic link to a folder is
// followed only when its target lies inside it. Folders it cannot read (no
// permission, a path longer than the system accepts) are left out of the
// library and, when `pUnreadable` is given, listed there in the order met.
//
// Every other file of the package that the library does not list (a video
// of another type, a video in a sub-folder of a flat event, a video outside
// any event folder, a file no player reads) goes, when `pUnlisted` is given,
// into that list with its reason, in listing order: the package folder's own
// files first, then each event folder's. The files a package is expected to
// hold beside its videos (metadata, audit logs, checksum lists, the marker)
// are not in it. Each event also keeps its own in m_unlisted.
void LoadVideoLibrary(const std::string& baseFolder, VideoLibrary& arrFolders,
                      std::vector<UnreadableFolder>* pUnreadable = nullptr,
                      UnlistedFiles* pUnlisted = nullptr);

// Deletes every event (and everything below it) and empties the library.
void ClearVideoLibrary(VideoLibrary& arrFolders);
