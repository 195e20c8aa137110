#pragma once

#include <QFileDialog>
#include <QStringList>

// The save dialog for the program's own files (saved snapshots). A name
// chosen inside one of the evidence folders (the open package) is refused
// with a message that says why, and the dialog stays open for another
// choice: the package is never written to. Always the toolkit's own dialog,
// so that a refused choice can keep it open.
class COutputFileDialog : public QFileDialog {
    Q_OBJECT
  public:
    COutputFileDialog(QWidget* pParent, const QString& strCaption, const QString& strFolder,
                      const QString& strFilter, const QStringList& arrEvidenceFolders);

    void accept() override;

  private:
    QStringList m_arrEvidenceFolders;
};
