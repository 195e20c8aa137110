// The print dialog of the program's outputs: a PDF file inside the package
// is refused with a message, and the dialog stays open for another choice.

#include "auditdlg/COutputPrintDialog.h"

#include "support/TempFolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Answers every message box that shows, noting its text: with the button
// given, or by closing it.
class BoxCloser {
  public:
    // Polls every 20 ms for a box instead of waiting on a signal, so it acts only while the test
    // spins events (qWaitFor, qWait or a modal loop). With the default NoButton, button() finds no
    // such button and returns null, so the box is closed instead of answered.
    explicit BoxCloser(QMessageBox::StandardButton answer = QMessageBox::NoButton) : m_answer(answer)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_arrTexts << pBox->text();
                if (QAbstractButton* pButton = pBox->button(m_answer))
                    pButton->click();
                else
                    pBox->close();
            }
        });
        m_timer.start();
    }
    // The texts are kept in the order the boxes showed. Tests count them to prove that exactly one
    // box appeared.
    QStringList m_arrTexts;

  private:
    QMessageBox::StandardButton m_answer;
    // The timer is destroyed with the closer, which ends the polling. The lambda captures this, so
    // the closer must outlive every event spin that could fire it.
    QTimer m_timer;
};

TEST(OutputPrintDialog, APdfInsideThePackageIsRefusedAndTheDialogStaysOpen)
{
    const qvvtest::TempFolder folder;
    const QString strPackage = QString::fromStdString(folder.Folder("pkg/EVT"));
    // strInside reaches the package through "into" rather than through the "pkg" folder the dialog
    // is given. The refusal therefore has to hold for a path that names the package by another
    // route.
    folder.Link("into", "pkg");
    const QString strInside = QString::fromStdString(folder.Path("into/EVT/report.pdf"));
    const QString strOutside = QString::fromStdString(folder.Path("report.pdf"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strInside);
    COutputPrintDialog dialog(&printer, {QString::fromStdString(folder.Path("pkg"))});
    // open() returns at once, unlike exec(), so the test goes on while the dialog is shown.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The closer is made only after the dialog is exposed, so the first text it notes is the one
    // raised by accept().
    BoxCloser closer;
    dialog.accept();
    // qWaitFor spins the event loop, which lets the closer's timer find the box. The wait is
    // bounded at 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.m_arrTexts.isEmpty(); }, 5000));
    EXPECT_TRUE(closer.m_arrTexts.front().contains(QStringLiteral("inside the open package folder")))
        << closer.m_arrTexts.front().toStdString();
    // The message quotes the path as it was given, through the link, not a resolved one.
    EXPECT_TRUE(closer.m_arrTexts.front().contains(strInside));
    EXPECT_TRUE(dialog.isVisible());
    // A refusal leaves the dialog shown and not accepted, so the user can pick another place.
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // Another name outside: taken.
    auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(pName, nullptr);
    pName->setText(strOutside);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(printer.outputFileName(), strOutside);
    // There is still only one text: the outside name raised no box, because no file exists there
    // to overwrite.
    EXPECT_EQ(closer.m_arrTexts.size(), 1);
    // The refused path was never created, not even as an empty file.
    EXPECT_FALSE(QFile::exists(strInside));
}

TEST(OutputPrintDialog, TheRefusalNamesThePlaceAndTheFolderForWhatItIs)
{
    const qvvtest::TempFolder folder;
    const QString strPackage = QString::fromStdString(folder.Folder("pkg"));
    const QString strVideos = QString::fromStdString(folder.Folder("videos"));
    const QString strInPackage = strPackage + "/a.pdf";
    const QString strInVideos = strVideos + "/a.pdf";
    const QString strPackageText = "\nlies inside the open package folder\n" + strPackage +
                                   "\n\nThe package is evidence: nothing is ever written into it. Choose a "
                                   "place outside it.";
    const QString strVideosText = "\nlies inside the folder of the video being played\n" + strVideos +
                                  "\n\nThe folder holds evidence: nothing is ever written into it. Choose a "
                                  "place outside it.";
    // The position in arrFolders decides the wording. The first entry is worded as the package and
    // the second as the folder of the video being played. An empty first entry still leaves the
    // second worded as the video folder. A path outside every folder, or an empty list, gives an
    // empty refusal, which means the name is taken.
    const struct {
        QString strPath;
        QStringList arrFolders;
        QString strExpected;
    } arrCases[] = {
        {strInPackage, {strPackage}, strInPackage + strPackageText},
        {strInPackage, {strPackage, strVideos}, strInPackage + strPackageText},
        // A video opened outside any package: its folder is no package.
        {strInVideos, {strPackage, strVideos}, strInVideos + strVideosText},
        {strInVideos, {QString(), strVideos}, strInVideos + strVideosText},
        {QString::fromStdString(folder.Path("a.pdf")), {strPackage, strVideos}, QString()},
        {strInPackage, {}, QString()},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(COutputPrintDialog::Refusal(c.strPath, c.arrFolders), c.strExpected)
            << c.strPath.toStdString() << " " << c.arrFolders.join('|').toStdString();
}

// OK as the user presses it, in a dialog printing to strFile.
struct FileDialogRun {
    // Declared before pDialog, so the printer is built first and destroyed last; the dialog holds
    // &printer for its whole life.
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<COutputPrintDialog> pDialog;
    FileDialogRun(const QString& strFile, const QStringList& arrFolders)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(strFile);
        pDialog = std::make_unique<COutputPrintDialog>(&printer, arrFolders);
        pDialog->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pDialog.get()));
    }
    void PressOk()
    {
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(pButtons, nullptr);
        // Clicks the real OK button, so the check runs on the path a user takes rather than
        // through a direct accept().
        pButtons->button(QDialogButtonBox::Ok)->click();
    }
};

TEST(OutputPrintDialog, TheFileIsCheckedBeforeAnythingIsAskedAndNeverOpened)
{
    const qvvtest::TempFolder folder;
    const QString strPackage = QString::fromStdString(folder.Folder("pkg/EVT"));
    const std::string strKept = folder.File("pkg/EVT/report.pdf", "evidence");
    const std::string strFifo = folder.Path("fifo.pdf");
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    // A reader on the FIFO, so that a writer that opens it is not held.
    const int nReader = ::open(strFifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(nReader, 0);
    const struct {
        std::string strFile;
        QString strFirstText;
    } arrCases[] = {
        // An existing file inside the package: refused at once, nothing asked.
        {strKept, QStringLiteral("lies inside the open package folder")},
        {folder.Path("fifo.pdf"), QStringLiteral("is not a regular file")},
        {folder.Folder("out"), QStringLiteral("is a folder")},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.strFile);
        FileDialogRun run(QString::fromStdString(c.strFile), {QString::fromStdString(folder.Path("pkg"))});
        // Answers Yes, so an overwrite question asked before the check would be followed by a
        // second box or by acceptance. Exactly one box shows that the refusal comes first.
        BoxCloser closer(QMessageBox::Yes);
        run.PressOk();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.m_arrTexts.isEmpty(); }, 5000));
        // Gives a possible second box time to appear and be noted before the count.
        QTest::qWait(100);
        ASSERT_EQ(closer.m_arrTexts.size(), 1) << closer.m_arrTexts.join('|').toStdString();
        EXPECT_TRUE(closer.m_arrTexts.front().contains(c.strFirstText))
            << closer.m_arrTexts.front().toStdString();
        EXPECT_TRUE(run.pDialog->isVisible());
        EXPECT_NE(run.pDialog->result(), QDialog::Accepted);
    }
    // With no writer left, the read returns 0; with a writer still open and nothing written, it
    // returns -1. Any positive count would mean bytes reached the FIFO.
    char buffer[16] = {};
    EXPECT_LE(::read(nReader, buffer, sizeof buffer), 0); // nothing was written into the FIFO
    ::close(nReader);
    // The existing file inside the package still holds its first content.
    EXPECT_EQ(qvvtest::ReadFile(strKept), "evidence");

    // A file outside that exists: the program asks, and "No" keeps it.
    const std::string strOld = folder.File("old.pdf", "old");
    // No first, then Yes, each with a fresh dialog and closer. Only Yes ends in acceptance.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        FileDialogRun run(QString::fromStdString(strOld), {QString::fromStdString(folder.Path("pkg"))});
        BoxCloser closer(answer);
        run.PressOk();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.m_arrTexts.isEmpty(); }, 5000));
        QTest::qWait(100);
        ASSERT_EQ(closer.m_arrTexts.size(), 1);
        EXPECT_TRUE(closer.m_arrTexts.front().contains(QStringLiteral("already exists")));
        EXPECT_EQ(run.pDialog->result() == QDialog::Accepted, answer == QMessageBox::Yes);
        EXPECT_EQ(qvvtest::ReadFile(strOld), "old"); // the dialog itself writes nothing
    }
}

} // namespace
