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
    // arrEvidenceFolders: as the open package gives them
    // (gui/EvidenceFolders.h: the package's folder first).
    COutputPrintDialog(QPrinter* pPrinter, const QStringList& arrEvidenceFolders, QWidget* pParent = nullptr);

    // The message that refuses an output at strPath, or an empty text when
    // strPath lies outside every evidence folder and every folder above one
    // that holds a package marker or a checksum list (COutputGuard). The
    // first folder is the open package's, the others those of the video
    // being played.
    static QString Refusal(const QString& strPath, const QStringList& arrEvidenceFolders);

    // Proposes a PDF file named strFileName (a bare name) in the user's
    // documents folder, or the home folder when there is none: never inside
    // an evidence folder, wherever the program was started. Left alone when
    // the printer names a file already.
    void ProposeFileName(const QString& strFileName);
    // The place ProposeFileName proposes for strFileName: the first of the
    // documents folder, the home folder and the temporary folder that is a
    // folder and lies outside every evidence folder.
    static QString ProposedPath(const QString& strFileName, const QStringList& arrEvidenceFolders);

    void done(int nResult) override;
    void setVisible(bool bVisible) override;

  private:
    // OK: a file to print to is checked first, then the dialog is accepted.
    void OnOk();
    // Whether the file named may be written: false after a message that
    // says why not, or when the user keeps the file that is there.
    bool IsFileTaken(const QString& strFile);
    void Warn(const QString& strText);

    QStringList m_arrEvidenceFolders;
    // The file put in the file name field when the dialog shows, once.
    QString m_strProposal;
};
