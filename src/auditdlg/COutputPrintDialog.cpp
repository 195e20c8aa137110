#include "auditdlg/COutputPrintDialog.h"

#include "library/COutputGuard.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPrinter>
#include <QStandardPaths>

#include <sys/stat.h>

COutputPrintDialog::COutputPrintDialog(QPrinter* pPrinter, const QStringList& arrEvidenceFolders,
                                       QWidget* pParent)
    : QPrintDialog(pPrinter, pParent), m_arrEvidenceFolders(arrEvidenceFolders)
{
    // Qt's own check of a file to print to asks whether to overwrite it, and
    // opens it to see whether it can be written, before the dialog is
    // accepted: OK comes here first.
    if (auto* pButtons = findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        disconnect(pButtons, &QDialogButtonBox::accepted, this, nullptr);
        connect(pButtons, &QDialogButtonBox::accepted, this, &COutputPrintDialog::OnOk);
    }
}

QString COutputPrintDialog::Refusal(const QString& strPath, const QStringList& arrEvidenceFolders)
{
    // The first folder is the open package, the others hold the video being
    // played; the folders above either that hold a package marker or a
    // checksum list are kept as well.
    COutputGuard guard;
    for (qsizetype i = 0; i < arrEvidenceFolders.size(); ++i) {
        if (i == 0)
            guard.KeepPackage(arrEvidenceFolders[i].toStdString());
        else
            guard.KeepFolder(arrEvidenceFolders[i].toStdString());
    }
    const auto found = guard.Find(strPath.toStdString());
    if (found == guard.None())
        return {};
    const QString strFolder = QString::fromStdString(found->strFolder);
    switch (found->reason) {
    case COutputGuard::Reason::package:
        return QStringLiteral("%1\nlies inside the open package folder\n%2\n\nThe package is evidence: "
                              "nothing is ever written into it. Choose a place outside it.")
            .arg(strPath, strFolder);
    case COutputGuard::Reason::markedFolder:
        return QStringLiteral("%1\nlies inside\n%2\nwhich holds %3: it is a package, above the evidence open."
                              "\n\nThe package is evidence: nothing is ever written into it. Choose a place "
                              "outside it.")
            .arg(strPath, strFolder, QFileInfo(QString::fromStdString(found->strMark)).fileName());
    case COutputGuard::Reason::recordingFolder:
    case COutputGuard::Reason::evidenceFolder:
        break;
    }
    return QStringLiteral("%1\nlies inside the folder of the video being played\n%2\n\nThe folder "
                          "holds evidence: nothing is ever written into it. Choose a place outside it.")
        .arg(strPath, strFolder);
}

void COutputPrintDialog::Warn(const QString& strText)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), strText, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool COutputPrintDialog::IsFileTaken(const QString& strFile)
{
    const QString strPath = QDir::cleanPath(QDir::current().absoluteFilePath(strFile));
    if (const QString strRefusal = Refusal(strPath, m_arrEvidenceFolders); !strRefusal.isEmpty()) {
        Warn(strRefusal);
        return false;
    }
    // The name itself, not what a link there leads to: a link is replaced.
    struct stat status {};
    if (::lstat(QFile::encodeName(strPath).constData(), &status) != 0)
        return true;
    if (S_ISDIR(status.st_mode)) {
        Warn(QStringLiteral("%1\nis a folder. Choose a file name.").arg(strPath));
        return false;
    }
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        Warn(QStringLiteral("%1\nis not a regular file. Choose another name.").arg(strPath));
        return false;
    }
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("%1\nalready exists.\nDo you want to replace it?").arg(strPath),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void COutputPrintDialog::OnOk()
{
    // The name field is enabled only while a file is the printer.
    const auto* pName = findChild<QLineEdit*>(QStringLiteral("filename"));
    if (pName != nullptr && pName->isEnabled()) {
        if (IsFileTaken(pName->text()))
            accept();
        return;
    }
    // A printer: Qt's own checks of its options, which accept the dialog.
    if (!QMetaObject::invokeMethod(this, "_q_checkFields"))
        accept();
}

void COutputPrintDialog::done(int nResult)
{
    // The dialog has put the user's choice into the printer by now.
    if (nResult == QDialog::Accepted && printer()->outputFormat() == QPrinter::PdfFormat) {
        const QString strRefusal = Refusal(printer()->outputFileName(), m_arrEvidenceFolders);
        if (!strRefusal.isEmpty()) {
            Warn(strRefusal);
            return;
        }
    }
    QPrintDialog::done(nResult);
}

QString COutputPrintDialog::ProposedPath(const QString& strFileName, const QStringList& arrEvidenceFolders)
{
    const QString arrFolders[] = {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                  QDir::homePath(), QDir::tempPath()};
    for (const QString& strFolder : arrFolders) {
        if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
            continue;
        const QString strPath = QDir(strFolder).absoluteFilePath(strFileName);
        if (Refusal(strPath, arrEvidenceFolders).isEmpty())
            return strPath;
    }
    return {};
}

void COutputPrintDialog::ProposeFileName(const QString& strFileName)
{
    // The dialog's own proposal is the current folder (or home) and the
    // document's name: inside the package when the program was started there.
    if (printer()->outputFileName().isEmpty())
        m_strProposal = ProposedPath(strFileName, m_arrEvidenceFolders);
}

void COutputPrintDialog::setVisible(bool bVisible)
{
    // Showing fills the dialog's fields from the printer anew; the proposal
    // goes in after that, whichever printer is chosen (a file chosen later
    // keeps the name field's text).
    QPrintDialog::setVisible(bVisible);
    if (!bVisible || m_strProposal.isEmpty())
        return;
    if (auto* pName = findChild<QLineEdit*>(QStringLiteral("filename")))
        pName->setText(m_strProposal);
    m_strProposal.clear();
}
