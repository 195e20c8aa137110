#pragma once

#include "audit/CAuditLog.h"
#include "auditdlg/CEventFilesPage.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>

class CAuditGrid;
class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;

// The "Audit Log" dialog: the recording event ID, the "Display:" filter
// list, the grid of the log's groups and entries, "Expand All" /
// "Collapse All", "Print" and "Close". It works on its own copy of the log,
// so nothing it does reaches the stored log; it changes nothing on disk
// except the report file the user prints to.
//
// Run it modally: CAuditLogDlg dialog(log, parent); dialog.exec();
class CAuditLogDlg : public QDialog {
    Q_OBJECT
  public:
    // Copies the log (the recording event's loaded log) and fills the grid.
    explicit CAuditLogDlg(const CAuditLog& log, QWidget* pParent = nullptr);
    ~CAuditLogDlg() override;

    // Shows the log modally, prepare first giving the dialog what the run
    // knows besides the log; a null log (none, or not read whole) is
    // reported instead ("Audit Log for this View is not available.").
    // Whether the log was shown.
    static bool ShowModal(const CAuditLog* pLog, QWidget* pParent,
                          const std::function<void(CAuditLogDlg&)>& prepare = {});

    // The "Display:" list's selection changed: filter the copy and refill the grid.
    void OnDisplayChange();
    // Closes every group when open, else opens every group, and names the
    // button after what a next click does.
    void OnExpandAll();
    // Prints the whole log, every group open, as a landscape report, ended
    // by the event's files when a source of them was given.
    void OnPrint();
    // The folders no report file may go into: the open package's.
    void SetEvidenceFolders(const QStringList& arrFolders) { m_arrEvidenceFolders = arrFolders; }
    // Where the report's "Files of this recording event" come from, asked
    // when printing starts.
    void SetEventFiles(std::function<ReportEventFiles()> source) { m_eventFiles = std::move(source); }

    const std::string& GetRecordingID() const { return m_strRecordingID; }
    const CAuditLog& GetLog() const { return m_log; }
    CAuditGrid& GetGrid() const { return *m_grid; }
    QComboBox& GetDisplayList() const { return *m_cmbDisplay; }
    QPushButton& GetExpandButton() const { return *m_btnExpand; }
    QPushButton& GetPrintButton() const { return *m_btnPrint; }
    QPushButton& GetCloseButton() const { return *m_btnClose; }

  protected:
    // Shows the print dialog for the printer; false when the user cancels.
    // A PDF file inside an evidence folder is refused there and then.
    virtual bool ChoosePrinter(QPrinter& printer);
    // Tells the user that the report could not be printed.
    virtual void ShowPrintError(const QString& strMessage);

  private:
    std::string m_strRecordingID;
    CAuditLog m_log;
    CAuditGrid* m_grid = nullptr;
    QLabel* m_lblRecordingID = nullptr;
    QComboBox* m_cmbDisplay = nullptr;
    QPushButton* m_btnExpand = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QStringList m_arrEvidenceFolders;
    std::function<ReportEventFiles()> m_eventFiles;
};
