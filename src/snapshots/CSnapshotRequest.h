#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// Everything a snapshot says about where it came from, gathered when its key
// is pressed and handed with it from the view (or a camera) to the Snapshots
// page, which makes the record from it: the record is complete when made.
//
// A plain value: copied into a queued call and into the record.
struct CSnapshotRequest {
    // The temporary PNG the picture was written to (empty: no private folder
    // could be made), and whether the write succeeded.
    QString strPath;
    bool bWritten = false;

    // The recording: its file name as shown (a camera's may say it is
    // shifted), its full path (empty for a picture of all cameras) and its
    // SHA-256 (empty when not known yet when the key was pressed).
    QString strSourceName;
    QString strSourcePath;
    QString strSourceSha256;
    // The package the recording belongs to (its folder's name); empty when
    // it lies outside the open package.
    QString strPackage;

    // The frame: whether one was noted at all (a picture of all cameras has
    // none of its own), its number from 1 (-1: not known) of nFrameCount (0:
    // not known), and its media time in the file in ms (-1: not known).
    bool bFrameNoted = false;
    int nFrame = -1;
    int nFrameCount = 0;
    std::int64_t nMediaTime = -1;

    // Its clock time with the clock's source ("2015-06-11 15:45:02.484
    // (camera clock, from the file name)"), or "no clock time (REASON)";
    // empty when not noted.
    QString strClockTime;

    // The camera's name (its folder's, for one video), and, of the cameras
    // side by side, its offset against the event's clock in frames (0: none).
    QString strCamera;
    int nOffsetFrames = 0;
    // A picture of all the cameras as one.
    bool bAllCameras = false;

    // How the picture was viewed when it was taken, one "Name: value" per
    // line (what it keeps, the zoom rectangle in source pixels, the scaling,
    // each level); empty when it was the recorded picture as it is.
    QString strView;

    // What the state pane says of it, the snapshot numbered nNumber in the
    // run: "Snapshot 3: frame 13 of 24, 2015-06-11 15:45:03.040" (the clock
    // time left out when there is none; "all cameras" for a picture of them).
    QString StateText(int nNumber) const;

    // The thumbnail's one line: "front  frame 13 of 24  15:45:03.040" (the
    // camera when there is one, the clock's time of day when there is one).
    QString CaptionText() const;
    // The clock time without its source, or empty when there is none.
    QString ClockTimeOnly() const;

    // "13 of 24", "13" (count not known) or "not available".
    QString FrameText() const { return FrameText(nFrame, nFrameCount); }
    static QString FrameText(int nFrame, int nFrameCount);
};
Q_DECLARE_METATYPE(CSnapshotRequest)
