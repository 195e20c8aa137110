#pragma once

#include "redact/CRedactionExport.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;

// "Redacted Copy...": which frames (the whole recording, or In to Out when
// both are set) and where the copy goes. A place the copy may not go, and a
// frame of the chosen frames that a region leaves without a box, are said
// in the dialog as plain text, and the dialog stays open.
class CRedactedCopyDlg : public QDialog {
    Q_OBJECT

  public:
    // request: the source, the package and strOut the name proposed, its
    // frames unset (the whole recording). nIn/nOut: the clip's In and Out
    // (-1 when not both are set); nFrameCount: the recording's frames.
    // gaps: the lines of the frames without a box within nFirst..nLast.
    // strSummary: what is covered, as the reviewer reads it.
    using GapCheck = std::function<std::vector<std::string>(int nFirst, int nLast)>;
    CRedactedCopyDlg(CRedactionExport::Request request, int nIn, int nOut, int nFrameCount, GapCheck gaps,
                     const QString& strSummary, QWidget* pParent = nullptr);

    // The request as chosen, once accepted: its frames and its file.
    const CRedactionExport::Request& Request() const { return m_request; }
    QLineEdit* FileName() const { return m_pFile; }
    QRadioButton* WholeRange() const { return m_pWhole; }
    QRadioButton* InToOutRange() const { return m_pInToOut; }
    // What stopped the last Export, or empty.
    QString ErrorText() const;

    void accept() override;

  private:
    void ChooseFile();

    CRedactionExport::Request m_request;
    int m_nIn = -1;
    int m_nOut = -1;
    int m_nFrameCount = 0;
    GapCheck m_gaps;
    QRadioButton* m_pWhole = nullptr;
    QRadioButton* m_pInToOut = nullptr;
    QLineEdit* m_pFile = nullptr;
    QLabel* m_pError = nullptr;
};
