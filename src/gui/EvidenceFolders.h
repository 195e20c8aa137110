#pragma once

#include <QStringList>

#include <functional>

// The folders that hold evidence at the moment it is called: first the open
// package's (empty when none is open), then the folder of the recording
// being played (which may lie outside any package). No output of the program (report files, saved or
// printed snapshots) may go into them. The application that knows its
// package and its document makes it and hands it to the windows that write
// files; it is called on the UI thread only, when a file is about to be chosen.
using EvidenceFoldersSource = std::function<QStringList()>;
