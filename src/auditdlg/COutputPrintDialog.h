#pragma once

#include <QPrintDialog>
#include <QStringList>

// The print dialog for the program's printed outputs (the audit log report,
// a snapshot's page). A PDF file chosen inside one of the evidence folders
// (the open package, the folder of the video being played) is refused with a
// message that says why, and the dialog stays open for another choice: the
// evidence is never written to. The file named is checked by the program
// before anything is asked about it, and never opened here: a folder or
// anything but a regular file is refused, and a file that exists is replaced
// only when the user says so.
class COutputPrintDialog : public QPrintDialog {
    Q_OBJECT
  public:
    // arrEvidenceFolders: as EvidenceFoldersSource gives them (the package
    // folder first).
    COutputPrintDialog(QPrinter* pPrinter, const QStringList& arrEvidenceFolders, QWidget* pParent = nullptr);

    // The message that refuses an output at strPath, or an empty text when
    // strPath lies outside every evidence folder. The first folder is the
    // open package's, the others those of the video being played.
    static QString Refusal(const QString& strPath, const QStringList& arrEvidenceFolders);

    void done(int nResult) override;

  private:
    // OK: a file to print to is checked first, then the dialog is accepted.
    void OnOk();
    // Whether the file named may be written: false after a message that
    // says why not, or when the user keeps the file that is there.
    bool IsFileTaken(const QString& strFile);
    void Warn(const QString& strText);

    QStringList m_arrEvidenceFolders;
};
