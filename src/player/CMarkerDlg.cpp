/*
 * Builds the marker dialog as one column: the plain-text line saying where, the title field, the
 * note box and the Keep/Drop buttons. Title and Note read the edited values back after the dialog
 * closes. The dialog filters the note box's own key presses, so a plain Enter there accepts the
 * dialog instead of adding a line.
 */
#include "player/CMarkerDlg.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Titles stay one line in lists, tooltips and reports.
constexpr int kMaxTitleLength = 200;

} // namespace

CMarkerDlg::CMarkerDlg(const QString& strWhere, const QString& strTitle, const QString& strNote,
                       QWidget* pParent)
    : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Marker"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pWhere = new QLabel(strWhere, this);
    // Plain text, so strWhere is shown as written even when it contains characters that look like
    // markup.
    pWhere->setTextFormat(Qt::PlainText);
    pLayout->addWidget(pWhere);
    auto* pTitleLabel = new QLabel(QStringLiteral("Title:"), this);
    pLayout->addWidget(pTitleLabel);
    m_pTitle = new QLineEdit(strTitle, this);
    // setMaxLength also cuts a longer strTitle given in, so a title read back never exceeds 200
    // characters.
    m_pTitle->setMaxLength(kMaxTitleLength);
    // The given title is selected, and the field gets focus at the end, so typing replaces it at
    // once.
    m_pTitle->selectAll();
    pLayout->addWidget(m_pTitle);
    auto* pNoteLabel = new QLabel(QStringLiteral("Note:"), this);
    pLayout->addWidget(pNoteLabel);
    m_pNote = new QPlainTextEdit(this);
    m_pNote->setPlainText(strNote);
    // Tab moves focus on to the buttons instead of typing a tab into the note.
    m_pNote->setTabChangesFocus(true);
    m_pNote->setMinimumHeight(80);
    m_pNote->installEventFilter(this);
    pLayout->addWidget(m_pNote);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Keep"));
    pButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Drop"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    // Fixed width of 420; the height is only what the layout asks for.
    resize(420, sizeHint().height());
    m_pTitle->setFocus();
}

QString CMarkerDlg::Title() const
{
    // Trimmed, so a title of only spaces reads back as empty.
    return m_pTitle->text().trimmed();
}

QString CMarkerDlg::Note() const
{
    // Not trimmed: the note's lines and spacing are returned as typed.
    return m_pNote->toPlainText();
}

bool CMarkerDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Both the main Return key and the keypad Enter count. Shift+Enter falls through to the note
    // box, which inserts the line break.
    if (pWatched == m_pNote && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) &&
            !(pKey->modifiers() & Qt::ShiftModifier)) {
            accept();
            // Returning true keeps the note box from also receiving the key and adding a line.
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
