// The print dialog of the program's outputs: a PDF file inside the package
// is refused with a message, and the dialog stays open for another choice.

#include "auditdlg/COutputPrintDialog.h"

#include "support/TempFolder.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Closes every message box that shows, noting its text.
class BoxCloser {
  public:
    BoxCloser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_arrTexts << pBox->text();
                pBox->close();
            }
        });
        m_timer.start();
    }
    QStringList m_arrTexts;

  private:
    QTimer m_timer;
};

TEST(OutputPrintDialog, APdfInsideThePackageIsRefusedAndTheDialogStaysOpen)
{
    const qvvtest::TempFolder folder;
    const QString strPackage = QString::fromStdString(folder.Folder("pkg/EVT"));
    folder.Link("into", "pkg");
    const QString strInside = QString::fromStdString(folder.Path("into/EVT/report.pdf"));
    const QString strOutside = QString::fromStdString(folder.Path("report.pdf"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strInside);
    COutputPrintDialog dialog(&printer, {QString::fromStdString(folder.Path("pkg"))});
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    BoxCloser closer;
    dialog.accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.m_arrTexts.isEmpty(); }, 5000));
    EXPECT_TRUE(closer.m_arrTexts.front().contains(QStringLiteral("inside the open package folder")))
        << closer.m_arrTexts.front().toStdString();
    EXPECT_TRUE(closer.m_arrTexts.front().contains(strInside));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // Another name outside: taken.
    auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(pName, nullptr);
    pName->setText(strOutside);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(printer.outputFileName(), strOutside);
    EXPECT_EQ(closer.m_arrTexts.size(), 1);
    EXPECT_FALSE(QFile::exists(strInside));
}

TEST(OutputPrintDialog, TheRefusalNamesThePlaceAndTheFolder)
{
    const qvvtest::TempFolder folder;
    const QString strPackage = QString::fromStdString(folder.Folder("pkg"));
    const QString strInside = strPackage + "/a.pdf";
    EXPECT_EQ(COutputPrintDialog::Refusal(strInside, {strPackage}),
              strInside + "\nlies inside the open package folder\n" + strPackage +
                  "\n\nThe package is evidence: nothing is ever written into it. Choose a place outside it.");
    EXPECT_EQ(COutputPrintDialog::Refusal(QString::fromStdString(folder.Path("a.pdf")), {strPackage}),
              QString());
    EXPECT_EQ(COutputPrintDialog::Refusal(strInside, {}), QString());
}

} // namespace
