#include "auditdlg/COutputPrintDialog.h"

#include "common/OutputPlace.h"

#include <QMessageBox>
#include <QPrinter>

COutputPrintDialog::COutputPrintDialog(QPrinter* pPrinter, const QStringList& arrEvidenceFolders,
                                       QWidget* pParent)
    : QPrintDialog(pPrinter, pParent), m_arrEvidenceFolders(arrEvidenceFolders)
{
}

QString COutputPrintDialog::Refusal(const QString& strPath, const QStringList& arrEvidenceFolders)
{
    for (const QString& strFolder : arrEvidenceFolders) {
        if (IsInsideFolder(strPath.toStdString(), strFolder.toStdString()))
            return QStringLiteral("%1\nlies inside the open package folder\n%2\n\nThe package is evidence: "
                                  "nothing is ever written into it. Choose a place outside it.")
                .arg(strPath, strFolder);
    }
    return {};
}

void COutputPrintDialog::done(int nResult)
{
    // The dialog has put the user's choice into the printer by now.
    if (nResult == QDialog::Accepted && printer()->outputFormat() == QPrinter::PdfFormat) {
        const QString strRefusal = Refusal(printer()->outputFileName(), m_arrEvidenceFolders);
        if (!strRefusal.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, windowTitle(), strRefusal, QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
            return;
        }
    }
    QPrintDialog::done(nResult);
}
