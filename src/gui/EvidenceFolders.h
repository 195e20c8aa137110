#pragma once

#include "library/CPackage.h"

#include <QStringList>

// The folders that hold evidence as the package says now (null: none): first
// the open package's (empty when none is open), then the folder of the
// recording on screen (which may lie outside any package). No output of the
// program (report files, saved or printed snapshots, clips) may go into
// them. Asked on the UI thread, when a file is about to be chosen.
inline QStringList EvidenceFoldersOf(const CPackage* pPackage)
{
    QStringList arrFolders;
    if (pPackage != nullptr)
        for (const std::string& strFolder : pPackage->EvidenceFolders())
            arrFolders << QString::fromStdString(strFolder);
    return arrFolders;
}
