#pragma once

#include <QStringList>

#include <functional>

// The folders that hold evidence in this run: the open package and the
// folder of the recording being played (which may lie outside any package).
// No output of the program (report files, saved or printed snapshots) may go
// into them. UI thread only.
QStringList EvidenceFolders();

// Where the run's folders come from: set once by the application that knows
// its package and its document (none before, so only the test folders count).
void SetEvidenceFoldersSource(std::function<QStringList()> source);

// A seam for tests: folders counted as evidence besides the run's own
// (none by default).
void SetEvidenceFoldersForTest(const QStringList& arrFolders);
