/*
 * Answers, for the grid of cameras seen as one transport, what is on screen and where to go.
 * GridShownFrame fills a CShownFrame from the focused tile and the grid's shared clock.
 * GridCopyText joins the grid's copy lines. The two Go To functions pause the grid and seek it.
 * GridGoToFrame turns a frame of the focused camera into a shared-clock moment and leaves the seek
 * to GridGoToTime. With no tile focused, the shown frame keeps only the grid-wide facts and
 * GridGoToFrame returns false.
 */
#include "cameras/CameraGridAnswer.h"

#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "frames/CFrameIndex.h"
#include "library/CClockTime.h"
#include "library/CRecordingClock.h"

#include <QStringList>

namespace {

// Null when the focused index is negative or at or past CameraCount, so no caller indexes a tile
// that is not there.
const CCameraTile* FocusedTile(const CCameraGridView& grid)
{
    const int nFocused = grid.FocusedCamera();
    return nFocused >= 0 && nFocused < grid.CameraCount() ? grid.Tile(nFocused) : nullptr;
}

} // namespace

CShownFrame GridShownFrame(const CCameraGridView& grid)
{
    CShownFrame shown;
    const CCameraClock& clock = grid.Clock();
    // These three hold for the grid as a whole, so they are set before the focus check and reach
    // the caller even on the early return with no tile.
    shown.bShared = true;
    shown.bTimeOfDay = clock.IsClockKnown();
    shown.bPlaying = grid.IsPlaying();
    const CCameraTile* pTile = FocusedTile(grid);
    if (pTile == nullptr)
        return shown;
    const CCameraTile& tile = *pTile;
    // FocusedTile returned a tile, so the focused index is known to be non-negative here and the
    // cast keeps its value.
    const auto nFocused = static_cast<std::size_t>(grid.FocusedCamera());
    // ShownCameras maps the grid position to an index into PresentCameras; at() throws if either
    // list is shorter than the index it is given.
    const CCameraGridView::Camera& camera =
        grid.PresentCameras().at(static_cast<std::size_t>(grid.ShownCameras().at(nFocused)));
    shown.strPath = tile.Path();
    shown.strCamera = camera.strName.toStdString();
    // The clock may hold fewer entries than there are tiles; a focused camera without an entry
    // gets a shift of 0.
    shown.nShiftFrames = nFocused < clock.Count() ? clock.At(nFocused).nOffsetFrames : 0;
    shown.bPictureShown = tile.HasShownMedia();
    shown.bLoaded = shown.bPictureShown && tile.IsRecording();
    shown.nBeginMs = clock.Begin();
    shown.nEndMs = clock.End();
    shown.nPositionMs = grid.SharedTime();
    shown.nMomentMs = shown.nPositionMs;
    // Standing on an exact frame, the moment is the focused camera's frame's
    // (as its label gives it); playing, the clock's.
    const std::optional<std::int64_t> nChainMs = tile.FrameMediaMs();
    // Only when paused and the tile knows its frame's media time; otherwise the moment stays the
    // shared position.
    if (!shown.bPlaying && nChainMs)
        shown.nMomentMs = clock.SharedTimeOf(nFocused, *nChainMs);
    // The default answer; each later return either keeps it or overrides it before returning.
    shown.noFrame = CShownFrame::NoFrame::NotNumbered;
    // Playing, the cameras are still to come to a stand on their frames.
    if (shown.bPlaying) {
        shown.bReading = true;
        return shown;
    }
    if (!tile.IsRecording()) {
        shown.noFrame = CShownFrame::NoFrame::NotRecording;
        return shown;
    }
    const CFrameIndex* pIndex = tile.FrameIndex();
    const int nFrame = tile.FrameShown();
    // Still reading while the index is being built, or when there is an index but no frame shown
    // yet, or the tile wants a frame other than the one it shows.
    if (tile.FrameIndexState() == CFrameReview::IndexState::Building ||
        (pIndex != nullptr && (nFrame < 0 || (tile.FrameWanted() >= 0 && tile.FrameWanted() != nFrame)))) {
        shown.bReading = true;
        return shown;
    }
    // Past this point the frame lies inside the index and its media time is known; any other case
    // returns NotNumbered.
    if (pIndex == nullptr || nFrame < 0 || nFrame >= pIndex->Count() || !nChainMs)
        return shown;
    shown.noFrame = CShownFrame::NoFrame::None;
    shown.nFrame = nFrame;
    shown.nFrameCount = pIndex->Count();
    shown.nMediaMs = pIndex->MediaMs(nFrame);
    shown.bExact = true;
    // The camera's own clock at its frame: the moment every camera shows.
    const long long nClockUs = camera.nStartMs ? (*camera.nStartMs + *nChainMs) * 1000 : 0;
    if (camera.nStartMs && CClockTime::IsInRange(nClockUs)) {
        shown.nClockUs = nClockUs;
        shown.strClockSource = camera.strClockSource.toStdString();
    } else {
        shown.strClockSource =
            camera.nStartMs ? std::string(RecordingStart::kOutOfRange) : camera.strClockSource.toStdString();
    }
    return shown;
}

std::string GridCopyText(const CCameraGridView& grid)
{
    const QStringList arrLines = grid.CopyLines();
    // Each line ends in a newline, the last included; no lines give an empty string.
    return arrLines.isEmpty() ? std::string()
                              : (arrLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString();
}

bool GridGoToTime(CCameraGridView& grid, std::int64_t nShared)
{
    if (grid.CameraCount() == 0)
        return false;
    // Pausing first leaves the grid standing at the moment it seeks to.
    if (grid.IsPlaying())
        grid.Pause();
    grid.SeekTo(nShared);
    return true;
}

bool GridGoToFrame(CCameraGridView& grid, int nFrame)
{
    const CCameraTile* pTile = FocusedTile(grid);
    const CFrameIndex* pIndex = pTile != nullptr ? pTile->FrameIndex() : nullptr;
    if (pIndex == nullptr || nFrame < 0 || nFrame >= pIndex->Count())
        return false;
    // The frame's time on the recording (its file's start on it), and the
    // moment the focused camera shows it.
    const std::int64_t nChainMs = pTile->FileStartMs() + pIndex->MediaMs(nFrame);
    return GridGoToTime(grid,
                        grid.Clock().SharedTimeOf(static_cast<std::size_t>(grid.FocusedCamera()), nChainMs));
}
