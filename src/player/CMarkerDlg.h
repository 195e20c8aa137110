#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The small dialog that names a marker: a title and a note, under a line
// that says which frame is marked. Enter keeps the marker (also from the
// note; Shift+Enter begins a new line there), Esc drops it.
class CMarkerDlg : public QDialog {
    Q_OBJECT

  public:
    // strWhere: the moment marked, as plain text ("frame 17 of 24 ...").
    CMarkerDlg(const QString& strWhere, const QString& strTitle, const QString& strNote,
               QWidget* pParent = nullptr);

    QString Title() const;
    QString Note() const;
    QLineEdit* TitleEdit() const { return m_pTitle; }
    QPlainTextEdit* NoteEdit() const { return m_pNote; }

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

  private:
    QLineEdit* m_pTitle = nullptr;
    QPlainTextEdit* m_pNote = nullptr;
};
