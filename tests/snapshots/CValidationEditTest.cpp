// The length-limited text box: what it refuses and where the caret goes.

#include "snapshots/CValidationEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Tests CValidationEdit, a text box with a SetMaxLength limit. Input that would pass the limit is
// refused: text and caret stay as they were, and Refused is emitted once per refusal. A paste that
// would be too long restores the previous text, and an edit whose limit is never set takes 2000
// characters. Plain Enter is not accepted, so it can reach the dialog. A one-line box turns pasted
// line breaks into spaces, while the multi-line box takes Ctrl+Return as a new line.
TEST(CValidationEdit, ATypedCharacterBeyondTheLimitIsRefusedAndTheCaretStays)
{
    // False makes the one-line kind, as the Enter test shows.
    CValidationEdit edit(nullptr, false);
    edit.SetMaxLength(45);
    edit.show();
    QSignalSpy refused(&edit, &CValidationEdit::Refused);
    const QString strFull(45, QLatin1Char('a'));
    edit.SetText(strFull);
    QTextCursor cursor = edit.textCursor();
    // The caret sits mid-text, so a refused key must leave it at 10.
    cursor.setPosition(10);
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(edit.GetText(), strFull);
    EXPECT_EQ(edit.textCursor().position(), 10);
    EXPECT_EQ(refused.count(), 1);

    // Below the limit typing goes on as usual.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(edit.GetText(),
              QString(9, QLatin1Char('a')) + QLatin1Char('b') + QString(35, QLatin1Char('a')));
    EXPECT_EQ(refused.count(), 1);
}

TEST(CValidationEdit, APasteThatWouldBeTooLongRestoresThePreviousText)
{
    CValidationEdit edit(nullptr, true);
    edit.SetMaxLength(500);
    edit.show();
    QSignalSpy refused(&edit, &CValidationEdit::Refused);
    edit.SetText(QStringLiteral("start"));
    edit.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString(496, QLatin1Char('x')));
    // 5 + 496 = 501 is over 500, so the paste is refused.
    edit.paste();
    EXPECT_EQ(edit.GetText(), QStringLiteral("start"));
    EXPECT_EQ(edit.textCursor().position(), 5);
    EXPECT_EQ(refused.count(), 1);
    QApplication::clipboard()->setText(QString(495, QLatin1Char('x')));
    edit.paste();
    // 5 + 495 = 500 is exactly at the limit and accepted.
    EXPECT_EQ(edit.GetText().size(), 500);

    // No limit at 0.
    CValidationEdit open(nullptr, true);
    open.SetText(QString(2000, QLatin1Char('y')));
    EXPECT_EQ(open.GetText().size(), 2000);
}

TEST(CValidationEdit, EnterIsLeftToTheDialogAndAOneLineBoxKeepsOneLine)
{
    CValidationEdit summary(nullptr, false);
    summary.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&summary, &enter);
    // Left unaccepted, the event goes on to the parent, where a dialog would take it.
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(summary.GetText(), QString());
    QApplication::clipboard()->setText(QStringLiteral("two\nlines"));
    summary.paste();
    // The line break becomes a space.
    EXPECT_EQ(summary.GetText(), QStringLiteral("two lines"));

    CValidationEdit details(nullptr, true);
    details.show();
    QTest::keyClick(&details, Qt::Key_A);
    QTest::keyClick(&details, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&details, Qt::Key_B);
    EXPECT_EQ(details.GetText(), QStringLiteral("a\nb"));
}
