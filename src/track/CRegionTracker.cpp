/*
 * Follows a box through a run of frames by pairing the frame source with one CContentTracker.
 * Follow reads the starting picture, scales the recording box down to that picture and clips it.
 * It then steps one frame at a time toward nTo, turning each found box back into recording pixels
 * grown by the margin. It ends early at a stop request, at a frame that cannot be decoded, or at
 * the first frame where the tracker loses the content.
 */
#include "track/CRegionTracker.h"

#include "track/CContentTracker.h"
#include "track/CTrackPictures.h"
#include "track/TrackBoxes.h"

CRegionTracker::CRegionTracker(CTrackPictures& pictures, double fMargin)
    : m_pictures(pictures), m_fMargin(fMargin)
{
}

CRegionTracker::Outcome CRegionTracker::Follow(int nFrom, const RedactionBox& box, int nTo,
                                               const std::atomic<bool>& stop,
                                               const std::function<void(int)>& progress)
{
    Outcome outcome;
    // With nFrom 10 and nTo 7 the step is -1 and the frames followed are 9, 8 and 7; the loop's
    // end test against nTo + nStep includes nTo.
    const int nStep = nTo >= nFrom ? 1 : -1;
    const cv::Mat& first = m_pictures.Picture(nFrom);
    if (first.empty()) {
        outcome.strError = m_pictures.Error();
        return outcome;
    }
    const double fScale = m_pictures.Scale();
    const cv::Rect2d start = ReducedBox(box, fScale) & cv::Rect2d(0, 0, first.cols, first.rows);
    // Frame nFrom is decoded before this test, so equal ends still report a decode error;
    // otherwise they give no keys.
    if (nFrom == nTo)
        return outcome;
    // A clipped box under two pixels wide or high counts as lost on the first frame to be
    // followed.
    if (start.width < 2 || start.height < 2) {
        outcome.nLostAt = nFrom + nStep;
        return outcome;
    }
    CContentTracker tracker(first, start);
    for (int nFrame = nFrom + nStep; nFrame != nTo + nStep; nFrame += nStep) {
        if (stop) {
            outcome.bStopped = true;
            return outcome;
        }
        const cv::Mat& picture = m_pictures.Picture(nFrame);
        if (picture.empty()) {
            outcome.strError = m_pictures.Error();
            return outcome;
        }
        cv::Rect2d found;
        if (!tracker.Update(picture, found)) {
            outcome.nLostAt = nFrame;
            return outcome;
        }
        RedactionKey key;
        key.nFrame = nFrame;
        key.source = KeySource::tracked;
        key.box = GrownBox(RecordingBox(found, fScale), m_fMargin, m_pictures.Width(), m_pictures.Height());
        outcome.arrKeys.push_back(key);
        if (progress)
            progress(nFrame);
    }
    return outcome;
}
