#pragma once

#include "clips/ClipRequest.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Export Clip" (Ctrl+E): the two ways, the caption's items for the second,
// and where the clip goes. A place the clip may not go is refused with the
// reason and the dialog stays open.
class CExportClipDlg : public QDialog {
    Q_OBJECT

  public:
    // request: the source, the range and the kept folders, its strOut the
    // name proposed. strRange: the range as the reviewer reads it.
    CExportClipDlg(ClipRequest request, const QString& strRange, QWidget* pParent = nullptr);

    // The request as chosen, once accepted.
    const ClipRequest& Request() const { return m_request; }
    QLineEdit* FileName() const { return m_pFile; }
    QRadioButton* ExactWay() const { return m_pExact; }
    QRadioButton* CaptionsWay() const { return m_pCaptions; }

    void accept() override;

  private:
    void ChooseFile();
    void ShowWay();

    ClipRequest m_request;
    QRadioButton* m_pExact = nullptr;
    QRadioButton* m_pCaptions = nullptr;
    QCheckBox* m_pClock = nullptr;
    QCheckBox* m_pCamera = nullptr;
    QCheckBox* m_pFrame = nullptr;
    QCheckBox* m_pName = nullptr;
    QLineEdit* m_pFile = nullptr;
    QLabel* m_pError = nullptr;
};
