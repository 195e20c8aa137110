#pragma once

#include "library/UnlistedFiles.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// "Files Not in the List": the files of the open package that the list of
// videos does not show, each with why (a video of another type, a video in
// a camera folder of an event that holds its videos directly, a file no
// player reads). A double click on a video asks for it to be played, as if
// it had been opened by itself, unless it leads out of the package through
// a link. Names from the package are shown escaped as plain text. The
// dialog stays open beside the window.
class CUnlistedFilesDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CUnlistedFilesDlg(QWidget* pParent = nullptr);

    // Shows these files of the package at strPackageDir, named from it.
    void SetFiles(const std::string& strPackageDir, const UnlistedFiles& files);

    // What the state pane says after a scan that left nCount files out of
    // the list: "3 files of the package are not in the list".
    static QString StateText(std::size_t nCount);

    QTreeWidget& List() const { return *m_pList; }

  signals:
    // A listed video was double-clicked: its path as the package holds it.
    void PlayWanted(const std::string& strPath);

  private:
    void OnItemActivated(QTreeWidgetItem* pItem);

    std::string m_strPackageDir;
    QString m_strSummary;
    QLabel* m_pSummary = nullptr;
    QTreeWidget* m_pList = nullptr;
    // Each row's path, by the row's number (a name need not be UTF-8).
    std::vector<std::string> m_arrPaths;
};
