#pragma once

#include "library/CEventCameras.h"
#include "library/CRecordingChain.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One camera of an event as the grid shows it: the library's camera with
// its texts as the window shows them.
struct CGridCamera {
    CGridCamera(QString strNameIn, std::string strPathIn,
                std::optional<std::int64_t> nStartMsIn = std::nullopt,
                std::vector<CRecordingChain::File> arrFilesIn = {})
        : strName(std::move(strNameIn)), strPath(std::move(strPathIn)), nStartMs(nStartMsIn),
          arrFiles(std::move(arrFilesIn))
    {
    }
    explicit CGridCamera(const CEventCameras::Camera& camera)
        : CGridCamera(QString::fromStdString(camera.strName), camera.strPath, camera.nStartMs,
                      camera.arrFiles)
    {
        strClockSource = QString::fromStdString(camera.strClockSource);
    }
    // The library's cameras of an event, as the grid shows them.
    static std::vector<CGridCamera> Of(const std::vector<CEventCameras::Camera>& arrCameras)
    {
        return std::vector<CGridCamera>(arrCameras.begin(), arrCameras.end());
    }

    QString strName;
    std::string strPath;
    // The clock time of the first frame, when known.
    std::optional<std::int64_t> nStartMs;
    // The files of the recording from strPath on, played as one; empty:
    // strPath alone.
    std::vector<CRecordingChain::File> arrFiles;
    // Where the clock time of the first frame came from, or why there is
    // none ("camera clock, from the file name"); empty: not said.
    QString strClockSource;
};
