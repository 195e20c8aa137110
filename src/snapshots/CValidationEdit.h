#pragma once

#include <QPlainTextEdit>
#include <QString>

// A text box with a maximum length: a change that makes the text longer is
// undone at once (before it is shown) with a beep, and the caret goes back
// to where it was. A maximum of 0 or less means no limit.
//
// One line or several: a one-line box keeps no line breaks (pasted ones
// become blanks) and scrolls horizontally. In either form the Enter key is
// left to the dialog, as in a box that does not want Return; Ctrl+Enter
// starts a new line in a box of several lines.
class CValidationEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit CValidationEdit(QWidget* pParent = nullptr, bool bMultiLine = true);

    void SetMaxLength(int nMaxLength) { m_nMaxLength = nMaxLength; }
    int GetMaxLength() const { return m_nMaxLength; }

    void SetText(const QString& strText);
    QString GetText() const { return toPlainText(); }

  signals:
    // A change was refused (the beep sounded).
    void Refused();

  protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void insertFromMimeData(const QMimeData* pSource) override;

  private:
    void OnTextChanged();

    int m_nMaxLength = 0;
    QString m_strLastText;
    int m_nLastCaret = 0;
    bool m_bMultiLine;
    bool m_bRestoring = false;
};
