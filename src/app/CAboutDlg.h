#pragma once

#include <QDialog>

#include <string>

// The about box: the program's icon, its name and version, and "OK".
class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    ~CAboutDlg() override;

    static std::string VersionText();
};
