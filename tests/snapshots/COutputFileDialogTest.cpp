// Saving a snapshot from its viewer on the "Snapshots" page: a name inside
// the folders the page is given as evidence is refused with a message and
// the save dialog stays open; a name outside is saved.

#include "SnapshotTestSupport.h"

#include "library/CPackage.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

using qvvtest::TempFolder;

TEST(OutputFileDialog, SavingASnapshotIntoThePackageIsRefusedAndTheDialogStaysOpen)
{
    TempFolder folder;
    auto pSnapshot = std::make_unique<CSnapShot>(qvvtest::WritePng(folder, "qvvs0.png", 64, 48));
    ASSERT_TRUE(pSnapshot->LoadPicture());
    const std::string strPackage = folder.Folder("pkg/EVT");
    const std::string strLog = folder.File("pkg/EVT/EVT.qvva", "the log");
    CThumbnailListCtrl page;
    CPackage package;
    page.SetPackage(&package);
    CSnapShotWnd* pViewer = page.AddSnapshot(std::move(pSnapshot));
    // The package is opened after the viewer was made: the folders are the
    // package's as they are when the dialog opens.
    package.SetFolder(folder.Path("pkg"));
    folder.Link("into", "pkg/EVT");
    const QString strOutside = QString::fromStdString(folder.Path("saved.png"));

    // Each name is typed into the dialog in turn; every message box is noted
    // and closed.
    const QStringList arrNames = {QString::fromStdString(strLog),
                                  QString::fromStdString(folder.Path("into/x.jpg")), strOutside};
    int nNext = 0;
    int nDialogs = 0;
    bool bAccepting = false;
    QFileDialog* pSeen = nullptr;
    QStringList arrBoxes;
    QTimer driver;
    driver.setInterval(30);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            // Each box once (one box may live at the place of the last).
            if (!pBox->property("noted").toBool()) {
                pBox->setProperty("noted", true);
                arrBoxes << pBox->text();
            }
            pBox->close();
            return;
        }
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (pDialog == nullptr || !pDialog->isVisible() || bAccepting)
            return;
        // Still open with every name used: given up, so the test ends.
        if (nNext >= arrNames.size()) {
            static_cast<QDialog*>(pDialog)->reject();
            return;
        }
        if (pDialog != pSeen) {
            pSeen = pDialog;
            ++nDialogs;
        }
        // Queued: a refusal's box runs its own loop, in which this timer
        // must go on firing. The name is chosen just before: the dialog's
        // folder view loads on its own time and may clear it.
        bAccepting = true;
        QMetaObject::invokeMethod(
            pDialog,
            [pDialog, strName = arrNames[nNext++], &bAccepting] {
                bAccepting = false;
                // Typed in full, with nothing left selected in the folder view.
                for (auto* pView : pDialog->findChildren<QAbstractItemView*>())
                    if (pView->selectionModel() != nullptr)
                        pView->selectionModel()->clear();
                auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(pName, nullptr);
                pName->setText(strName);
                static_cast<QDialog*>(pDialog)->accept();
            },
            Qt::QueuedConnection);
    });
    driver.start();
    pViewer->SaveAs();

    EXPECT_EQ(nNext, 3);
    EXPECT_EQ(nDialogs, 1) << "the dialog stayed open for the next name";
    ASSERT_EQ(arrBoxes.size(), 2) << arrBoxes.join(QStringLiteral(" | ")).toStdString();
    for (const QString& strBox : arrBoxes)
        EXPECT_TRUE(strBox.contains(QStringLiteral("inside the open package folder")))
            << strBox.toStdString();
    EXPECT_EQ(qvvtest::ReadFile(strLog), "the log");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Path("pkg/EVT/x.jpg"))));
    EXPECT_TRUE(QFile::exists(strOutside));
}
