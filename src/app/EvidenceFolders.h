#pragma once

#include <QStringList>

// The folders that hold evidence in this run: the open package and the
// folder of the recording being played (which may lie outside any package).
// No output of the program (report files, saved or printed snapshots) may go
// into them. UI thread only.
QStringList EvidenceFolders();

// A seam for tests: folders counted as evidence besides the run's own
// (none by default).
void SetEvidenceFoldersForTest(const QStringList& arrFolders);
