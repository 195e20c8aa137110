/*
 * Reads an entry through FrameEntry::Read against the frame index, and reads clock times only when
 * a ClockTimeReader was given. accept turns the text into a Target. An error keeps the dialog open
 * with its text shown. An entry that is both a media time and a clock time goes to the virtual
 * AskWhichIsMeant, and a cancel there also keeps the dialog open. A frame is stored only just
 * before the dialog closes.
 */
#include "player/CGoToFrameDlg.h"

#include "frames/CFrameIndex.h"
#include "frames/FrameEntry.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CGoToFrameDlg::Target CGoToFrameDlg::ReadEntry(const QString& strEntry, const CFrameIndex& index,
                                               const ClockTimeReader& readClock)
{
    FrameEntry::ClockTextReader readText;
    // Without a reader, the FrameEntry reader stays empty. The lambda refers to readClock, which
    // lives through the Read call below, and turns the UTF-8 text view into a QString for it.
    if (readClock)
        readText = [&readClock](std::string_view strText) {
            return readClock(QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size())));
        };
    const FrameEntry entry = FrameEntry::Read(strEntry.toStdString(), index, readText);
    Target target;
    target.nFrame = entry.nFrame;
    target.nClockFrame = entry.nClockFrame;
    target.strError = QString::fromStdString(entry.strError);
    return target;
}

CGoToFrameDlg::CGoToFrameDlg(const CFrameIndex& index, ClockTimeReader readClock, int nCurrentFrame,
                             QWidget* pParent)
    : QDialog(pParent), m_index(index), m_readClock(std::move(readClock))
{
    setWindowTitle(QStringLiteral("Go To Frame"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pPrompt = new QLabel(
        m_readClock ? QStringLiteral("Frame number (1 to %1), media time (hh:mm:ss.mmm) or clock time:\n"
                                     "for example 17, 00:01:05.250, or 15:45:12.500 (2015-06-11 15:45:12.500 "
                                     "with its date)")
                          .arg(index.Count())
                    : QStringLiteral("Frame number (1 to %1) or media time (hh:mm:ss.mmm):\n"
                                     "for example 17 or 00:01:05.250")
                          .arg(index.Count()),
        this);
    pPrompt->setTextFormat(Qt::PlainText);
    pLayout->addWidget(pPrompt);
    m_pEntry = new QLineEdit(this);
    // The field shows the current frame counted from 1 (frame 0 shows as 1), selected so that
    // typing replaces it. With a negative current frame it starts empty.
    if (nCurrentFrame >= 0)
        m_pEntry->setText(QString::number(nCurrentFrame + 1));
    m_pEntry->selectAll();
    pLayout->addWidget(m_pEntry);
    m_pError = new QLabel(this);
    m_pError->setTextFormat(Qt::PlainText);
    m_pError->setStyleSheet(QStringLiteral("color: #b00000"));
    m_pError->hide();
    pLayout->addWidget(m_pError);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CGoToFrameDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CGoToFrameDlg::reject);
    pLayout->addWidget(pButtons);
}

void CGoToFrameDlg::accept()
{
    const Target target = ReadEntry(m_pEntry->text(), m_index, m_readClock);
    // A negative frame is the failing case, and strError then says why.
    if (target.nFrame < 0) {
        // The entry stays for correcting.
        m_pError->setText(target.strError);
        m_pError->show();
        return;
    }
    int nChosen = target.nFrame;
    // Example: 15:45:12.500 may be a media time of a long video and a clock time of it too.
    // nClockFrame >= 0 marks this, and the reviewer's answer picks one of the two frames.
    if (target.IsEither()) {
        const std::optional<bool> bClock = AskWhichIsMeant(m_pEntry->text().trimmed());
        if (!bClock)
            return;
        nChosen = *bClock ? target.nClockFrame : target.nFrame;
    }
    m_nChosen = nChosen;
    QDialog::accept();
}

std::optional<bool> CGoToFrameDlg::AskWhichIsMeant(const QString& strEntry)
{
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Go To Frame"),
        QStringLiteral("%1 is both a media time and a clock time of this video. Which is meant?")
            .arg(strEntry),
        QMessageBox::Cancel, this);
    question.setTextFormat(Qt::PlainText);
    QPushButton* pClock = question.addButton(QStringLiteral("Clock time"), QMessageBox::AcceptRole);
    QPushButton* pMedia = question.addButton(QStringLiteral("Media time"), QMessageBox::AcceptRole);
    // Clock time is the default button. Closing the box without clicking either of the two returns
    // nothing, the same as Cancel.
    question.setDefaultButton(pClock);
    question.exec();
    if (question.clickedButton() == pClock)
        return true;
    if (question.clickedButton() == pMedia)
        return false;
    return std::nullopt;
}
