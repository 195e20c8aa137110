#pragma once

#include <QString>

// The run's private folder for the engine's snapshot files.
//
// The engine writes each snapshot to a name the program chooses ("qvvs%d.png").
// Such predictable names directly in the shared temporary folder would let
// another local user plant a link there that the engine then writes through;
// so the files go into a folder of this run, mode 0700, made once inside the
// system's temporary folder and named "qvv-snapshots-<process id>-XXXXXX".
// It is removed when the program ends (RemoveSnapshotFolder, which also runs
// by itself when the QApplication is destroyed), and folders of runs that
// crashed are removed at the next start (RemoveStaleSnapshotFolders).

// The folder, made on first use; empty when it cannot be made.
QString SnapshotFolderPath();

// "qvvs<nCount>.png" in the run's folder; empty when there is no folder.
QString SnapshotFilePath(int nCount);
// The path of the next snapshot of this run: SnapshotFilePath of a number
// no earlier call gave, counted from 0. Called on the UI thread.
QString NextSnapshotFilePath();

// Removes the run's folder with everything in it (links inside are removed,
// never followed). Safe to call more than once; a later SnapshotFolderPath
// makes a new one.
void RemoveSnapshotFolder();

// Removes the snapshot folders in the temporary folder that belong to this
// user and whose process is gone. Returns how many were removed.
int RemoveStaleSnapshotFolders();

// Tests only: the folder the snapshot folders are made in (default: the
// system's temporary folder). Any folder made before is forgotten, not removed.
void SetSnapshotFolderParentForTest(const QString& strParent);
