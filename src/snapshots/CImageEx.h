#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>

// What a saved snapshot says about itself: where it comes from, when, the
// user's summary and the program that wrote it. Written into every saved file
// (PNG text chunks, a JPEG comment, TIFF description, date and software tags).
struct CImageDescription {
    QString strSourceName;        // file name of the recording the frame belongs to
    QString strCamera;            // the camera; empty when not known
    QString strSourceSha256;      // that recording's SHA-256, when known
    std::int64_t nMediaTime = -1; // media time of the frame in milliseconds; < 0: unknown
    QString strFrame;             // the frame: "13 of 24", "not available"; empty: not noted
    QString strClockTime;         // its clock time with the source, or "no clock time (REASON)"
    QString strView;              // how it was viewed, "Name: value" lines; empty: as recorded
    QDateTime dtTaken;            // local time the snapshot was taken (written in ISO 8601 with its offset)
    QString strSummary;           // the notes' summary line
    QString strSoftware;          // program name and version

    // "Source Video: ...\nMedia Time: ... ms\n..." : the lines a JPEG comment
    // and a TIFF description carry (bSoftwareAndTime: also the time and the
    // program, which TIFF keeps in tags of their own).
    QString Text(bool bSoftwareAndTime) const;
};

// The snapshot pictures' codec over libpng, libjpeg and libtiff: PNG
// decoding, and JPEG, PNG and TIFF encoding with fixed settings (JPEG
// baseline quality 75 with three components; PNG with the library's defaults;
// TIFF PackBits, 72 dpi, one row per strip, top-left, contiguous planes).
class CImageEx {
  public:
    enum class Format { Jpeg, Png, Tiff };

    // Decodes a PNG file into a 32-bit picture; a null image on any failure.
    static QImage DecodePng(const QString& strPath);

    // Reads only the PNG header: the picture's size, or false.
    static bool ReadPngSize(const QString& strPath, int& nWidth, int& nHeight);

    // Whether the file holds a PNG that is written to its end: the signature,
    // then chunk after chunk up to IEND, every chunk's data present.
    static bool IsCompletePng(const QString& strPath);

    // Encodes the picture as 24-bit RGB into the file. The file is written
    // under a temporary name in the same folder and renamed over the target
    // only when it is complete, so a failure (read-only folder, full disk)
    // leaves no partial file and an existing file untouched. On failure
    // returns false with a reason in strError.
    static bool Save(const QImage& image, const QString& strPath, Format format,
                     const CImageDescription& description, QString& strError);
};
