#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;
class QTableView;

// The "Markers" page of the Shortcuts bar: the review's markers of the open
// package, a row each (camera, file, frame N of M, media time, clock time,
// title, and "file changed since it was marked" where it did). A double
// click goes to the marker's frame; Edit, Delete, a range as a clip's In and
// Out, the export, the import and the printed review are asked for as
// signals. All text is plain text.
class CMarkersPage : public QWidget {
    Q_OBJECT

  public:
    struct Row {
        QString strId;
        QString strCamera;
        QString strFile;
        QString strFrame; // "17 of 24", "17 to 20 of 24"
        QString strMediaTime;
        QString strClockTime;
        QString strTitle;
        QString strCheck; // empty, or "file changed since it was marked"
        QString strTip;   // the note and who made it when
        // A range: its frames (or moments) can be taken as a clip's In and Out.
        bool bRange = false;
    };
    enum Column { Camera, File, Frame, MediaTime, ClockTime, Title, Check, ColumnCount };

    explicit CMarkersPage(QWidget* pParent = nullptr);

    void SetRows(std::vector<Row> arrRows);
    const std::vector<Row>& Rows() const;
    QTableView& Table() const { return *m_pTable; }
    // The id of the row chosen, or empty.
    QString CurrentId() const;
    void SelectId(const QString& strId);

  signals:
    void GoToWanted(const QString& strId);
    void EditWanted(const QString& strId);
    void DeleteWanted(const QString& strId);
    // "Use as Clip Range" on a range marker.
    void ClipRangeWanted(const QString& strId);
    void ExportWanted();
    void ImportWanted();
    void PrintWanted();

  private:
    class Model;
    Model* m_pModel = nullptr;
    QTableView* m_pTable = nullptr;
};
