#pragma once

#include <array>

#include "redact/CRedactionRegion.h"

#include <QString>
#include <QWidget>

#include <vector>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QTableView;

// The "Redactions" page of the navigation bar: the regions of the recording
// on screen, a row each (frames, effect, label, state). A double click asks
// to go to the region's first frame; the label is edited in place (F2 or a
// click on the chosen row) and the effect chosen from a list, each asked for
// as a signal. The commands of Redact mode stand as buttons above the list,
// with the shape new regions are drawn in. All text is plain text.
class CRedactionsPage : public QWidget {
    Q_OBJECT

  public:
    struct Row {
        QString strFrames; // "12 to 250" (from 1)
        RedactionEffect effect = RedactionEffect::solid;
        QString strLabel;
        QString strState; // drawn, tracked, suggested, accepted, rejected
    };
    enum Column { Frames, Effect, Label, State, ColumnCount };

    explicit CRedactionsPage(QWidget* pParent = nullptr);

    void SetRows(std::vector<Row> arrRows);
    const std::vector<Row>& Rows() const;
    QTableView& Table() const { return *m_pTable; }
    // The row chosen (-1: none), and choosing one.
    int CurrentRow() const;
    void SelectRow(int nRow);
    // A command's button, in the order added, on its line of buttons: 0 the
    // mode's, 1 tracking and finding, 2 the suggestions'.
    void AddCommand(QAction& action, int nLine = 0);
    // The shape new regions are drawn in.
    RedactionShape Shape() const;
    // A line under the list (a warning, what went wrong), plain text.
    void SetNote(const QString& strText);
    QString Note() const;

    // "solid", "mosaic", "blur (the weakest cover)".
    static QString EffectText(RedactionEffect effect);

  signals:
    void GoToWanted(int nRow);
    void CurrentChanged(int nRow);
    void LabelEdited(int nRow, const QString& strLabel);
    void EffectChosen(int nRow, RedactionEffect effect);

  private:
    class Model;
    class EffectDelegate;
    Model* m_pModel = nullptr;
    QTableView* m_pTable = nullptr;
    // The lines of buttons: the regions, tracking and finding, decisions;
    // each short enough that the page never widens the window's side bar.
    std::array<QHBoxLayout*, 3> m_arrLines{};
    QComboBox* m_pShape = nullptr;
    QLabel* m_pNote = nullptr;
};
