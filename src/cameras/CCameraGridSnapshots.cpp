/*
 * Builds snapshot requests for the camera grid: a still of the focused camera through its tile, or
 * one PNG of every tile with captions, each described by source files, frame and clock time for
 * the Snapshots page. Names join each tile's file name with any shift held in the conductor's
 * clock, and clock text comes from each camera's stated start. The same index picks a tile, its
 * camera entry and its clock entry, so the three lists must stay in one order.
 */
#include "cameras/CCameraGridSnapshots.h"

#include "cameras/CCameraGridTexts.h"
#include "cameras/CCameraTile.h"
#include "common/CameraGridShape.h"
#include "library/CCameraConductor.h"
#include "picture/CPictureView.h"
#include "picture/CSnapshotKeep.h"
#include "snapshots/SnapshotFolder.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace {

// Height of the line under each camera's part of a grid snapshot.
constexpr int kSnapshotCaption = 28;

} // namespace

QString CCameraGridSnapshots::SourceName(std::size_t nCamera) const
{
    // Only the file name is kept; an offset of 3 adds " (camera shifted +3 frames)", and -2 adds "
    // (camera shifted -2 frames)" since a negative number carries its own sign.
    QString strName = QFileInfo(QString::fromStdString(m_arrTiles[nCamera]->Path())).fileName();
    const int nOffset = m_conductor.Clock().At(nCamera).nOffsetFrames;
    if (nOffset != 0)
        strName += QStringLiteral(" (camera shifted %1%2 frames)").arg(nOffset > 0 ? "+" : "").arg(nOffset);
    return strName;
}

QString CCameraGridSnapshots::ClockText(std::size_t nCamera, std::int64_t nMediaMs) const
{
    // The camera's own clock, as its files state it; a shift the reviewer
    // gave it is recorded beside it, not folded in.
    const CGridCamera& camera = m_arrCameras[nCamera];
    const QString strSource =
        camera.strClockSource.isEmpty() ? QStringLiteral("not known") : camera.strClockSource;
    if (!camera.nStartMs)
        return QStringLiteral("no clock time (%1)").arg(strSource);
    // The camera's start plus the media time, e.g. a start of 1,000,000 ms and 1,500 ms of media
    // give the clock text for 1,001,500 ms.
    return QStringLiteral("%1 (%2)").arg(CCameraGridTexts::ClockTimeText(*camera.nStartMs + nMediaMs),
                                         strSource);
}

CSnapshotRequest CCameraGridSnapshots::Focused(QWidget* pAsker) const
{
    // Relies on the conductor's focused index lying within the tiles.
    const auto nCamera = static_cast<std::size_t>(m_conductor.Focused());
    CCameraTile& tile = *m_arrTiles[nCamera];
    // Prefers the time of the exact frame the tile shows, then the shared time mapped onto this
    // camera, then the tile's engine time.
    const std::int64_t nMedia = tile.FrameMediaMs().value_or(
        m_conductor.Clock().MediaTimeAt(nCamera, m_conductor.SharedTime()).value_or(tile.EngineTime()));
    CSnapshotRequest request;
    request.strPath = NextSnapshotFilePath();
    request.strSourcePath = QString::fromStdString(tile.Path());
    request.strSourceName = SourceName(nCamera);
    // The media time within the file the picture comes from.
    request.nMediaTime = nMedia - tile.FileStartMs();
    request.bFrameNoted = true;
    const CFrameIndex* pIndex = tile.FrameIndex();
    const int nFrame = tile.FrameShown();
    // Frames are reported from 1, so shown frame 0 becomes 1; -1 marks no frame, and the count is
    // given only with a frame.
    request.nFrame = pIndex != nullptr && nFrame >= 0 ? nFrame + 1 : -1;
    request.nFrameCount = request.nFrame > 0 ? pIndex->Count() : 0;
    request.strClockTime = ClockText(nCamera, nMedia);
    request.strCamera = m_arrCameras[nCamera].strName;
    request.nOffsetFrames = m_conductor.Clock().At(nCamera).nOffsetFrames;
    // A camera's zoomed or adjusted view is named on its still.
    const bool bAsShown =
        tile.View().IsChanged() && CSnapshotKeep::Choice(pAsker) == CSnapshotKeep::Keep::AsShown;
    // The same choice goes to the record and to SnapshotTo, so the description matches the picture
    // written.
    request.strView = tile.View().SnapshotRecord(bAsShown);
    // An empty path means no snapshot file could be named; nothing is written and bWritten stays
    // false.
    request.bWritten = !request.strPath.isEmpty() && tile.SnapshotTo(request.strPath.toStdString(), bAsShown);
    return request;
}

CSnapshotRequest CCameraGridSnapshots::Grid(const QString& strEvent) const
{
    const QString strPath = NextSnapshotFilePath();
    const std::int64_t nShared = m_conductor.SharedTime();
    // Each part is as large as the largest camera picture (up to full HD),
    // or 640 x 360 when no camera has one.
    std::vector<QImage> arrPictures;
    QSize cell;
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        // Each tile gets a path beside the snapshot, numbered by camera, for its Picture call.
        const std::string strScratch = (strPath + QStringLiteral(".camera%1.png").arg(i)).toStdString();
        // With no snapshot path no pictures are taken, and every cell shows its tile's idle text.
        arrPictures.push_back(strPath.isEmpty() ? QImage() : m_arrTiles[i]->Picture(strScratch));
        cell = cell.expandedTo(arrPictures.back().size());
    }
    // The cell takes the largest width and the largest height separately: 1280x720 and 720x1280
    // give 1280x1280, which the bound cuts to 1280x1080.
    cell = cell.isEmpty() ? QSize(640, 360) : cell.boundedTo(QSize(1920, 1080));
    const CameraGridShape shape = CameraGridShape::For(static_cast<int>(m_arrTiles.size()));
    // Each row adds a caption strip below its cells; 3 columns by 2 rows of 640x360 give a
    // 1920x776 image.
    QImage grid(cell.width() * shape.nColumns, (cell.height() + kSnapshotCaption) * shape.nRows,
                QImage::Format_RGB32);
    grid.fill(Qt::black);
    QStringList arrNames;
    {
        QPainter painter(&grid);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont font = painter.font();
        // Caption text is three fifths of the strip, 16 pixels for 28.
        font.setPixelSize(kSnapshotCaption * 3 / 5);
        painter.setFont(font);
        for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
            // Cameras fill rows left to right; with 3 columns, camera 4 lands in row 1, column 1.
            const int nColumn = static_cast<int>(i) % shape.nColumns;
            const int nRow = static_cast<int>(i) / shape.nColumns;
            const QRect rcCell(nColumn * cell.width(), nRow * (cell.height() + kSnapshotCaption),
                               cell.width(), cell.height());
            painter.setPen(Qt::white);
            if (!arrPictures[i].isNull()) {
                // Scaled to fit the cell with its aspect kept and centred, so pictures of another
                // shape leave black bars.
                QSize size = arrPictures[i].size().scaled(cell, Qt::KeepAspectRatio);
                painter.drawImage(QRect(rcCell.center() - QPoint(size.width() / 2, size.height() / 2), size),
                                  arrPictures[i]);
            } else {
                // Why there is no picture, as the camera's area says it.
                painter.drawText(rcCell.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                                 m_arrTiles[i]->IdleText());
            }
            painter.setPen(Qt::white);
            // The caption sits in the strip just below the cell's bottom edge.
            painter.drawText(
                QRect(rcCell.left() + 6, rcCell.bottom() + 1, rcCell.width() - 12, kSnapshotCaption),
                Qt::AlignLeft | Qt::AlignVCenter, m_texts.CaptionOf(i, nShared));
            arrNames << QStringLiteral("%1: %2").arg(m_arrCameras[i].strName, SourceName(i));
        }
    }
    // The description names it as the grid it is, with every camera's file;
    // each camera's own frame is in its caption on the picture.
    CSnapshotRequest request;
    request.strPath = strPath;
    // The grid is saved only when a path was named; bWritten tells whether the PNG save succeeded.
    request.bWritten = !strPath.isEmpty() && grid.save(strPath, "PNG");
    request.strSourceName =
        QStringLiteral("All cameras of %1 (%2)").arg(strEvent, arrNames.join(QStringLiteral("; ")));
    const CCameraClock& clock = m_conductor.Clock();
    // Measured from the clock's begin rather than from any one file, since the grid spans every
    // camera.
    request.nMediaTime = nShared - clock.Begin();
    request.bAllCameras = true;
    // Without a known clock the request says so instead of giving a time.
    request.strClockTime =
        clock.IsClockKnown() ? CCameraGridTexts::ClockTimeText(nShared) + QStringLiteral(" (cameras' clocks)")
                             : QStringLiteral("no clock time (a camera's start is not known)");
    return request;
}
