/*
 * Enforces a maximum length after the fact. Each text change is checked against the limit, and
 * when it is too long the last accepted text is put back with the caret moved back. m_bRestoring
 * makes the restore ignore its own change signals. A one-line box turns line breaks into blanks,
 * and in both forms plain Enter is passed on to the parent.
 */
#include "snapshots/CValidationEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>

CValidationEdit::CValidationEdit(QWidget* pParent, bool bMultiLine)
    : QPlainTextEdit(pParent), m_bMultiLine(bMultiLine)
{
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
    if (!m_bMultiLine) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    connect(this, &QPlainTextEdit::textChanged, this, &CValidationEdit::OnTextChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_bRestoring)
            m_nLastCaret = textCursor().position();
    });
}

void CValidationEdit::SetText(const QString& strText)
{
    // A one-line box gets each "\n" replaced by a blank, so "a\nb" becomes "a b". The copy is made
    // because strText is const.
    setPlainText(m_bMultiLine ? strText : QString(strText).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void CValidationEdit::OnTextChanged()
{
    // setPlainText during a restore fires textChanged again; this flag stops that from being
    // checked a second time.
    if (m_bRestoring)
        return;
    const QString strText = toPlainText();
    // Each accepted text becomes the point a later refusal restores to.
    if (m_nMaxLength <= 0 || strText.size() <= m_nMaxLength) {
        m_strLastText = strText;
        return;
    }
    // The caret goes back by as much as the refused change added, which for
    // one typed character is one place.
    const int nCaret = textCursor().position();
    // With a limit of 5, "abcde" and the caret at 2, typing "x" gives "abxcde" with the caret at
    // 3. nBack is then 1, so "abcde" comes back with the caret at 2. Pasting "123" at 2 gives the
    // caret 5 and nBack 3, back to 2 again.
    const int nBack = static_cast<int>(strText.size() - m_strLastText.size());
    m_bRestoring = true;
    setPlainText(m_strLastText);
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(nCaret - nBack, 0, static_cast<int>(m_strLastText.size())));
    setTextCursor(cursor);
    m_bRestoring = false;
    m_nLastCaret = cursor.position();
    QApplication::beep();
    emit Refused();
}

void CValidationEdit::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    if (bEnter) {
        // Only Ctrl+Enter in a multi-line box adds a line break. Plain Enter is ignored so that it
        // reaches the parent.
        if (m_bMultiLine && (pEvent->modifiers() & Qt::ControlModifier)) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        // Left to the dialog.
        pEvent->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(pEvent);
}

void CValidationEdit::insertFromMimeData(const QMimeData* pSource)
{
    // Multi-line boxes and data without text are inserted the default way. Either way,
    // OnTextChanged still checks the length afterwards.
    if (m_bMultiLine || !pSource->hasText()) {
        QPlainTextEdit::insertFromMimeData(pSource);
        return;
    }
    QString strText = pSource->text();
    // "\r\n" is replaced first, so a two-character break becomes one blank, not two.
    strText.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    insertPlainText(strText);
}
