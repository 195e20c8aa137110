// The snapshot record: fitting, the save rules, loading, its file's lifetime
// and the printed page.

#include "SnapshotTestSupport.h"

#include "support/ProgramRun.h"

#include "common/SettingsKeys.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

using qvvtest::TempFolder;

// FitSize scales the picture by a single factor so it fits the box, and truncates rather than
// rounds. For 640x480 in 180x85, the height is the tighter side because 640/480 is less than
// 180/85. That gives a width of 85*640/480 = 113.3, which becomes 113. A picture with a zero size
// fits as 0x0.
TEST(CSnapShot, FitSizeKeepsTheAspectRatioAndTruncates)
{
    // The box to fit into comes first, then the picture's size, then the size FitSize is expected
    // to return.
    struct Case {
        int nWidth, nHeight, nPictureWidth, nPictureHeight, nFitWidth, nFitHeight;
    };
    // The 4100x5600 case is the area used on the printed page: 4100*480/640 = 3075, the picture
    // height that the page tests rely on.
    const Case arrCases[] = {
        {180, 85, 640, 480, 113, 85},                             // limited by the height, 113.3 truncated
        {300, 400, 640, 480, 300, 225},                           // limited by the width
        {200, 50, 100, 100, 50, 50},                              // square: the smaller side
        {60, 600, 100, 300, 60, 180},                             // portrait limited by the width
        {180, 85, 1280, 720, 151, 85},                            // the viewer's area
        {4100, 5600, 640, 480, 4100, 3075}, {10, 10, 0, 0, 0, 0}, // no picture
    };
    for (const Case& c : arrCases) {
        // FitSize is called statically, so fitting needs no loaded picture.
        const QSize fit = CSnapShot::FitSize(c.nWidth, c.nHeight, c.nPictureWidth, c.nPictureHeight);
        EXPECT_EQ(fit, QSize(c.nFitWidth, c.nFitHeight))
            << c.nPictureWidth << "x" << c.nPictureHeight << " into " << c.nWidth << "x" << c.nHeight;
    }
}

// SaveTarget keeps a path only when its extension is exactly lowercase png, tiff or jpg. Any other
// ending, such as an uppercase extension, .tif or .jpeg, is swapped for .jpg. A path with no
// extension gets .jpg added, and the result is Jpeg.
TEST(CSnapShot, SaveTargetFollowsTheExactExtension)
{
    struct Case {
        const char* szChosen;
        CImageEx::Format format;
        const char* szWritten;
    };
    // Only the final suffix of the file name counts. A dot in a folder name ("/d.x") is not an
    // extension, and "a.b.png" stays a PNG.
    const Case arrCases[] = {
        {"/d/picture.png", CImageEx::Format::Png, "/d/picture.png"},
        {"/d/picture.tiff", CImageEx::Format::Tiff, "/d/picture.tiff"},
        {"/d/picture.jpg", CImageEx::Format::Jpeg, "/d/picture.jpg"},
        {"/d/picture.PNG", CImageEx::Format::Jpeg, "/d/picture.jpg"},
        {"/d/picture.JPG", CImageEx::Format::Jpeg, "/d/picture.jpg"},
        {"/d/picture.tif", CImageEx::Format::Jpeg, "/d/picture.jpg"},
        {"/d/picture.jpeg", CImageEx::Format::Jpeg, "/d/picture.jpg"},
        {"/d/picture", CImageEx::Format::Jpeg, "/d/picture.jpg"},
        {"/d.x/picture", CImageEx::Format::Jpeg, "/d.x/picture.jpg"},
        {"/d/a.b.png", CImageEx::Format::Png, "/d/a.b.png"},
    };
    for (const Case& c : arrCases) {
        // SaveTarget rewrites its argument in place, so each case starts from a fresh copy of the
        // chosen name.
        QString strPath = QString::fromLatin1(c.szChosen);
        EXPECT_EQ(CSnapShot::SaveTarget(strPath), c.format) << c.szChosen;
        EXPECT_EQ(strPath, QString::fromLatin1(c.szWritten)) << c.szChosen;
    }
}

// Loading accepts a .png extension in either case, unlike SaveTarget. PictureSize reports the
// file's full size. FitRect places the fitted size at the origin and ignores the given rectangle's
// position: 1280x720 in 180x85 gives 151x85 at (0, 0).
TEST(CSnapShot, LoadsOnlyPngFilesAndKeepsAReducedCopy)
{
    TempFolder folder;
    CSnapShot snapshot(qvvtest::WritePng(folder, "a.PNG", 1280, 720));
    EXPECT_TRUE(snapshot.LoadPicture());
    EXPECT_EQ(snapshot.PictureSize(), QSize(1280, 720));
    EXPECT_EQ(snapshot.FitRect(QRect(10, 10, 180, 85)), QRect(0, 0, 151, 85));

    // A PNG under another extension is never decoded.
    const QString strOther = qvvtest::WritePng(folder, "b.jpg", 20, 20);
    // The file holds valid PNG data, so the refusal comes from the name alone.
    CSnapShot other(strOther);
    EXPECT_FALSE(other.LoadPicture());
    // A file that is not yet decodable is tried again on the next call.
    const std::string strLater = folder.File("c.png", "nothing yet");
    // The file exists but is not a picture, so the first load fails.
    CSnapShot later(QString::fromStdString(strLater));
    EXPECT_FALSE(later.LoadPicture());
    // A failed load is not remembered as final: once the file becomes a real PNG, the next
    // LoadPicture succeeds.
    qvvtest::TestPicture(64, 48).save(QString::fromStdString(strLater), "PNG");
    EXPECT_TRUE(later.LoadPicture());
    EXPECT_EQ(later.PictureSize(), QSize(64, 48));
}

// DrawPicture stretches the whole picture into the given rectangle. The test picture has a
// distinct colour in each quadrant, so each corner pixel shows whether the picture was stretched
// exactly to the rectangle's edges.
TEST(CSnapShot, DrawsTheWholePictureIntoTheRectangleAndRemembersIt)
{
    TempFolder folder;
    CSnapShot snapshot(qvvtest::WritePng(folder, "a.png", 1280, 720));
    // The second rectangle's right edge (404) and bottom edge (229) leave room on the 420x240
    // surface for the one-pixel-outside checks.
    for (const QRect rcDest : {QRect(0, 0, 151, 85), QRect(5, 5, 400, 225)}) {
        QImage surface(420, 240, QImage::Format_RGB32);
        surface.fill(Qt::black);
        {
            QPainter painter(&surface);
            snapshot.DrawPicture(painter, rcDest);
        }
        EXPECT_EQ(snapshot.LastDrawn(), rcDest);
        // The quadrants land in the rectangle's corners, nothing outside it.
        EXPECT_EQ(surface.pixel(rcDest.topLeft()), qRgb(200, 30, 30));
        EXPECT_EQ(surface.pixel(rcDest.topRight()), qRgb(30, 200, 30));
        EXPECT_EQ(surface.pixel(rcDest.bottomLeft()), qRgb(30, 30, 200));
        EXPECT_EQ(surface.pixel(rcDest.bottomRight()), qRgb(200, 200, 30));
        // QRect's right() and bottom() are the last pixels inside the rectangle, so +1 is the
        // first pixel outside; it must still be the black fill.
        EXPECT_EQ(surface.pixel(rcDest.right() + 1, rcDest.top()), qRgb(0, 0, 0));
        EXPECT_EQ(surface.pixel(rcDest.left(), rcDest.bottom() + 1), qRgb(0, 0, 0));
    }
    // No file exists at this path, so there is nothing to draw.
    CSnapShot missing(QString::fromStdString(folder.Path("gone.png")));
    QImage surface(10, 10, QImage::Format_RGB32);
    QPainter painter(&surface);
    missing.DrawPicture(painter, QRect(1, 2, 3, 4));
    // The rectangle is recorded even when no picture could be drawn.
    EXPECT_EQ(missing.LastDrawn(), QRect(1, 2, 3, 4));
}

// Destroying a record removes the file at its path.
TEST(CSnapShot, TheRecordDeletesItsFileAndNothingElse)
{
    TempFolder folder;
    const QString strPath = qvvtest::WritePng(folder, "qvvs0.png", 8, 8);
    {
        CSnapShot snapshot(strPath);
        EXPECT_TRUE(QFile::exists(strPath));
    }
    EXPECT_FALSE(QFile::exists(strPath));
    // A file that is gone already, or a record without a path, is fine.
    {
        // The same path, now deleted, must not make the destructor fail.
        CSnapShot snapshot(strPath);
    }
    {
        // Braces avoid the most vexing parse, which would otherwise declare a function instead of
        // an object.
        CSnapShot snapshot{QString()};
    }
}

// The chosen name "picture.PNG" goes through SaveTarget first, so the file is written as
// picture.jpg in JPEG format and no .PNG file appears.
TEST(CSnapShot, WritesTheFormatTheNameAsksForWithTheSnapshotsDescription)
{
    TempFolder folder;
    // The extra arguments are the source video's name and a media time in milliseconds; they come
    // back in the file as "Source Video: video-1.mp4" and "Media Time: 4321 ms".
    CSnapShot snapshot(qvvtest::WritePng(folder, "qvvs0.png", 64, 48), QStringLiteral("video-1.mp4"), 4321);
    // Passing the current Details back in changes only the summary.
    snapshot.SetNotes(QStringLiteral("Door opens"), snapshot.Details());
    ASSERT_TRUE(snapshot.LoadPicture());
    QString strPath = QString::fromStdString(folder.Path("picture.PNG"));
    const CImageEx::Format format = CSnapShot::SaveTarget(strPath);
    QString strError;
    ASSERT_TRUE(snapshot.WritePicture(strPath, format, strError)) << strError.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Path("picture.PNG"))));
    QFile file(QString::fromStdString(folder.Path("picture.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The three bytes FF D8 FF begin every JPEG file.
    EXPECT_TRUE(bytes.startsWith("\xff\xd8\xff"));
    EXPECT_TRUE(bytes.contains("Source Video: video-1.mp4"));
    EXPECT_TRUE(bytes.contains("Media Time: 4321 ms"));
    EXPECT_TRUE(bytes.contains("Summary: Door opens"));
    const CImageDescription description = snapshot.Description();
    // The description's time taken matches Created to the second.
    EXPECT_EQ(description.dtTaken.toSecsSinceEpoch(), snapshot.Created());
    EXPECT_TRUE(description.strSoftware.startsWith(QStringLiteral("QVV Player")));
}

namespace {

// Dark pixels (text) in a band of a grey page.
int DarkPixels(const QImage& page, const QRect& band)
{
    // The band's edges are inclusive: QRect bottom() is top + height - 1, so exactly height rows
    // are scanned. A pixel counts as dark when its grey is below 100.
    int n = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            n += qGray(page.pixel(x, y)) < 100 ? 1 : 0;
    return n;
}

// The grey a colour becomes on the greyscale page.
int Grey(QRgb colour)
{
    // The colour is converted through Grayscale8, as painting onto the grey page converts it, so
    // the expected value matches what the page actually holds.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(colour);
    return qGray(one.convertToFormat(QImage::Format_Grayscale8).pixel(0, 0));
}

QImage RenderPage(const CSnapShot& snapshot)
{
    // 5100x6600 is a Letter page (8.5 by 11 inches) at 600 dots per inch, the same size the PDF
    // test's writer reports.
    QImage page(5100, 6600, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    snapshot.DrawPage(painter, QRect(0, 0, 5100, 6600));
    return page;
}

} // namespace

// On the page, the time stands at the top right and the picture sits below any notes. The picture
// moves down only when notes are present.
TEST(CSnapShot, ThePrintedPagePlacesNotesTimeAndPicture)
{
    TempFolder folder;
    CSnapShot snapshot(qvvtest::WritePng(folder, "qvvs0.png", 640, 480));
    ASSERT_TRUE(snapshot.LoadPicture());
    // The time is built in local time, so the offset in CreatedText depends on the zone. The
    // pattern therefore accepts any offset.
    snapshot.SetCreated(QDateTime(QDate(2015, 6, 12), QTime(9, 5, 7)).toSecsSinceEpoch());
    // ISO 8601 in local time, with that time's offset from UTC.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2015-06-12T09:05:07[+-]\\d\\d:\\d\\d$"))
                    .match(snapshot.CreatedText())
                    .hasMatch())
        << snapshot.CreatedText().toStdString();

    // Without notes: only the time at (3500, 100) and the picture from y 500.
    {
        // With no notes, the band at (3500, 100) holds the only text. Everything else above the
        // picture stays free of dark pixels.
        const QImage page = RenderPage(snapshot);
        EXPECT_GT(DarkPixels(page, QRect(3500, 100, 1200, 100)), 0);
        EXPECT_EQ(DarkPixels(page, QRect(0, 0, 3490, 490)), 0);
        EXPECT_EQ(DarkPixels(page, QRect(0, 0, 5100, 95)), 0);
        // 4100 x 3075 from x 500 to 4600, y 500 to 3575: red top-left
        // quadrant's grey, yellow bottom-right's.
        const int nRed = Grey(qRgb(200, 30, 30));
        // The tolerance of 1 allows for rounding in scaling and in the grey conversion.
        EXPECT_NEAR(qGray(page.pixel(500, 500)), nRed, 1);
        // The pixel one to the left of the picture's corner and the pixel one above it are still
        // white paper.
        EXPECT_EQ(qGray(page.pixel(499, 500)), 255);
        EXPECT_EQ(qGray(page.pixel(500, 499)), 255);
        // Bottom right: 500 + 4100 - 1 = 4599 and 500 + 3075 - 1 = 3574 are the picture's last
        // pixels, and 4600 and 3575 are the first pixels past it.
        EXPECT_NEAR(qGray(page.pixel(4599, 3574)), Grey(qRgb(200, 200, 30)), 1);
        EXPECT_EQ(qGray(page.pixel(4600, 3574)), 255);
        EXPECT_EQ(qGray(page.pixel(4599, 3575)), 255);
    }
    // The frame and its clock time: one line at (100, 200), between the
    // heading and the details; the picture stays where it was.
    {
        // The request notes frame 25 of 48 and a clock time. That produces one extra line without
        // moving the picture.
        CSnapshotRequest request = qvvtest::Request(qvvtest::WritePng(folder, "qvvs1.png", 640, 480));
        request.bFrameNoted = true;
        request.nFrame = 25;
        request.nFrameCount = 48;
        request.strClockTime = QStringLiteral("2015-06-11 15:45:03.000 (camera clock, from the file name)");
        CSnapShot noted(request);
        // The copied creation time keeps the time line the same as on the first page.
        noted.SetCreated(snapshot.Created());
        ASSERT_TRUE(noted.LoadPicture());
        const QImage page = RenderPage(noted);
        EXPECT_GT(DarkPixels(page, QRect(100, 200, 3000, 100)), 0);
        EXPECT_EQ(DarkPixels(page, QRect(0, 0, 95, 490)), 0);
        EXPECT_EQ(DarkPixels(page, QRect(0, 0, 3490, 195)), 0);
        // One line of text: only the descenders reach below 300.
        EXPECT_EQ(DarkPixels(page, QRect(0, 330, 5100, 165)), 0);
        EXPECT_NEAR(qGray(page.pixel(500, 500)), Grey(qRgb(200, 30, 30)), 1);
    }
    // With notes: the summary at (100, 100), details wrapped from (100, 300)
    // and the picture from y 1200.
    snapshot.SetNotes(QStringLiteral("Summary line"),
                      QString(60, QLatin1Char('w')) + QLatin1Char(' ') + QString(60, QLatin1Char('w')));
    {
        // Notes push the picture down to y 1200. Its bottom row becomes 1200 + 3075 - 1 = 4274.
        const QImage page = RenderPage(snapshot);
        EXPECT_GT(DarkPixels(page, QRect(100, 100, 500, 100)), 0);
        EXPECT_EQ(DarkPixels(page, QRect(0, 0, 95, 1199)), 0);
        // The details start at (100, 300). The first 60-character word fills its line.
        EXPECT_GT(DarkPixels(page, QRect(100, 300, 4400, 120)), 0);
        // The long second word wrapped onto a line of its own.
        EXPECT_GT(DarkPixels(page, QRect(100, 420, 4400, 120)), 0);
        // Nothing dark lies right of x 4500 through y 1099, so the wrapping keeps the details left
        // of that line.
        EXPECT_EQ(DarkPixels(page, QRect(4500, 300, 600, 800)), 0);
        EXPECT_EQ(qGray(page.pixel(500, 1199)), 255);
        EXPECT_NEAR(qGray(page.pixel(500, 1200)), Grey(qRgb(200, 30, 30)), 1);
        EXPECT_NEAR(qGray(page.pixel(4599, 4274)), Grey(qRgb(200, 200, 30)), 1);
        EXPECT_EQ(qGray(page.pixel(4599, 4275)), 255);
    }
}

// plain is built before strView is set, so the two records differ only in the view description.
TEST(CSnapShot, APictureOfAChangedViewIsPrintedWithItsRecordBelowIt)
{
    TempFolder folder;
    CSnapshotRequest request =
        qvvtest::Request(qvvtest::WritePng(folder, "qvvs2.png", 640, 480), QStringLiteral("video-1.mp4"));
    request.strSourceSha256 = QString(64, QLatin1Char('a'));
    request.bFrameNoted = true;
    request.nFrame = 25;
    request.nFrameCount = 48;
    request.nMediaTime = 960;
    request.strClockTime = QStringLiteral("2015-06-11 15:45:03.000 (camera clock, from the file name)");
    CSnapShot plain(request);
    request.strView =
        QStringLiteral("Picture kept: as shown\nView: changed for viewing\nZoom rectangle: 160x120 at "
                       "40,30 of 640x480 source pixels (zoom 4.00)\nScaling: nearest pixel\n"
                       "Adjustments: brightness +20, contrast +0, gamma 1.00, saturation +0, "
                       "deinterlacing off");
    CSnapShot changed(request);
    ASSERT_TRUE(plain.LoadPicture());
    ASSERT_TRUE(changed.LoadPicture());
    // Both pictures stand where a plain one does (y 500 to 3575); only the
    // changed view's has lines below it: the identity (five lines) and the
    // view (five), lines of 110 from 3675.
    const QImage plainPage = RenderPage(plain);
    // Both pages keep the picture at its usual place, from y 500 to 3575.
    const QImage changedPage = RenderPage(changed);
    for (const QImage* pPage : {&plainPage, &changedPage})
        EXPECT_NEAR(qGray(pPage->pixel(500, 500)), Grey(qRgb(200, 30, 30)), 1);
    EXPECT_EQ(DarkPixels(plainPage, QRect(0, 3600, 5100, 3000)), 0);
    // The record below the picture starts 100 below the picture's end (3575 + 100 = 3675), with
    // lines every 110. Text on the tenth line (index 9) but none from 10*110 + 30 onward means
    // exactly ten lines.
    EXPECT_GT(DarkPixels(changedPage, QRect(100, 3675, 4000, 100)), 0);
    EXPECT_GT(DarkPixels(changedPage, QRect(100, 3675 + 9 * 110, 4000, 100)), 0);
    EXPECT_EQ(DarkPixels(changedPage, QRect(0, 3675 + 10 * 110 + 30, 5100, 1000)), 0);
    // The printed record also appears as ProvenanceText. It ends with the view text and includes
    // the source's SHA-256.
    EXPECT_TRUE(changed.ProvenanceText().endsWith(request.strView));
    EXPECT_TRUE(changed.ProvenanceText().contains(QStringLiteral("Source Video SHA-256: ") +
                                                  request.strSourceSha256));
}

// A 600 dpi Letter page with no margins gives the painter the same 5100x6600 coordinates that
// RenderPage uses, so the layout checked above carries over unchanged.
TEST(CSnapShot, ThePageDrawsIntoA600DpiPdf)
{
    TempFolder folder;
    CSnapShot snapshot(qvvtest::WritePng(folder, "qvvs0.png", 640, 480), QStringLiteral("video-1.mp4"), 1000);
    ASSERT_TRUE(snapshot.LoadPicture());
    snapshot.SetNotes(QStringLiteral("Summary line"), QStringLiteral("Details of the snapshot."));
    const QString strPdf = QString::fromStdString(folder.Path("page.pdf"));
    {
        QPdfWriter writer(strPdf);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        // The check on the device size runs before drawing. If the size differed, the coordinates
        // above would no longer apply.
        EXPECT_EQ(QRect(0, 0, writer.width(), writer.height()), QRect(0, 0, 5100, 6600));
        snapshot.DrawPage(painter, QRect(0, 0, writer.width(), writer.height()));
    }
    QFile pdf(strPdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    // Setting QVV_KEEP_PAGE to a path keeps a copy of the PDF for looking at by eye.
    if (const char* szKeep = std::getenv("QVV_KEEP_PAGE"))
        QFile::copy(strPdf, QString::fromLocal8Bit(szKeep));
}

// PrintTo is run once with no margins and once with 25 mm margins. The output is then read back
// with pdftotext, which reports each word's box in points.
TEST(CSnapShot, APrintedPageKeepsInsideThePrintableAreaUnderAHeadingNamingWhatItShows)
{
    TempFolder folder;
    CSnapshotRequest request =
        qvvtest::Request(qvvtest::WritePng(folder, "qvvs3.png", 640, 480), QStringLiteral("CAR12_0001.mp4"));
    request.strPackage = QStringLiteral("EXPORT-7");
    request.strCamera = QStringLiteral("front");
    request.bFrameNoted = true;
    request.nFrame = 25;
    request.nFrameCount = 48;
    CSnapShot snapshot(request);
    ASSERT_TRUE(snapshot.LoadPicture());
    snapshot.SetCreated(QDateTime(QDate(2015, 6, 12), QTime(9, 5, 7)).toSecsSinceEpoch());
    snapshot.SetNotes(QStringLiteral("Summary line"), QStringLiteral("Details of the snapshot."));
    // A PDF asked for without margins still keeps 10 mm; wider margins are
    // kept as asked.
    for (const double fMarginMm : {0.0, 25.0}) {
        SCOPED_TRACE(fMarginMm);
        const std::string strPdf = folder.Path("page.pdf");
        // HighResolution makes QPrinter use the output's full resolution rather than the screen's.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(strPdf));
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(fMarginMm, fMarginMm, fMarginMm, fMarginMm),
                                          QPageLayout::Millimeter));
        ASSERT_TRUE(snapshot.PrintTo(printer));
        // Only the zero-margin page is kept, because both runs write to the same file.
        if (const char* szKeep = std::getenv("QVV_KEEP_PRINTED_PAGE"); szKeep != nullptr && fMarginMm == 0.0)
            QFile::copy(QString::fromStdString(strPdf), QString::fromLocal8Bit(szKeep));
        // The test depends on the external pdftotext program. A nonzero exit status fails the test
        // and shows its error output.
        const qvvtest::ProgramRun run = qvvtest::RunProgram("pdftotext", {"-bbox", strPdf, "-"});
        ASSERT_EQ(run.status, 0) << run.err;
        const QString strBoxes = QString::fromStdString(run.out);
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""))
                .match(strBoxes);
        ASSERT_TRUE(page.hasMatch()) << run.out;
        // The margin is converted from millimetres to points: 10 mm is 10 * 72 / 25.4 = 28.35 pt,
        // and 25 mm is 70.87 pt. A margin under 10 mm is checked against 10 mm.
        const double fLeast = std::max(fMarginMm, 10.0) * 72.0 / 25.4;
        const double fRight = page.captured(1).toDouble() - fLeast;
        const double fBottom = page.captured(2).toDouble() - fLeast;
        QStringList arrWords;
        double fTopmost = 1e9;
        QString strTopmost;
        QRegularExpressionMatchIterator it =
            QRegularExpression(
                QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                               "yMax=\"([0-9.]+)\">([^<]*)</word>"))
                .globalMatch(strBoxes);
        while (it.hasNext()) {
            const QRegularExpressionMatch word = it.next();
            const QString strWord = word.captured(5);
            arrWords << strWord;
            // Every word's box must lie inside the kept margins on all four sides, with half a
            // point of slack for rounding in the reported boxes.
            EXPECT_GE(word.captured(1).toDouble(), fLeast - 0.5) << strWord.toStdString();
            EXPECT_GE(word.captured(2).toDouble(), fLeast - 0.5) << strWord.toStdString();
            EXPECT_LE(word.captured(3).toDouble(), fRight + 0.5) << strWord.toStdString();
            EXPECT_LE(word.captured(4).toDouble(), fBottom + 0.5) << strWord.toStdString();
            // The half-point slack means words on the same line do not displace the first one
            // found, so the topmost word is the first word of the top line.
            if (word.captured(2).toDouble() < fTopmost - 0.5) {
                fTopmost = word.captured(2).toDouble();
                strTopmost = strWord;
            }
        }
        // The heading comes first and names the package, camera, file and
        // frame; the time is ISO 8601.
        EXPECT_EQ(strTopmost, QStringLiteral("Package:"));
        for (const char* strWanted : {"EXPORT-7", "Camera:", "front", "File:", "CAR12_0001.mp4", "Summary"})
            EXPECT_TRUE(arrWords.contains(QString::fromLatin1(strWanted))) << strWanted;
        // The words are joined with no spaces, so the timestamp is still found if pdftotext splits
        // it into several words.
        EXPECT_TRUE(arrWords.join(QString()).contains(QStringLiteral("2015-06-12T09:05:07")))
            << arrWords.join(QLatin1Char(' ')).toStdString();
    }
}

namespace {

// Answers the save dialog with a name in the folder.
std::unique_ptr<qvvtest::ModalCloser> AnswerSaveDialog(const QString& strPath)
{
    // The closer acts on the first modal QFileDialog. It checks the title and the default suffix,
    // then types the whole path and accepts.
    return std::make_unique<qvvtest::ModalCloser>(
        [strPath](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pDialog, nullptr);
            EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Save As:"));
            EXPECT_EQ(pDialog->defaultSuffix(), QStringLiteral("jpg"));
            // The name typed in full: the dialog's folder view loads on its own
            // time and would otherwise clear a name chosen before it is done.
            auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(pName, nullptr);
            pName->setText(strPath);
            // Accepting returns control from the modal dialog to SaveAs, which goes on with the
            // chosen name.
            static_cast<QDialog*>(pDialog)->accept();
        },
        "QFileDialog");
}

} // namespace

// The chosen "picture.PNG" becomes picture.jpg, which already exists. Answering No leaves the
// other file's bytes alone, and Yes replaces them with a JPEG.
TEST(CSnapShot, SaveAsAsksBeforeAChangedNameReplacesAFileAndReportsFailure)
{
    TempFolder folder;
    CSnapShot snapshot(qvvtest::WritePng(folder, "qvvs0.png", 64, 48));
    ASSERT_TRUE(snapshot.LoadPicture());
    const std::string strJpg = folder.File("picture.jpg", "someone else's picture");
    const QString strChosen = QString::fromStdString(folder.Path("picture.PNG"));
    auto readJpg = [&] {
        QFile file(QString::fromStdString(strJpg));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // "picture.PNG" becomes picture.jpg, which exists: No keeps it.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        auto pSave = AnswerSaveDialog(strChosen);
        std::unique_ptr<qvvtest::ModalCloser> pQuestion;
        // The timer fires inside the modal loops that SaveAs runs. The closer for the question is
        // created only after the save dialog has been seen, so it answers the box that follows the
        // dialog.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pSave->Seen() && !pQuestion) {
                pQuestion = std::make_unique<qvvtest::ModalCloser>(
                    [answer](QWidget* pModal) {
                        auto* pBox = qobject_cast<QMessageBox*>(pModal);
                        ASSERT_NE(pBox, nullptr);
                        pBox->button(answer)->click();
                    },
                    "QMessageBox");
            }
        });
        poll.start();
        // SaveAs returns only after the dialog and any question are closed, so all the checks
        // below see the final result.
        snapshot.SaveAs(nullptr, {});
        ASSERT_TRUE(pSave->Seen());
        ASSERT_TRUE(pQuestion && pQuestion->Seen());
        EXPECT_TRUE(pQuestion->Text().contains(QStringLiteral("already exists")));
        if (answer == QMessageBox::No)
            EXPECT_EQ(readJpg(), QByteArray("someone else's picture"));
        else
            EXPECT_TRUE(readJpg().startsWith("\xff\xd8\xff"));
    }
    // Neither answer ever creates a file under the name as typed.
    EXPECT_FALSE(QFile::exists(strChosen));

    // A write that fails: a message, the file and the snapshot as they were.
    QFile::remove(QString::fromStdString(strJpg));
    const std::string strTiff = folder.Path("big.tiff");
    auto pSave = AnswerSaveDialog(QString::fromStdString(strTiff));
    std::unique_ptr<qvvtest::ModalCloser> pError;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pSave->Seen() && !pError)
            pError = std::make_unique<qvvtest::ModalCloser>(std::function<void(QWidget*)>{}, "QMessageBox");
    });
    poll.start();
    // The writing process may create files of at most 100 bytes, far smaller than the TIFF.
    // SIGXFSZ is ignored so that going over the limit makes the write fail instead of killing the
    // test process. Both the limit and the handler are restored straight after.
    struct rlimit oldLimit;
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    struct sigaction ignore = {}, oldAction = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldAction);
    struct rlimit limit = oldLimit;
    limit.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    snapshot.SaveAs(nullptr, {});
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::sigaction(SIGXFSZ, &oldAction, nullptr);
    ASSERT_TRUE(pError && pError->Seen());
    EXPECT_EQ(pError->Title(), QStringLiteral("Error!"));
    EXPECT_TRUE(pError->Text().startsWith(QStringLiteral("Unable to save snapshot to:\n") +
                                          QString::fromStdString(strTiff)));
    // Listing hidden files too shows that the failed save left no partial or temporary file
    // behind. Only the snapshot's own PNG remains.
    EXPECT_EQ(QDir(QString::fromStdString(folder.Root())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("qvvs0.png")});
    // The snapshot's file is still there and decodes after the failure.
    EXPECT_TRUE(snapshot.LoadPicture());
}

// The proposed name is the recording's base name plus "_f" and the frame number, with the
// extension of the type saved last. With no stored type it is jpg.
TEST(CSnapShot, SaveAsProposesTheRecordingAndFrameInTheTypeLastSavedAndSaysWhereItSaved)
{
    TempFolder folder;
    // The stored type is cleared before and after the test, so each run starts from jpg and leaves
    // no setting behind for other tests.
    QSettings().remove(QString::fromLatin1(SettingsKeys::kSnapshotSaveType));
    CSnapshotRequest request = qvvtest::Request(qvvtest::WritePng(folder, "qvvs0.png", 64, 48));
    request.strSourcePath = QStringLiteral("/pkg/E/BWC21_20150611154500_0001.mp4");
    request.strSourceName = QStringLiteral("BWC21_20150611154500_0001.mp4");
    request.bFrameNoted = true;
    request.nFrame = 17;
    request.nFrameCount = 250;
    // The viewer takes ownership of the record.
    CSnapShotWnd viewer(std::make_unique<CSnapShot>(request), nullptr, 0, {});
    ASSERT_TRUE(viewer.Snapshot()->LoadPicture());
    QSignalSpy saved(&viewer, &CSnapShotWnd::Saved);

    // What the dialog proposes, then the name given in the folder.
    const auto saveAs = [&](const QString& strType) {
        QString strProposed;
        QString strFilter;
        qvvtest::ModalCloser closer(
            [&](QWidget* pModal) {
                auto* pDialog = qobject_cast<QFileDialog*>(pModal);
                ASSERT_NE(pDialog, nullptr);
                auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(pName, nullptr);
                strProposed = pName->text();
                strFilter = pDialog->selectedNameFilter();
                pName->setText(QString::fromStdString(folder.Path("still.")) + strType);
                static_cast<QDialog*>(pDialog)->accept();
            },
            "QFileDialog");
        viewer.SaveAs();
        return std::pair(strProposed, strFilter);
    };
    // No type stored yet, so jpg is proposed. Saving as png emits Saved with that path and makes
    // png the next proposal.
    EXPECT_EQ(saveAs(QStringLiteral("png")), std::pair(QStringLiteral("BWC21_20150611154500_0001_f17.jpg"),
                                                       QStringLiteral("JPG File (*.jpg)")));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0][0].toString(), QString::fromStdString(folder.Path("still.png")));
    // The type chosen last is proposed next.
    EXPECT_EQ(saveAs(QStringLiteral("tiff")), std::pair(QStringLiteral("BWC21_20150611154500_0001_f17.png"),
                                                        QStringLiteral("PNG File (*.png)")));
    // After the tiff save, tiff is proposed, which shows the last choice always wins.
    EXPECT_EQ(saveAs(QStringLiteral("jpg")).first, QStringLiteral("BWC21_20150611154500_0001_f17.tiff"));
    // Each of the three saves emitted Saved once.
    EXPECT_EQ(saved.size(), 3);
    // Without a recording or a frame, the name says only what is known.
    EXPECT_EQ(CSnapShot(QStringLiteral("/nonexistent/s.png")).ProposedName(QStringLiteral("jpg")),
              QStringLiteral("snapshot.jpg"));
    QSettings().remove(QString::fromLatin1(SettingsKeys::kSnapshotSaveType));
}
