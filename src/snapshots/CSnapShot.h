#pragma once

#include "snapshots/CImageEx.h"
#include "snapshots/CSnapshotRequest.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CPackage;
class QPainter;
class QPrinter;
class QWidget;

// One snapshot of the run: its temporary PNG file, the user's notes, when it
// was taken and from which recording.
//
// The picture is decoded when first needed; the record then keeps only its
// size and a reduced copy for the viewer (at most 180 x 85). Whenever it is
// shown larger, saved or printed the file is decoded again, so a long run of
// snapshots costs the reduced copies and not one full picture each.
//
// Made on the UI thread, read (its path) by the snapshot worker until the
// worker posts it, used on the UI thread afterwards.
class CSnapShot {
  public:
    // The record of what a snapshot's key gathered.
    explicit CSnapShot(CSnapshotRequest request);
    // strSourceName: the recording's file name; nMediaTime: the frame's media
    // time in milliseconds (< 0 when unknown); nothing else known.
    explicit CSnapShot(const QString& strPath, const QString& strSourceName = {},
                       std::int64_t nMediaTime = -1);
    // Deletes the temporary file; a failure is ignored.
    ~CSnapShot();
    CSnapShot(const CSnapShot&) = delete;
    CSnapShot& operator=(const CSnapShot&) = delete;

    QString GetPath() const { return m_request.strPath; }
    // What was gathered when its key was pressed.
    const CSnapshotRequest& Request() const { return m_request; }

    // Whether the picture is available, decoding the file on the first call
    // that succeeds. Only ".png" files (any letter case) are decoded.
    bool LoadPicture();
    // The picture's pixel size (empty until loaded).
    QSize PictureSize() const { return m_sizePicture; }
    // The whole picture decoded from the file (null if it cannot be).
    QImage FullPicture() const;

    // Draws the whole picture stretched into rcDest, without smoothing, and
    // remembers the rectangle. Draws nothing when the picture is unavailable.
    void DrawPicture(QPainter& painter, const QRect& rcDest);
    QRect LastDrawn() const { return m_rcLastDrawn; }

    // The largest rectangle at the origin with the picture's aspect ratio
    // that fits into rcAvailable's size.
    QRect FitRect(const QRect& rcAvailable) const;
    static QSize FitSize(int nWidth, int nHeight, int nPictureWidth, int nPictureHeight);

    // Asks for a file and writes the picture as JPEG, PNG or TIFF; a file
    // inside one of arrEvidenceFolders is refused. The name proposed is the
    // recording's and the frame's, of the type last saved as. Returns the
    // file written, or empty when none was.
    QString SaveAs(QWidget* pParent, const QStringList& arrEvidenceFolders);
    // "NAME_f17.TYPE": the recording's name without its type and the frame
    // from 1 ("snapshot" without a recording; no frame part without one).
    QString ProposedName(const QString& strType) const;
    // The format and the final path for a name the user chose: "png" gives
    // PNG, "tiff" TIFF, "jpg" JPEG, exactly and case-sensitively; any other
    // extension (or none) gives JPEG under the name with ".jpg" instead.
    static CImageEx::Format SaveTarget(QString& strPath);
    // Writes the picture to strPath in the format; false with a reason when
    // it cannot (nothing is left behind then).
    bool WritePicture(const QString& strPath, CImageEx::Format format, QString& strError) const;
    // What saved files say about this snapshot. A source hash not known when
    // the key was pressed is looked up now, as it is known at this moment.
    CImageDescription Description() const;
    // The open package (it outlives the snapshot), whose checksum state
    // gives a recording's hash at the moment of output: empty when not
    // known (yet).
    void SetPackage(const CPackage* pPackage) { m_pPackage = pPackage; }
    // The recording's SHA-256: the one noted at the key, else the one known
    // now; empty when neither.
    QString SourceSha256() const;
    // Where it came from, one fact a line ("Source Video: NAME", "Source
    // Video SHA-256: ...", "Frame: 13 of 24", ...); empty without a source.
    QString ProvenanceText() const;

    // Asks for a printer and prints the one page; a PDF file inside one of
    // arrEvidenceFolders is refused.
    void PrintSnapshot(QWidget* pParent, const QStringList& arrEvidenceFolders);
    // Prints the page on a printer already chosen and, once it is printed,
    // enters it in the open package's disclosure record (the first of
    // arrEvidenceFolders): the PDF file, or the printer's name and the page.
    bool PrintAndRecord(QPrinter& printer, const QStringList& arrEvidenceFolders) const;
    // Prints the page on a printer already chosen, inside its printable area
    // (at least 10 mm from the edges of a PDF page); false when it could not.
    bool PrintTo(QPrinter& printer) const;
    // The printed page within the printer's printable area: the heading,
    // then the page below it.
    void DrawPrintedPage(QPainter& painter, const QRect& printable) const;
    // The heading: "Package: P   Camera: C   File: F   Frame: 13 of 24", each
    // part that is known.
    QString HeadingText() const;
    // Draws the printed page into pageRect (device units of the painter's
    // device, origin at the page's top-left corner).
    void DrawPage(QPainter& painter, const QRect& pageRect) const;
    // The creation time in local time, ISO 8601 with its offset.
    QString CreatedText() const;
    // The printed page's line about the frame: "Frame: 13 of 24   Clock
    // Time: ..."; empty when neither was noted.
    QString FrameLineText() const;

    // Opens the picture full size in a frameless topmost window at the
    // screen's top-left corner, closed by a click. Returns the window, or
    // nullptr when the picture is unavailable.
    QWidget* ShowPreview();

    // The user's notes: a summary line and the details.
    const QString& Summary() const { return m_strSummary; }
    const QString& Details() const { return m_strDetails; }
    void SetNotes(const QString& strSummary, const QString& strDetails);
    // When it was taken, in seconds since 1970-01-01 UTC.
    std::int64_t Created() const { return m_tCreated; }
    void SetCreated(std::int64_t tCreated) { m_tCreated = tCreated; }
    // The recording it shows: its file name, the frame's media time in ms
    // (< 0 when unknown) and its full path.
    const QString& SourceName() const { return m_request.strSourceName; }
    std::int64_t MediaTime() const { return m_request.nMediaTime; }
    const QString& SourcePath() const { return m_request.strSourcePath; }
    // The frame shown ("13 of 24", "not available"; empty when the key
    // noted no frame) and its clock time with the source, or "no clock time
    // (REASON)".
    QString Frame() const;
    const QString& ClockTime() const { return m_request.strClockTime; }

  private:
    bool m_bImageLoaded = false;
    CSnapshotRequest m_request;
    const CPackage* m_pPackage = nullptr;
    QString m_strSummary;
    QString m_strDetails;
    std::int64_t m_tCreated = 0;
    QSize m_sizePicture;
    QImage m_imgReduced;
    QRect m_rcLastDrawn;
};
