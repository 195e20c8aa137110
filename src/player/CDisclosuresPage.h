#pragma once

#include "review/DisclosureOutput.h"

#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CPackage;
class QLabel;
class QPushButton;
class QTableView;

// The "Disclosures" page of the Shortcuts bar: the open package's
// disclosure record, newest first, a row for each output (when, kind, file,
// SHA-256, frames or times, who, and its state once checked). "Check Again"
// hashes every output still in place, and the sources in the package, on a
// thread of the page's own by the integrity marks' rules (a source is read
// only inside the package); each row then says whether its output is
// unchanged, changed since it was made, moved or gone, or its source no
// longer matches. A double click on an output's file name or SHA-256 asks
// for its folder to be shown; anywhere else on the row, for its source: the
// recording at the output's first frame, or the file alone for an output of
// no frames (a report). The record is read on that thread too, so a long one
// never holds up the window. All text is plain text.
class CDisclosuresPage : public QWidget {
    Q_OBJECT

  public:
    enum Column { When, Kind, Output, Sha256, Frames, Who, State, ColumnCount };

    explicit CDisclosuresPage(QWidget* pParent = nullptr);
    ~CDisclosuresPage() override;

    // Reads the record of the package again, found by the package's
    // identity (null, or no identity: none). The package outlives the page.
    void SetPackage(const CPackage* pPackage);
    void Reload();
    // Hashes every output again; the rows' states follow as they are known.
    void CheckAgain();

    const std::vector<DisclosureEntry>& Entries() const; // in the order made
    // The state of the entry shown in a row (newest first).
    DisclosureCheck RowCheck(int nRow) const;
    bool IsBusy() const;
    QTableView& Table() const { return *m_pTable; }

  signals:
    // The folder of an output, to be shown.
    void FolderWanted(const QString& strFolder);
    // The source of an output, to be gone to: the file of the package
    // (absolute) and the output's first frame (0 is the first), or -1 when
    // the output names no frame.
    void SourceWanted(const QString& strFile, int nFrame);
    // A record found unreadable and kept aside, said once.
    void Problem(const QString& strText);
    void Loaded();
    void CheckFinished();

  private:
    class Model;
    void Start(bool bCheck);
    void OnDoubleClick(int nRow, int nColumn);

    const CPackage* m_pPackage = nullptr;
    std::string m_strPackageDir;
    Model* m_pModel = nullptr;
    QTableView* m_pTable = nullptr;
    QPushButton* m_pCheck = nullptr;
    QLabel* m_pStatus = nullptr;
    QThreadPool m_worker;
    std::shared_ptr<std::atomic<bool>> m_pStop;
    int m_nRunning = 0;
};
