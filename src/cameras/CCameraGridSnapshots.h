#pragma once

#include "cameras/CGridCamera.h"
#include "snapshots/CSnapshotRequest.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class CCameraConductor;
class CCameraGridTexts;
class CCameraTile;
class QWidget;

// The snapshots of the cameras side by side, made as the single view's are:
// a picture written to the run's next snapshot file and a CSnapshotRequest
// saying what the grid knows of it, for the Snapshots page. It reads the
// conductor, the tiles and their cameras it is given, which outlive it.
class CCameraGridSnapshots {
  public:
    CCameraGridSnapshots(const CCameraConductor& conductor, const std::vector<CCameraTile*>& arrTiles,
                         const std::vector<CGridCamera>& arrCameras, const CCameraGridTexts& texts)
        : m_conductor(conductor), m_arrTiles(arrTiles), m_arrCameras(arrCameras), m_texts(texts)
    {
    }

    // The focused camera's picture; pAsker: the window over which the
    // question of what to keep of a changed view is asked.
    CSnapshotRequest Focused(QWidget* pAsker) const;
    // One picture of every camera shown, each with its label, for the event.
    CSnapshotRequest Grid(const QString& strEvent) const;

  private:
    QString SourceName(std::size_t nCamera) const;
    QString ClockText(std::size_t nCamera, std::int64_t nMediaMs) const;

    const CCameraConductor& m_conductor;
    const std::vector<CCameraTile*>& m_arrTiles;
    const std::vector<CGridCamera>& m_arrCameras;
    const CCameraGridTexts& m_texts;
};
