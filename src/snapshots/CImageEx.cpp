/*
 * Reads and writes snapshot picture files through libpng, libjpeg and libtiff. Save converts the
 * picture to 24-bit RGB and opens a replacement file. It hands one encoder either a duplicated
 * descriptor (TIFF) or a stdio stream over another duplicate (PNG, JPEG), and commits the
 * replacement only when encoding, flushing and closing have all succeeded. The description reaches
 * each format differently: PNG gets one text chunk per field, JPEG one comment from Text(true),
 * and TIFF a description from Text(false) plus separate date and software tags. The PNG and JPEG
 * encoders turn library errors into a false return by a long jump.
 */
#include "snapshots/CImageEx.h"

#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"
#include "gui/IsoDateTime.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

// Builds one line per known field in a fixed order and leaves out empty strings and a negative
// media time; only the source line is always written. With bSoftwareAndTime false, the Taken and
// Software lines are dropped, so a TIFF description does not repeat its date and software tags.
// Example: nMediaTime 1500 adds "Media Time: 1500 ms".
QString CImageDescription::Text(bool bSoftwareAndTime) const
{
    QString strText = QStringLiteral("Source Video: %1\n").arg(strSourceName);
    if (!strCamera.isEmpty())
        strText += QStringLiteral("Camera: %1\n").arg(strCamera);
    if (!strSourceSha256.isEmpty())
        strText += QStringLiteral("Source Video SHA-256: %1\n").arg(strSourceSha256);
    if (nMediaTime >= 0)
        strText += QStringLiteral("Media Time: %1 ms\n").arg(nMediaTime);
    if (!strFrame.isEmpty())
        strText += QStringLiteral("Frame: %1\n").arg(strFrame);
    if (!strClockTime.isEmpty())
        strText += QStringLiteral("Clock Time: %1\n").arg(strClockTime);
    // The view is already "Name: value" lines and goes in unchanged, with one newline added after
    // its last line.
    if (!strView.isEmpty())
        strText += strView + QLatin1Char('\n');
    if (bSoftwareAndTime && dtTaken.isValid())
        strText += QStringLiteral("Taken: %1\n").arg(IsoDateTimeText(dtTaken));
    if (!strSummary.isEmpty())
        strText += QStringLiteral("Summary: %1\n").arg(strSummary);
    if (bSoftwareAndTime && !strSoftware.isEmpty())
        strText += QStringLiteral("Software: %1\n").arg(strSoftware);
    return strText;
}

// ---------------------------------------------------------------- decoding

QImage CImageEx::DecodePng(const QString& strPath)
{
    png_image png;
    // The simplified read API needs a zeroed structure with only the version set before the first
    // call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    const QByteArray path = QFile::encodeName(strPath);
    if (!png_image_begin_read_from_file(&png, path.constData()))
        return {};
    // BGRA in memory is Qt's 32-bit layout on this little-endian machine.
    png.format = PNG_FORMAT_BGRA;
    // Width and height come from the header just read; a null image means the allocation failed,
    // and the read state is released before returning.
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    // Rows are decoded straight into the image's memory using its own stride, which may be wider
    // than width times 4.
    if (!png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()),
                               nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

namespace {

// PNG stores its integers most significant byte first; p must point at four readable bytes.
std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// The eight bytes every PNG file begins with.
const unsigned char g_pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

} // namespace

bool CImageEx::ReadPngSize(const QString& strPath, int& nWidth, int& nHeight)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first 24 bytes hold the signature (0-7), the first chunk's length (8-11) and type
    // (12-15), then IHDR's width (16-19) and height (20-23).
    const QByteArray head = file.read(24);
    if (head.size() < 24 || std::memcmp(head.constData(), g_pngSignature, 8) != 0 ||
        std::memcmp(head.constData() + 12, "IHDR", 4) != 0)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    nWidth = static_cast<int>(BigEndian32(p + 16));
    nHeight = static_cast<int>(BigEndian32(p + 20));
    // Only positive sizes count as success; on zero the function returns false, though nWidth and
    // nHeight have already been written.
    return nWidth > 0 && nHeight > 0;
}

bool CImageEx::IsCompletePng(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file size bounds every chunk: a chunk that would run past it means the file was cut
    // short.
    const qint64 nSize = file.size();
    unsigned char header[8];
    if (file.read(reinterpret_cast<char*>(header), 8) != 8 || std::memcmp(header, g_pngSignature, 8) != 0)
        return false;
    // Chunks start right after the 8-byte signature; each pass reads one chunk's length and type.
    qint64 nOffset = 8;
    for (;;) {
        if (!file.seek(nOffset) || file.read(reinterpret_cast<char*>(header), 8) != 8)
            return false;
        const qint64 nLength = BigEndian32(header);
        // PNG limits a chunk length to 2^31-1, so anything larger cannot be a chunk.
        if (nLength > 0x7fffffff)
            return false;
        // Length, type, data and CRC must all be there.
        const qint64 nEnd = nOffset + 12 + nLength;
        // Example: an IEND chunk at offset 57 has length 0 and ends at 69, so the file must be at
        // least 69 bytes long. CRC values only have to be present; they are not checked.
        if (nEnd > nSize)
            return false;
        // The file counts as complete at the first IEND whose bytes are all present; nothing after
        // it is read.
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return true;
        nOffset = nEnd;
    }
}

// ---------------------------------------------------------------- encoding

namespace {

QByteArray Utf8(const QString& s)
{
    return s.toUtf8();
}

// A failure goes back to the caller as a result, not as a line on the terminal.
void OnPngError(png_structp pPng, png_const_charp /*szMessage*/)
{
    // Jumps back to the setjmp in EncodePng, which then returns false.
    png_longjmp(pPng, 1);
}

// Warnings are dropped so that none reach the terminal; they do not stop the write.
void OnPngWarning(png_structp /*pPng*/, png_const_charp /*szMessage*/) {}

// The part that libpng may jump out of, kept free of objects with
// destructors.
bool EncodePng(png_structp pPng, png_infop pInfo, const QImage& rgb, FILE* pFile, png_text* pText, int nText)
{
    // Returns nonzero when OnPngError jumps back here; the caller still owns both structures and
    // destroys them.
    if (setjmp(png_jmpbuf(pPng)))
        return false;
    png_init_io(pPng, pFile);
    // 8-bit RGB matches Format_RGB888, so each scanline can be handed over as it is; without
    // interlacing, rows go out in one pass from top to bottom.
    png_set_IHDR(pPng, pInfo, static_cast<png_uint_32>(rgb.width()), static_cast<png_uint_32>(rgb.height()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (nText > 0)
        png_set_text(pPng, pInfo, pText, nText);
    png_write_info(pPng, pInfo);
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(pPng, rgb.constScanLine(y));
    png_write_end(pPng, pInfo);
    return true;
}

// PNG: the library's defaults, RGB 8 bits, uncompressed international text
// chunks for the description.
bool WritePng(const QImage& rgb, FILE* pFile, const CImageDescription& description)
{
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (pPng == nullptr)
        return false;
    png_infop pInfo = png_create_info_struct(pPng);
    if (pInfo == nullptr) {
        // At this point only the write structure exists to free.
        png_destroy_write_struct(&pPng, nullptr);
        return false;
    }
    std::vector<QByteArray> arrKeys;
    std::vector<QByteArray> arrValues;
    // An empty value adds no chunk, so an unknown field leaves no empty key behind.
    auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        arrKeys.emplace_back(key);
        arrValues.push_back(Utf8(value));
    };
    add("Source Video", description.strSourceName);
    add("Camera", description.strCamera);
    add("Source Video SHA-256", description.strSourceSha256);
    // A negative media time means unknown and writes no chunk.
    if (description.nMediaTime >= 0)
        add("Media Time", QStringLiteral("%1 ms").arg(description.nMediaTime));
    add("Frame", description.strFrame);
    add("Clock Time", description.strClockTime);
    // Each line of the view its own text chunk: "Zoom rectangle", "Scaling"...
    for (const QString& strLine : description.strView.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Example: "Name: value" gives the key "Name" and the value "value"; a line with no ": ",
        // or one that starts with it, adds nothing.
        const qsizetype nColon = strLine.indexOf(QLatin1String(": "));
        if (nColon > 0)
            add(strLine.left(nColon).toLatin1().constData(), strLine.mid(nColon + 2));
    }
    if (description.dtTaken.isValid())
        add("Creation Time", IsoDateTimeText(description.dtTaken));
    add("Description", description.strSummary);
    add("Software", description.strSoftware);
    // The table takes pointers into arrKeys and arrValues, which stay alive until EncodePng has
    // written the chunks; it is filled only after the last add.
    std::vector<png_text> arrText(arrKeys.size());
    for (std::size_t i = 0; i < arrKeys.size(); ++i) {
        std::memset(&arrText[i], 0, sizeof(png_text));
        // Uncompressed iTXt chunks carry UTF-8, matching the Utf8 values; itxt_length gives each
        // value's byte count.
        arrText[i].compression = PNG_ITXT_COMPRESSION_NONE;
        arrText[i].key = arrKeys[i].data();
        arrText[i].text = arrValues[i].data();
        arrText[i].itxt_length = static_cast<std::size_t>(arrValues[i].size());
        arrText[i].lang = nullptr;
        arrText[i].lang_key = nullptr;
    }

    const bool bOk = EncodePng(pPng, pInfo, rgb, pFile, arrText.data(), static_cast<int>(arrText.size()));
    // Runs whether or not encoding failed, freeing the write and info structures together.
    png_destroy_write_struct(&pPng, &pInfo);
    return bOk;
}

// The standard manager comes first so that the err pointer passed to OnJpegError, which points at
// manager, can be read as the whole JpegError to reach jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr pInfo)
{
    // Replaces libjpeg's default error exit, which ends the process, with a jump back into
    // WriteJpeg.
    std::longjmp(reinterpret_cast<JpegError*>(pInfo->err)->jump, 1);
}

// Warnings and trace messages are discarded instead of printed.
void OnJpegMessage(j_common_ptr) {}

// JPEG: baseline, quality 75, three components, the comment for the
// description.
bool WriteJpeg(const QImage& rgb, FILE* pFile, const CImageDescription& description)
{
    // A JPEG marker's length field is 16 bits and counts its own 2 bytes, so a comment carries at
    // most 65535 - 2 = 65533 bytes.
    const QByteArray comment = Utf8(description.Text(true)).left(65533);
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.output_message = OnJpegMessage;
    // Reached again with nonzero after OnJpegError; the compressor is destroyed before false is
    // reported.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, pFile);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    // Three interleaved 8-bit components in RGB order are exactly one Format_RGB888 scanline.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space and input_components, so both must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    // TRUE writes all tables; the comment marker has to follow start_compress and come before the
    // first scanline.
    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.constData()),
                      static_cast<unsigned int>(comment.size()));
    while (info.next_scanline < info.image_height) {
        // One row per call; next_scanline advances by the rows accepted, so the loop ends at
        // image_height.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// TIFF: PackBits, 72 dpi, one row per strip, top-left, contiguous planes;
// the description, the time taken and the program in their own tags.
bool WriteTiff(const QImage& rgb, int fd, const QByteArray& name, const CImageDescription& description)
{
    // TIFFClose closes the descriptor the TIFF was opened on, so it gets a duplicate and fd stays
    // open for the caller's commit.
    const int fdTiff = ::dup(fd);
    if (fdTiff < 0)
        return false;
    TIFF* pTiff = TIFFFdOpen(fdTiff, name.constData(), "w");
    if (pTiff == nullptr) {
        ::close(fdTiff);
        return false;
    }
    const QByteArray text = Utf8(description.Text(false));
    const QByteArray software = Utf8(description.strSoftware);
    // TIFF's DateTime form, exactly 19 characters.
    const QByteArray dateTime =
        description.dtTaken.isValid()
            ? description.dtTaken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1()
            : QByteArray();
    // The chain stops at the first field libtiff refuses, leaving bOk false and skipping every
    // later step.
    bool bOk =
        TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(rgb.width())) &&
        TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rgb.height())) &&
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
        TIFFSetField(pTiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS) &&
        TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, 72.0) && TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, 72.0) &&
        TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
        TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, 1) &&
        TIFFSetField(pTiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
        TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(pTiff, TIFFTAG_IMAGEDESCRIPTION, text.constData());
    // Software and DateTime are left out when unknown rather than written empty.
    if (bOk && !software.isEmpty())
        bOk = TIFFSetField(pTiff, TIFFTAG_SOFTWARE, software.constData());
    if (bOk && !dateTime.isEmpty())
        bOk = TIFFSetField(pTiff, TIFFTAG_DATETIME, dateTime.constData());
    // With one row per strip, each scanline is its own strip; the sample argument 0 suits
    // contiguous planes.
    for (int y = 0; bOk && y < rgb.height(); ++y)
        bOk = TIFFWriteScanline(pTiff, const_cast<uchar*>(rgb.constScanLine(y)), static_cast<uint32_t>(y),
                                0) == 1;
    // The flush is where a failed write shows up, because TIFFClose returns nothing to check.
    if (bOk)
        bOk = TIFFFlush(pTiff) == 1;
    // Closes the duplicated descriptor on every path that opened the TIFF.
    TIFFClose(pTiff);
    return bOk;
}

} // namespace

bool CImageEx::Save(const QImage& image, const QString& strPath, Format format,
                    const CImageDescription& description, QString& strError)
{
    // A null image is refused before any file is created.
    if (image.isNull()) {
        strError = QStringLiteral("There is no picture to save.");
        return false;
    }
    // Every encoder reads 3 bytes per pixel, R, G and B, straight from the scanlines, which this
    // format provides.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // The picture goes to a replacement file; the target itself is touched only by Commit.
    CFileReplacement file(QFile::encodeName(strPath).toStdString(), NewFileMode());
    if (!file.IsOpen()) {
        strError = QString::fromLocal8Bit(file.Error());
        return false;
    }
    const int fd = file.Descriptor();

    bool bOk = false;
    // Cleared so that a nonzero errno after the write can be taken as the write's own reason.
    errno = 0;
    if (format == Format::Tiff) {
        bOk = WriteTiff(rgb, fd, QFile::encodeName(strPath), description);
    } else {
        // fclose closes the stream's descriptor, so the stream gets a duplicate and fd stays open
        // for Commit.
        const int fdStream = ::dup(fd);
        FILE* pFile = fdStream >= 0 ? ::fdopen(fdStream, "wb") : nullptr;
        if (pFile == nullptr) {
            // A duplicate whose fdopen failed is closed here, and bOk stays false.
            if (fdStream >= 0)
                ::close(fdStream);
        } else {
            bOk = format == Format::Png ? WritePng(rgb, pFile, description)
                                        : WriteJpeg(rgb, pFile, description);
            // fflush and fclose are evaluated before the &&, so they run even after an encoding
            // failure and the stream is always closed; an error in either also fails the save.
            bOk = (std::fflush(pFile) == 0) && !std::ferror(pFile) && bOk;
            bOk = (std::fclose(pFile) == 0) && bOk;
        }
    }
    if (!bOk) {
        // Example: a full disk leaves ENOSPC and its text; an encoder failure that set no errno
        // gets the generic message.
        strError = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                              : QStringLiteral("The picture could not be encoded.");
        return false;
    }
    // Commit is reached only after every step has succeeded.
    if (!file.Commit()) {
        strError = QString::fromLocal8Bit(file.Error());
        return false;
    }
    return true;
}
