#pragma once

#include <QDialog>

// The about box: the program's icon, its name and version, and "OK".
class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    ~CAboutDlg() override;

    static const char* VersionText() { return "Quorvin Video Player, Version 3.1.2.0"; }
};
