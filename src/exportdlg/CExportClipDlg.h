#pragma once

#include "clips/ClipRequest.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Export Clip" (Ctrl+E): the two ways, the caption's items for the second,
// and where the clip goes: a file, or for the cameras side by side a folder
// that takes one clip of each camera. A place a clip may not go is refused
// with the reason and the dialog stays open.
class CExportClipDlg : public QDialog {
    Q_OBJECT

  public:
    // request: the source, the range and the kept folders, its strOut the
    // name proposed. strRange: the range as the reviewer reads it.
    CExportClipDlg(ClipRequest request, const QString& strRange, QWidget* pParent = nullptr);
    // The clips of the cameras side by side: one request each, their strOut
    // in the folder proposed; arrSkipped: the cameras that give none, each
    // with why ("2 (not recording in the range)").
    CExportClipDlg(std::vector<ClipRequest> arrRequests, const QString& strRange,
                   const QStringList& arrSkipped, QWidget* pParent = nullptr);

    // The request as chosen, once accepted (the first of the cameras').
    const ClipRequest& Request() const { return m_arrRequests.front(); }
    const std::vector<ClipRequest>& Requests() const { return m_arrRequests; }
    // The clip's file, or for the cameras the folder.
    QLineEdit* FileName() const { return m_pFile; }
    QRadioButton* ExactWay() const { return m_pExact; }
    QRadioButton* CaptionsWay() const { return m_pCaptions; }

    void accept() override;

  private:
    void Build(const QString& strSource, const QString& strRange);
    void ChooseFile();
    void ShowWay();
    // The clips' names in the folder, each with the extension of the way.
    QString NamesText(ClipRequest::Way way) const;

    std::vector<ClipRequest> m_arrRequests;
    bool m_bFolder = false;
    QLabel* m_pNames = nullptr;
    QRadioButton* m_pExact = nullptr;
    QRadioButton* m_pCaptions = nullptr;
    QCheckBox* m_pClock = nullptr;
    QCheckBox* m_pCamera = nullptr;
    QCheckBox* m_pFrame = nullptr;
    QCheckBox* m_pName = nullptr;
    QLineEdit* m_pFile = nullptr;
    QLabel* m_pError = nullptr;
};
