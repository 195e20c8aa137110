#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class CImageStatic;
class CSnapShot;
class CValidationEdit;
class QPlainTextEdit;
class QPushButton;

// "SnapShot Notes": the snapshot's picture, a summary of up to 45 and
// details of up to 500 characters, Print and Close. Close (and Esc, and the
// close box) stores the notes in the snapshot; Print stores them and prints;
// Enter closes without storing what was edited. A printed PDF file never
// goes into one of the evidence folders the dialog is given.
class CSnapShotPreviewDlg : public QDialog {
    Q_OBJECT

  public:
    CSnapShotPreviewDlg(CSnapShot* pSnapshot, QStringList arrEvidenceFolders, QWidget* pParent = nullptr);

    // Its controls, for the keys and clicks that reach them.
    CImageStatic* Picture() const { return m_picture; }
    QPushButton* PrintButton() const { return m_btnPrint; }
    QPushButton* CloseButton() const { return m_btnClose; }
    CValidationEdit* SummaryEdit() const { return m_editSummary; }
    CValidationEdit* DetailsEdit() const { return m_editDetails; }
    // Where the snapshot came from, read only.
    const QPlainTextEdit& Provenance() const { return *m_textProvenance; }

  protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

  private:
    void StoreNotes();
    void OnClose();
    void OnPrint();
    void OnOK();

    CSnapShot* m_pSnapshot;
    CImageStatic* m_picture = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnClose = nullptr;
    CValidationEdit* m_editSummary = nullptr;
    CValidationEdit* m_editDetails = nullptr;
    QPlainTextEdit* m_textProvenance = nullptr;
    QStringList m_arrEvidenceFolders;
    QString m_strSummary;
    QString m_strDetails;
    bool m_bClosing = false;
};
