#include "player/CGoToFrameDlg.h"

#include "frames/CFrameIndex.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

CGoToFrameDlg::Target CGoToFrameDlg::ReadEntry(const QString& strEntry, const CFrameIndex& index,
                                               const ClockTimeReader& readClock)
{
    const QString strText = strEntry.trimmed();
    Target target;
    const auto inside = [&](std::int64_t nMs) { return nMs >= 0 && nMs < index.DurationMs(); };
    const auto frameOfTime = [&](std::int64_t nMs, const QString& strWhat) {
        if (!inside(nMs))
            target.strError =
                QStringLiteral("%1 lies outside the video (%2 frames).").arg(strWhat).arg(index.Count());
        else
            target.nFrame = index.FrameAt(nMs);
        return target;
    };

    static const QRegularExpression number(QStringLiteral("^\\d{1,9}$"));
    if (number.match(strText).hasMatch()) {
        const int nNumber = strText.toInt();
        if (nNumber < 1 || nNumber > index.Count())
            target.strError = QStringLiteral("There is no frame %1: the frames are 1 to %2.")
                                  .arg(strText)
                                  .arg(index.Count());
        else
            target.nFrame = nNumber - 1;
        return target;
    }
    static const QRegularExpression mediaTime(
        QStringLiteral("^(\\d{1,4}):([0-5]\\d):([0-5]\\d)(?:\\.(\\d{1,3}))?$"));
    if (const QRegularExpressionMatch match = mediaTime.match(strText); match.hasMatch()) {
        // ".5" is half a second, as a decimal fraction reads.
        const QString strFraction = (match.captured(4) + QStringLiteral("000")).left(3);
        const std::int64_t nMs = (match.captured(1).toLongLong() * 3600 +
                                  match.captured(2).toLongLong() * 60 + match.captured(3).toLongLong()) *
                                     1000 +
                                 strFraction.toLongLong();
        // The same form is also the time of day the status bar shows: a
        // clock time of the recording where the video has no such media
        // time, and either where it has both.
        const std::optional<std::int64_t> nClockMs = readClock ? readClock(strText) : std::nullopt;
        if (nClockMs && inside(*nClockMs)) {
            if (!inside(nMs))
                return frameOfTime(*nClockMs, QStringLiteral("Clock time %1").arg(strText));
            target.nClockFrame = index.FrameAt(*nClockMs);
        }
        return frameOfTime(nMs, QStringLiteral("Media time %1").arg(strText));
    }
    if (readClock) {
        if (const std::optional<std::int64_t> nMs = readClock(strText))
            return frameOfTime(*nMs, QStringLiteral("Clock time %1").arg(strText));
    }
    target.strError =
        readClock ? QStringLiteral("Enter a frame number, a media time (hh:mm:ss.mmm) or a clock time.")
                  : QStringLiteral("Enter a frame number or a media time (hh:mm:ss.mmm).");
    return target;
}

CGoToFrameDlg::CGoToFrameDlg(const CFrameIndex& index, ClockTimeReader readClock, int nCurrentFrame,
                             QWidget* pParent)
    : QDialog(pParent), m_index(index), m_readClock(std::move(readClock))
{
    setWindowTitle(QStringLiteral("Go To Frame"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pPrompt = new QLabel(
        m_readClock
            ? QStringLiteral("Frame number (1 to %1), media time (hh:mm:ss.mmm) or clock time:\n"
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
    if (target.nFrame < 0) {
        // The entry stays for correcting.
        m_pError->setText(target.strError);
        m_pError->show();
        return;
    }
    int nChosen = target.nFrame;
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
    QMessageBox question(QMessageBox::Question, QStringLiteral("Go To Frame"),
                         QStringLiteral("%1 is both a media time and a clock time of this video. Which is meant?")
                             .arg(strEntry),
                         QMessageBox::Cancel, this);
    question.setTextFormat(Qt::PlainText);
    QPushButton* pClock = question.addButton(QStringLiteral("Clock time"), QMessageBox::AcceptRole);
    QPushButton* pMedia = question.addButton(QStringLiteral("Media time"), QMessageBox::AcceptRole);
    question.setDefaultButton(pClock);
    question.exec();
    if (question.clickedButton() == pClock)
        return true;
    if (question.clickedButton() == pMedia)
        return false;
    return std::nullopt;
}
