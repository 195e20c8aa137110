#pragma once

#include <QPrintDialog>
#include <QStringList>

// The print dialog for the program's printed outputs (the audit log report,
// a snapshot's page). A PDF file chosen inside one of the evidence folders
// (the open package) is refused with a message that says why, and the dialog
// stays open for another choice: the package is never written to.
class COutputPrintDialog : public QPrintDialog {
    Q_OBJECT
  public:
    COutputPrintDialog(QPrinter* pPrinter, const QStringList& arrEvidenceFolders, QWidget* pParent = nullptr);

    // The message that refuses an output at strPath, or an empty text when
    // strPath lies outside every evidence folder.
    static QString Refusal(const QString& strPath, const QStringList& arrEvidenceFolders);

    void done(int nResult) override;

  private:
    QStringList m_arrEvidenceFolders;
};
