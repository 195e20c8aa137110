// The "SnapShot Notes" dialog: its three ways out and its picture area.

#include "SnapshotTestSupport.h"

#include "snapshots/CImageStatic.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotPreviewDlg.h"
#include "snapshots/CValidationEdit.h"

#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

using qvvtest::TempFolder;

namespace {

// Ways of leaving the dialog that EditAndLeave can take: the Close button, Escape, Return, and
// closing the window.
enum class WayOut { CloseButton, Escape, Enter, CloseBox };

// Opens the dialog on a snapshot with notes, replaces them, leaves the given
// way and returns the snapshot's notes afterwards.
std::pair<QString, QString> EditAndLeave(CSnapShot& snapshot, WayOut way)
{
    // Old notes are set on every call, so each way out starts from the same text, and the result
    // does not depend on what an earlier call stored.
    snapshot.SetNotes(QStringLiteral("old summary"), QStringLiteral("old details"));
    CSnapShotPreviewDlg dialog(&snapshot, {});
    // A zero-delay timer fires only once exec below runs the dialog's loop, so the fields are
    // checked, edited and left while the dialog is open.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.SummaryEdit()->GetText(), QStringLiteral("old summary"));
        EXPECT_EQ(dialog.DetailsEdit()->GetText(), QStringLiteral("old details"));
        dialog.SummaryEdit()->SetText(QStringLiteral("new summary"));
        dialog.DetailsEdit()->SetText(QStringLiteral("new\ndetails"));
        switch (way) {
        case WayOut::CloseButton:
            QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
            break;
        case WayOut::Escape:
            QTest::keyClick(dialog.DetailsEdit(), Qt::Key_Escape);
            break;
        case WayOut::Enter:
            QTest::keyClick(dialog.SummaryEdit(), Qt::Key_Return);
            break;
        case WayOut::CloseBox:
            dialog.close();
            break;
        }
    });
    // Returns once a way out has closed the dialog; the notes are read only after that.
    dialog.exec();
    return {snapshot.Summary(), snapshot.Details()};
}

} // namespace

TEST(CSnapShotPreviewDlg, CloseEscAndTheCloseBoxStoreTheNotesEnterDropsThem)
{
    TempFolder folder;
    CSnapShot snapshot(qvvtest::WritePng(folder, "qvvs0.png", 64, 48));
    const std::pair<QString, QString> stored{QStringLiteral("new summary"), QStringLiteral("new\ndetails")};
    const std::pair<QString, QString> kept{QStringLiteral("old summary"), QStringLiteral("old details")};
    EXPECT_EQ(EditAndLeave(snapshot, WayOut::CloseButton), stored);
    EXPECT_EQ(EditAndLeave(snapshot, WayOut::Escape), stored);
    EXPECT_EQ(EditAndLeave(snapshot, WayOut::CloseBox), stored);
    // Only Enter gives back the old notes: the edits in the fields are dropped rather than stored.
    EXPECT_EQ(EditAndLeave(snapshot, WayOut::Enter), kept);
}

TEST(CSnapShotPreviewDlg, TheLayoutLimitsAndThePictureCentredOnBlack)
{
    TempFolder folder;
    // The source name carries markup, so the provenance check below shows it is kept as plain text
    // and not rendered.
    CSnapshotRequest request = qvvtest::Request(qvvtest::WritePng(folder, "qvvs0.png", 640, 480),
                                                QStringLiteral("<i>v</i>.mp4"), 1040);
    request.bFrameNoted = true;
    request.nFrame = 27;
    request.nFrameCount = 250;
    CSnapShot snapshot(request);
    CSnapShotPreviewDlg dialog(&snapshot, {});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SnapShot Notes"));
    EXPECT_EQ(dialog.size(), QSize(505, 594));
    EXPECT_EQ(dialog.Picture()->geometry(), QRect(10, 11, 484, 256));
    // The provenance between the picture and the notes, read only, as the
    // plain text it is.
    EXPECT_EQ(dialog.Provenance().toPlainText(), snapshot.ProvenanceText());
    EXPECT_TRUE(dialog.Provenance().toPlainText().startsWith(QStringLiteral("Source Video: <i>v</i>.mp4\n")));
    EXPECT_TRUE(dialog.Provenance().isReadOnly());
    EXPECT_GT(dialog.Provenance().geometry().top(), dialog.Picture()->geometry().bottom());
    EXPECT_LT(dialog.Provenance().geometry().bottom(), dialog.SummaryEdit()->geometry().top());
    EXPECT_EQ(dialog.SummaryEdit()->GetMaxLength(), 45);
    EXPECT_EQ(dialog.DetailsEdit()->GetMaxLength(), 500);
    EXPECT_FALSE(dialog.PrintButton()->isDefault() || dialog.CloseButton()->isDefault());
    // 640 x 480 in 484 x 256: 341 x 256, centred: (71, 0).
    EXPECT_EQ(dialog.Picture()->PictureRect(), QRect(71, 0, 341, 256));
    dialog.show();
    const QImage image = dialog.Picture()->grab().toImage();
    // 71 + 341 = 412, so columns 70 and 412 sit just outside the picture and must be black. (71,
    // 0) and (411, 255) are its first and last pixels, in the test picture's colours there.
    EXPECT_EQ(image.pixel(70, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(71, 0), qRgb(200, 30, 30));
    EXPECT_EQ(image.pixel(411, 255), qRgb(200, 200, 30));
    EXPECT_EQ(image.pixel(412, 100), qRgb(0, 0, 0));
    // With QVV_KEEP_DIALOG set to a path, a grab of the whole dialog is saved there.
    if (const char* szKeep = std::getenv("QVV_KEEP_DIALOG"))
        dialog.grab().save(QString::fromLocal8Bit(szKeep));
}

TEST(CSnapShotPreviewDlg, PrintStoresTheNotesPrintsOnePageAndStaysOpen)
{
    TempFolder folder;
    CSnapShot snapshot(qvvtest::WritePng(folder, "qvvs0.png", 640, 480));
    const QString strPdf = QString::fromStdString(folder.Path("printed.pdf"));
    CSnapShotPreviewDlg dialog(&snapshot, {});
    bool bOpenAfterPrint = false;
    std::unique_ptr<qvvtest::ModalCloser> pPrinterCloser;
    // Runs inside exec: the summary is set, Print is clicked, and Return finally ends the loop.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.SummaryEdit()->SetText(QStringLiteral("printed summary"));
        // The print dialog answers with a PDF file as its printer.
        pPrinterCloser = std::make_unique<qvvtest::ModalCloser>([&](QWidget* pModal) {
            // The callback takes the modal widget as the print dialog, checks the document name
            // and a range of exactly one page, and then accepts it.
            auto* pPrint = qobject_cast<QPrintDialog*>(pModal);
            ASSERT_NE(pPrint, nullptr);
            EXPECT_EQ(pPrint->printer()->docName(), QStringLiteral("snapshot"));
            EXPECT_EQ(pPrint->minPage(), 1);
            EXPECT_EQ(pPrint->maxPage(), 1);
            pPrint->printer()->setOutputFormat(QPrinter::PdfFormat);
            pPrint->printer()->setOutputFileName(strPdf);
            pPrint->done(QDialog::Accepted);
        });
        QTest::mouseClick(dialog.PrintButton(), Qt::LeftButton);
        // Taken after the click returns, still inside the timer: printing must leave the dialog
        // shown.
        bOpenAfterPrint = dialog.isVisible();
        EXPECT_EQ(snapshot.Summary(), QStringLiteral("printed summary"));
        // The new summary is then dropped by Return, so a stored summary equal to the printed one
        // shows that Print stored the notes.
        dialog.SummaryEdit()->SetText(QStringLiteral("dropped"));
        QTest::keyClick(dialog.SummaryEdit(), Qt::Key_Return);
    });
    dialog.exec();
    EXPECT_TRUE(bOpenAfterPrint);
    ASSERT_TRUE(pPrinterCloser && pPrinterCloser->Seen());
    EXPECT_EQ(snapshot.Summary(), QStringLiteral("printed summary"));
    QFile pdf(strPdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Page objects are counted with each character that may follow the name, so /Type /Pages, the
    // page tree, does not match.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one page";
}
