// The snapshot codec: each format read back with its own library, the
// settings and the self-description they carry, and saves that fail.

#include "SnapshotTestSupport.h"

#include "snapshots/CImageEx.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <map>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

using qvvtest::TempFolder;

namespace {

// The tests below look for these values verbatim in each format's text. The en dash in the source
// name only matches after UTF-8 decoding. The +02:00 offset tells the TIFF date, which is local
// time with no zone, apart from the ISO text that keeps the offset.
CImageDescription SampleDescription()
{
    CImageDescription description;
    description.strSourceName = QStringLiteral("Cam 2 – 2015-06-12.mp4");
    description.nMediaTime = 83125;
    description.strFrame = QStringLiteral("998 of 1200");
    description.strClockTime = QStringLiteral("2015-06-12 09:31:23.125 (camera clock, from the file name)");
    // Two hours ahead of UTC, as a summer's day in much of Europe: the
    // files write the offset with the time.
    description.dtTaken = QDateTime(QDate(2015, 6, 12), QTime(9, 5, 7), Qt::OffsetFromUTC, 2 * 3600);
    description.strSummary = QStringLiteral("Stop at the crossing");
    description.strSoftware = QStringLiteral("QVV Player 3.1.2.0");
    return description;
}

// Lists every file in the folder, hidden and system ones too, so a temporary file left by a save
// would spoil the comparison with a single name.
QStringList FolderEntries(const TempFolder& folder)
{
    return QDir(QString::fromStdString(folder.Root()))
        .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The libjpeg error manager must be the first member: the library only knows the err pointer, and
// the error exit casts it back to this struct to reach the jump buffer.
struct JpegReadError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// bRead stays false when reading stopped on an error, so a failed read is not mistaken for a file
// whose facts are zero.
struct JpegFacts {
    bool bRead = false;
    int nComponents = 0;
    bool bProgressive = false;
    bool bArithmetic = false;
    int nFirstLuminanceQuant = 0;
    std::string strComment;
    int nWidth = 0;
    int nHeight = 0;
};

// Reads only the header of a file the caller has opened and will close. libjpeg's default error
// exit ends the process, so it is replaced by a longjmp back to the setjmp below, which destroys
// the decompressor and returns with bRead false.
void ReadJpegFacts(FILE* pFile, JpegFacts& facts)
{
    jpeg_decompress_struct info;
    JpegReadError error;
    info.err = jpeg_std_error(&error.manager);
    // A lambda with no captures converts to the plain function pointer libjpeg stores.
    error.manager.error_exit = [](j_common_ptr p) {
        std::longjmp(reinterpret_cast<JpegReadError*>(p->err)->jump, 1);
    };
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, pFile);
    // Comment markers are dropped unless asked for; this keeps up to 0xffff bytes of each on
    // marker_list once the header is read.
    jpeg_save_markers(&info, JPEG_COM, 0xffff);
    // TRUE demands an image, so a tables-only stream also goes to the error exit.
    jpeg_read_header(&info, TRUE);
    facts.nComponents = info.num_components;
    facts.bProgressive = info.progressive_mode;
    facts.bArithmetic = info.arith_code;
    facts.nWidth = static_cast<int>(info.image_width);
    facts.nHeight = static_cast<int>(info.image_height);
    // Table slot 0 holds luminance; quantval[0] is its DC value, the one the quality check
    // compares.
    if (info.quant_tbl_ptrs[0] != nullptr)
        facts.nFirstLuminanceQuant = info.quant_tbl_ptrs[0]->quantval[0];
    // With several comment markers the last one wins, as each assign replaces the string.
    for (jpeg_saved_marker_ptr p = info.marker_list; p != nullptr; p = p->next)
        if (p->marker == JPEG_COM)
            facts.strComment.assign(reinterpret_cast<const char*>(p->data), p->data_length);
    facts.bRead = true;
    jpeg_destroy_decompress(&info);
}

// Decodes the whole file with no transforms and returns the text chunks by keyword, with colour
// type and bit depth from the header. If the file cannot be opened or libpng fails, the map is
// empty and the two out values stay as the caller set them.
std::map<std::string, std::string> ReadPngText(const QString& strPath, int& nColourType, int& nBitDepth)
{
    std::map<std::string, std::string> texts;
    FILE* pFile = std::fopen(QFile::encodeName(strPath).constData(), "rb");
    if (pFile == nullptr)
        return texts;
    png_structp pPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = png_create_info_struct(pPng);
    png_infop pEnd = png_create_info_struct(pPng);
    // libpng reports errors by a longjmp to this point, which then returns nonzero and skips the
    // block, so both paths reach the cleanup that frees the structs and closes the file.
    if (setjmp(png_jmpbuf(pPng)) == 0) {
        png_init_io(pPng, pFile);
        png_read_png(pPng, pInfo, PNG_TRANSFORM_IDENTITY, nullptr);
        nColourType = png_get_color_type(pPng, pInfo);
        nBitDepth = png_get_bit_depth(pPng, pInfo);
        png_textp pText = nullptr;
        int nText = 0;
        png_get_text(pPng, pInfo, &pText, &nText);
        // A compression value above 0 marks an iTXt chunk, whose length is in itxt_length; tEXt
        // and zTXt use text_length. A repeated keyword keeps the last chunk's text.
        for (int i = 0; i < nText; ++i)
            texts[pText[i].key] = std::string(pText[i].text, pText[i].compression > 0 ? pText[i].itxt_length
                                                                                      : pText[i].text_length);
    }
    png_destroy_read_struct(&pPng, &pInfo, &pEnd);
    std::fclose(pFile);
    return texts;
}

} // namespace

TEST(CImageEx, TiffIsPackBitsAt72DpiOneRowPerStripAndDescribesItself)
{
    TempFolder folder;
    const QString strPath = QString::fromStdString(folder.Path("picture.tiff"));
    const QImage picture = qvvtest::TestPicture(64, 48);
    QString strError;
    ASSERT_TRUE(CImageEx::Save(picture, strPath, CImageEx::Format::Tiff, SampleDescription(), strError))
        << strError.toStdString();

    // The tags are read back with libtiff, not with the code under test.
    TIFF* pTiff = TIFFOpen(QFile::encodeName(strPath).constData(), "r");
    ASSERT_NE(pTiff, nullptr);
    // Every out value starts at zero so a missing tag fails its check; the three text tags are
    // required, hence the asserts.
    uint16_t nCompression = 0, nBits = 0, nSamples = 0, nOrientation = 0, nPlanar = 0, nUnit = 0;
    uint32_t nRowsPerStrip = 0, nWidth = 0, nHeight = 0;
    float fXRes = 0, fYRes = 0;
    char* pDescription = nullptr;
    char* pDateTime = nullptr;
    char* pSoftware = nullptr;
    TIFFGetField(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    TIFFGetField(pTiff, TIFFTAG_BITSPERSAMPLE, &nBits);
    TIFFGetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, &nSamples);
    TIFFGetField(pTiff, TIFFTAG_ROWSPERSTRIP, &nRowsPerStrip);
    TIFFGetField(pTiff, TIFFTAG_ORIENTATION, &nOrientation);
    TIFFGetField(pTiff, TIFFTAG_PLANARCONFIG, &nPlanar);
    TIFFGetField(pTiff, TIFFTAG_XRESOLUTION, &fXRes);
    TIFFGetField(pTiff, TIFFTAG_YRESOLUTION, &fYRes);
    TIFFGetField(pTiff, TIFFTAG_RESOLUTIONUNIT, &nUnit);
    TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &nWidth);
    TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &nHeight);
    ASSERT_TRUE(TIFFGetField(pTiff, TIFFTAG_IMAGEDESCRIPTION, &pDescription));
    ASSERT_TRUE(TIFFGetField(pTiff, TIFFTAG_DATETIME, &pDateTime));
    ASSERT_TRUE(TIFFGetField(pTiff, TIFFTAG_SOFTWARE, &pSoftware));
    EXPECT_EQ(nCompression, COMPRESSION_PACKBITS);
    EXPECT_EQ(nBits, 8);
    EXPECT_EQ(nSamples, 3);
    EXPECT_EQ(nRowsPerStrip, 1u);
    // One row per strip over 48 rows gives 48 strips.
    EXPECT_EQ(TIFFNumberOfStrips(pTiff), 48u);
    EXPECT_EQ(nOrientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(nPlanar, PLANARCONFIG_CONTIG);
    // Resolutions are stored as rationals and come back as float, so they are compared within a
    // few ulps.
    EXPECT_FLOAT_EQ(fXRes, 72.0f);
    EXPECT_FLOAT_EQ(fYRes, 72.0f);
    EXPECT_EQ(nUnit, RESUNIT_INCH);
    EXPECT_EQ(nWidth, 64u);
    EXPECT_EQ(nHeight, 48u);
    const QString strDescription = QString::fromUtf8(pDescription);
    EXPECT_TRUE(strDescription.contains(QStringLiteral("Source Video: Cam 2 – 2015-06-12.mp4")))
        << pDescription;
    EXPECT_TRUE(strDescription.contains(QStringLiteral("Media Time: 83125 ms"))) << pDescription;
    // Frame and Clock Time must be consecutive lines, each ended by a newline, so one check spans
    // both.
    EXPECT_TRUE(strDescription.contains(QStringLiteral("Frame: 998 of 1200\nClock Time: 2015-06-12 "
                                                       "09:31:23.125 (camera clock, from the file name)\n")))
        << pDescription;
    EXPECT_TRUE(strDescription.contains(QStringLiteral("Summary: Stop at the crossing"))) << pDescription;
    // The TIFF DateTime form is YYYY:MM:DD HH:MM:SS with no zone. The local 09:05:07 is written as
    // it stands, not moved to UTC, which would give 07:05:07.
    EXPECT_STREQ(pDateTime, "2015:06:12 09:05:07");
    EXPECT_STREQ(pSoftware, "QVV Player 3.1.2.0");

    // The pixels come back as they went in.
    std::vector<uint32_t> raster(64 * 48);
    // Each pixel comes packed in one uint32 and is unpacked by TIFFGetR/G/B. Asking for
    // ORIENTATION_TOPLEFT puts row 0 at the top, so a point's index is y * 64 + x, e.g. (31, 23)
    // at 1503.
    ASSERT_TRUE(TIFFReadRGBAImageOriented(pTiff, 64, 48, raster.data(), ORIENTATION_TOPLEFT, 0));
    TIFFClose(pTiff);
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(63, 47), QPoint(31, 23)}) {
        const uint32_t v = raster[static_cast<std::size_t>(p.y() * 64 + p.x())];
        EXPECT_EQ(qRgb(TIFFGetR(v), TIFFGetG(v), TIFFGetB(v)), picture.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST(CImageEx, JpegIsBaselineQuality75WithThreeComponentsAndAComment)
{
    TempFolder folder;
    const QString strPath = QString::fromStdString(folder.Path("picture.jpg"));
    QString strError;
    ASSERT_TRUE(CImageEx::Save(qvvtest::TestPicture(80, 60), strPath, CImageEx::Format::Jpeg,
                               SampleDescription(), strError));
    FILE* pFile = std::fopen(QFile::encodeName(strPath).constData(), "rb");
    ASSERT_NE(pFile, nullptr);
    JpegFacts facts;
    ReadJpegFacts(pFile, facts);
    std::fclose(pFile);
    // Asserted first: after a failed read every fact below is zero, and those checks would only
    // add noise.
    ASSERT_TRUE(facts.bRead);
    EXPECT_EQ(facts.nComponents, 3);
    EXPECT_FALSE(facts.bProgressive);
    EXPECT_FALSE(facts.bArithmetic);
    EXPECT_EQ(facts.nWidth, 80);
    EXPECT_EQ(facts.nHeight, 60);
    // The standard luminance table's first value 16, scaled for quality 75
    // (factor 50 %), is 8; quality 50 would keep 16 and 90 give 3.
    EXPECT_EQ(facts.nFirstLuminanceQuant, 8);
    // The comment holds UTF-8 bytes; decoding them lets the en dash in the source name match.
    const QString strComment = QString::fromUtf8(facts.strComment);
    EXPECT_TRUE(strComment.contains(QStringLiteral("Source Video: Cam 2 – 2015-06-12.mp4")))
        << facts.strComment;
    EXPECT_TRUE(strComment.contains(QStringLiteral("Media Time: 83125 ms")));
    EXPECT_TRUE(strComment.contains(QStringLiteral("Frame: 998 of 1200\nClock Time: 2015-06-12 09:31:23.125 "
                                                   "(camera clock, from the file name)\n")));
    // Unlike the TIFF DateTime, the JPEG comment gives the time in ISO form with its +02:00
    // offset.
    EXPECT_TRUE(strComment.contains(QStringLiteral("Taken: 2015-06-12T09:05:07+02:00")));
    EXPECT_TRUE(strComment.contains(QStringLiteral("Summary: Stop at the crossing")));
    EXPECT_TRUE(strComment.contains(QStringLiteral("Software: QVV Player 3.1.2.0")));
}

TEST(CImageEx, PngIsEightBitRgbWithTextChunksAndDecodesBack)
{
    TempFolder folder;
    const QString strPath = QString::fromStdString(folder.Path("picture.png"));
    const QImage picture = qvvtest::TestPicture(33, 17);
    QString strError;
    ASSERT_TRUE(CImageEx::Save(picture, strPath, CImageEx::Format::Png, SampleDescription(), strError));
    int nColourType = -1, nBitDepth = -1;
    const auto texts = ReadPngText(strPath, nColourType, nBitDepth);
    // RGB without alpha at 8 bits: three bytes for each pixel.
    EXPECT_EQ(nColourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(nBitDepth, 8);
    // Counted before at(), which throws on a missing keyword and would end the test with an
    // exception instead of a failed check.
    ASSERT_EQ(texts.count("Source Video"), 1u);
    EXPECT_EQ(QString::fromStdString(texts.at("Source Video")), QStringLiteral("Cam 2 – 2015-06-12.mp4"));
    EXPECT_EQ(texts.at("Media Time"), "83125 ms");
    EXPECT_EQ(texts.at("Frame"), "998 of 1200");
    EXPECT_EQ(texts.at("Clock Time"), "2015-06-12 09:31:23.125 (camera clock, from the file name)");
    // PNG text uses the keyword Creation Time for the date, with its offset, and Description for
    // the summary.
    EXPECT_EQ(texts.at("Creation Time"), "2015-06-12T09:05:07+02:00");
    EXPECT_EQ(texts.at("Description"), "Stop at the crossing");
    EXPECT_EQ(texts.at("Software"), "QVV Player 3.1.2.0");

    const QImage decoded = CImageEx::DecodePng(strPath);
    ASSERT_EQ(decoded.size(), picture.size());
    // The decoded image is converted to RGB32 so that only pixel values are compared with the
    // original, not the QImage formats.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), picture);
    int nWidth = 0, nHeight = 0;
    EXPECT_TRUE(CImageEx::ReadPngSize(strPath, nWidth, nHeight));
    EXPECT_EQ(nWidth, 33);
    EXPECT_EQ(nHeight, 17);
}

TEST(CImageEx, PngCountsAsCompleteOnlyWithAllChunksUpToIend)
{
    TempFolder folder;
    const QString strPath = qvvtest::WritePng(folder, "whole.png", 40, 30);
    EXPECT_TRUE(CImageEx::IsCompletePng(strPath));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Cut inside the last chunk, before IEND, and inside the header.
    for (const qsizetype nKeep : {bytes.size() - 1, bytes.size() - 12, qsizetype(20), qsizetype(0)}) {
        // In numbers: size - 1 loses IEND's last CRC byte, and size - 12 drops the whole 12-byte
        // IEND (length, type and CRC, no data). A 20-byte cut ends inside IHDR, which runs to byte
        // 33, and 0 leaves an empty file. Each cut rewrites the same cut.png.
        const std::string strCut = folder.File("cut.png", bytes.left(nKeep).toStdString());
        EXPECT_FALSE(CImageEx::IsCompletePng(QString::fromStdString(strCut))) << nKeep;
        // Only the 20- and 0-byte cuts must also fail to decode; the longer ones are checked for
        // completeness alone.
        if (nKeep <= 20) {
            EXPECT_TRUE(CImageEx::DecodePng(QString::fromStdString(strCut)).isNull()) << nKeep;
        }
    }
    // A missing file and a text file both count as incomplete, and the text file does not decode.
    EXPECT_FALSE(CImageEx::IsCompletePng(QString::fromStdString(folder.Path("missing.png"))));
    const std::string strText = folder.File("text.png", "not a picture at all");
    EXPECT_FALSE(CImageEx::IsCompletePng(QString::fromStdString(strText)));
    EXPECT_TRUE(CImageEx::DecodePng(QString::fromStdString(strText)).isNull());
}

TEST(CImageEx, ReplacingAFileKeepsNoTemporaryNameAndKeepsTheUmaskMode)
{
    TempFolder folder;
    // The target exists with content that is no PNG, so the save has to replace it.
    const std::string strExisting = folder.File("old.png", "previous content");
    QString strError;
    ASSERT_TRUE(CImageEx::Save(qvvtest::TestPicture(10, 10), QString::fromStdString(strExisting),
                               CImageEx::Format::Png, SampleDescription(), strError));
    EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("old.png")});
    EXPECT_TRUE(CImageEx::IsCompletePng(QString::fromStdString(strExisting)));
    // The umask can only be read by setting it, so it is set to 0 and put straight back. A file
    // created with 0666 then gets 0666 & ~mask, e.g. 0644 under 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info;
    ASSERT_EQ(::stat(strExisting.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(CImageEx, AFailedWriteLeavesNoFileAndTheOldOneUntouched)
{
    TempFolder folder;
    const std::string strExisting = folder.File("kept.tiff", "the file that was there");
    // A file-size limit makes every write past 4 KiB fail as a full disk
    // would (EFBIG instead of ENOSPC).
    struct rlimit oldLimit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    // Past the limit the kernel sends SIGXFSZ, which by default ends the process; with it ignored,
    // the write fails with EFBIG instead.
    struct sigaction ignore = {}, oldAction = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldAction);
    struct rlimit limit = oldLimit;
    limit.rlim_cur = 4096;
    // Only the soft limit is lowered, so it can be raised back to the old value without
    // privileges.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool arrResults[3];
    QString arrErrors[3];
    const CImageEx::Format arrFormats[] = {CImageEx::Format::Tiff, CImageEx::Format::Png,
                                           CImageEx::Format::Jpeg};
    // Noise of 400 x 300 pixels compresses poorly, so each format's output is meant to pass 4 KiB
    // and hit the limit.
    QImage noise(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
    // All three formats save over the same file while the limit holds. The limit and signal action
    // are restored before any check, so nothing after the saves runs under them.
    for (int i = 0; i < 3; ++i)
        arrResults[i] = CImageEx::Save(noise, QString::fromStdString(strExisting), arrFormats[i],
                                       SampleDescription(), arrErrors[i]);
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::sigaction(SIGXFSZ, &oldAction, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(arrResults[i]) << i;
        EXPECT_FALSE(arrErrors[i].isEmpty()) << i;
    }
    // Only the original name is left, with its old content, so the failed writes left neither a
    // partial file nor a changed original.
    EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("kept.tiff")});
    QFile kept(QString::fromStdString(strExisting));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the file that was there"));
}

TEST(CImageEx, SavingIntoAMissingFolderFails)
{
    TempFolder folder;
    QString strError;
    EXPECT_FALSE(CImageEx::Save(qvvtest::TestPicture(10, 10),
                                QString::fromStdString(folder.Path("no/such/a.png")), CImageEx::Format::Png,
                                SampleDescription(), strError));
    EXPECT_FALSE(strError.isEmpty());
}

TEST(CImageEx, SavingIntoAReadOnlyFolderFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    TempFolder folder;
    QString strError;
    const std::string strLocked = folder.Path("locked");
    // Mode 0555 lets the folder be read and entered but not written; the check below counts hidden
    // entries too, so no file of any name may appear.
    ASSERT_EQ(::mkdir(strLocked.c_str(), 0555), 0);
    EXPECT_FALSE(CImageEx::Save(qvvtest::TestPicture(10, 10), QString::fromStdString(strLocked + "/a.png"),
                                CImageEx::Format::Png, SampleDescription(), strError));
    EXPECT_TRUE(QDir(QString::fromStdString(strLocked))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(CImageEx, SaveAsTakesALongLegalNameReplacesALinkAsALinkAndRefusesAFifo)
{
    TempFolder folder;
    QString strError;
    // 254 bytes: a temporary name made from it would pass the system's limit.
    const std::string strLong = folder.Path(std::string(250, 'p') + ".png");
    EXPECT_TRUE(CImageEx::Save(qvvtest::TestPicture(10, 10), QString::fromStdString(strLong),
                               CImageEx::Format::Png, SampleDescription(), strError))
        << strError.toStdString();
    EXPECT_TRUE(CImageEx::IsCompletePng(QString::fromStdString(strLong)));

    const std::string strTarget = folder.File("target.txt", "kept");
    // Saving through a symlink must leave the target's text as it was and put a regular file where
    // the link was.
    const std::string strLink = folder.Link("link.jpg", strTarget);
    EXPECT_TRUE(CImageEx::Save(qvvtest::TestPicture(10, 10), QString::fromStdString(strLink),
                               CImageEx::Format::Jpeg, SampleDescription(), strError));
    EXPECT_EQ(qvvtest::ReadFile(strTarget), "kept");
    EXPECT_FALSE(std::filesystem::is_symlink(strLink));

    const std::string strFifo = folder.Path("fifo.tiff");
    // Opening a FIFO for writing can block until a reader appears; the save must fail with a
    // message and leave the FIFO in place.
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    // Cleared so the check below sees only the message from the FIFO save, not text left by an
    // earlier call.
    strError.clear();
    EXPECT_FALSE(CImageEx::Save(qvvtest::TestPicture(10, 10), QString::fromStdString(strFifo),
                                CImageEx::Format::Tiff, SampleDescription(), strError));
    EXPECT_FALSE(strError.isEmpty());
    EXPECT_TRUE(std::filesystem::is_fifo(strFifo));
}

TEST(CImageEx, AChangedViewIsRecordedInEveryFormatsText)
{
    TempFolder folder;
    CImageDescription description = SampleDescription();
    // Five lines of the form 'Key: value', the form the PNG keywords below are taken from.
    description.strView = QStringLiteral(
        "Picture kept: as shown\nView: changed for viewing\nZoom rectangle: 80x45 at 120,60 of 320x180 "
        "source "
        "pixels (zoom 4.00)\nScaling: nearest pixel\nAdjustments: brightness +20, contrast +0, gamma 1.00, "
        "saturation +0, deinterlacing off");
    const QImage picture = qvvtest::TestPicture(40, 30);
    QString strError;

    // PNG: one text chunk for each line of the view.
    const QString strPng = QString::fromStdString(folder.Path("view.png"));
    ASSERT_TRUE(CImageEx::Save(picture, strPng, CImageEx::Format::Png, description, strError));
    int nColourType = -1, nBitDepth = -1;
    const auto texts = ReadPngText(strPng, nColourType, nBitDepth);
    // Each view line is split at ': ' into keyword and text, e.g. 'Scaling: nearest pixel' gives
    // keyword Scaling with text nearest pixel.
    EXPECT_EQ(texts.at("Picture kept"), "as shown");
    EXPECT_EQ(texts.at("Zoom rectangle"), "80x45 at 120,60 of 320x180 source pixels (zoom 4.00)");
    EXPECT_EQ(texts.at("Scaling"), "nearest pixel");
    EXPECT_EQ(texts.at("Adjustments"),
              "brightness +20, contrast +0, gamma 1.00, saturation +0, deinterlacing off");
    // The frame's identity stays beside it.
    EXPECT_EQ(texts.at("Frame"), "998 of 1200");

    // JPEG comment and TIFF description: the lines as they stand.
    const QString strJpeg = QString::fromStdString(folder.Path("view.jpg"));
    ASSERT_TRUE(CImageEx::Save(picture, strJpeg, CImageEx::Format::Jpeg, description, strError));
    FILE* pFile = std::fopen(QFile::encodeName(strJpeg).constData(), "rb");
    ASSERT_NE(pFile, nullptr);
    JpegFacts facts;
    ReadJpegFacts(pFile, facts);
    std::fclose(pFile);
    // The view is matched with a newline after it, so its last line must be ended like the others
    // and not run into the next field.
    EXPECT_TRUE(QString::fromUtf8(facts.strComment).contains(description.strView + QLatin1Char('\n')))
        << facts.strComment;

    const QString strTiff = QString::fromStdString(folder.Path("view.tiff"));
    ASSERT_TRUE(CImageEx::Save(picture, strTiff, CImageEx::Format::Tiff, description, strError));
    // The description is copied into a QString before TIFFClose, since the tag string belongs to
    // the open TIFF.
    TIFF* pTiff = TIFFOpen(QFile::encodeName(strTiff).constData(), "r");
    ASSERT_NE(pTiff, nullptr);
    char* pDescription = nullptr;
    ASSERT_TRUE(TIFFGetField(pTiff, TIFFTAG_IMAGEDESCRIPTION, &pDescription));
    const QString strDescription = QString::fromUtf8(pDescription);
    TIFFClose(pTiff);
    EXPECT_TRUE(strDescription.contains(description.strView + QLatin1Char('\n')))
        << strDescription.toStdString();
    EXPECT_TRUE(strDescription.contains(QStringLiteral("Frame: 998 of 1200")))
        << strDescription.toStdString();
}
