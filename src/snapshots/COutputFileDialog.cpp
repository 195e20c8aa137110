#include "snapshots/COutputFileDialog.h"

#include "auditdlg/COutputPrintDialog.h"

#include <QFileInfo>
#include <QMessageBox>

COutputFileDialog::COutputFileDialog(QWidget* pParent, const QString& strCaption, const QString& strFolder,
                                     const QString& strFilter, const QStringList& arrEvidenceFolders)
    : QFileDialog(pParent, strCaption, strFolder, strFilter), m_arrEvidenceFolders(arrEvidenceFolders)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
}

void COutputFileDialog::accept()
{
    // The name as typed, before the dialog asks about replacing a file.
    // A folder typed in is entered, as the dialog does; only a file is refused.
    const QStringList arrChosen = selectedFiles();
    if (!arrChosen.isEmpty() && !QFileInfo(arrChosen.constFirst()).isDir()) {
        const QString strRefusal = COutputPrintDialog::Refusal(arrChosen.constFirst(), m_arrEvidenceFolders);
        if (!strRefusal.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, windowTitle(), strRefusal, QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
            return;
        }
    }
    QFileDialog::accept();
}
