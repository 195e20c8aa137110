#include "player/CGoToFrameDlg.h"

#include "frames/CFrameIndex.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

CGoToFrameDlg::Target CGoToFrameDlg::ReadEntry(const QString& strEntry, const CFrameIndex& index,
                                               const ClockTimeReader& readClock)
{
    const QString strText = strEntry.trimmed();
    Target target;
    const auto frameOfTime = [&](std::int64_t nMs, const QString& strWhat) {
        if (nMs < 0 || nMs >= index.DurationMs())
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
            ? QStringLiteral("Frame number (1 to %1), media time (hh:mm:ss.mmm) or clock time:")
                  .arg(index.Count())
            : QStringLiteral("Frame number (1 to %1) or media time (hh:mm:ss.mmm):").arg(index.Count()),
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
    m_nChosen = target.nFrame;
    QDialog::accept();
}
