#include "player/CClockPane.h"

#include "common/TerminalText.h"
#include "library/CClockTime.h"
#include "snapshots/CSnapshotRequest.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// The widest text the pane shows, so it keeps its width while the time runs.
const QString kWidthText = QStringLiteral("0000-00-00 00:00:00.0000");

// The text as the terminal output writes names: control characters,
// bidirectional controls (which would turn the rest of the line around where
// it is pasted) and bytes that are no UTF-8 escaped, the backslash doubled.
QString OneLine(const QString& strText)
{
    return QString::fromStdString(TerminalText(strText.toStdString()));
}

} // namespace

CClockPane::CClockPane(QWidget* pParent) : QLabel(pParent)
{
    setObjectName(QStringLiteral("ClockPane"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMinimumWidth(fontMetrics().horizontalAdvance(kWidthText) + 12);
}

void CClockPane::SetRecording(const QString& strPath, const RecordingStart& start)
{
    ++m_nLoad;
    m_bLoaded = true;
    m_strFileName = QFileInfo(strPath).fileName();
    m_nMediaMs = 0;
    m_nFrame = -1;
    m_nFrameCount = 0;
    ShowStart(start);
}

void CClockPane::LoadRecording(const QString& strPath)
{
    RecordingStart reading;
    reading.strReason = "the recording's start is being read";
    SetRecording(strPath, reading);
    m_reader.Run([this, nLoad = m_nLoad, strFile = strPath.toStdString()] {
        const RecordingStart start = CRecordingClock().StartOf(strFile);
        QMetaObject::invokeMethod(
            this,
            [this, nLoad, start] {
                if (nLoad == m_nLoad && m_bLoaded)
                    ShowStart(start);
            },
            Qt::QueuedConnection);
    });
}

void CClockPane::ShowStart(const RecordingStart& start)
{
    m_start = start;
    // Package text in a tooltip: escaped, so it shows as the plain text it is.
    const QString strTip = start.HasClock()
                               ? QStringLiteral("Clock time: ") + QString::fromStdString(start.Describe())
                               : QStringLiteral("No clock time: ") + QString::fromStdString(start.Describe());
    const QString strLines = m_strTimeline.isEmpty() ? strTip : strTip + QLatin1Char('\n') + m_strTimeline;
    setToolTip(QStringLiteral("<p style='white-space:pre-wrap'>") + strLines.toHtmlEscaped() +
               QStringLiteral("</p>"));
    Refresh();
}

void CClockPane::SetTimeline(const QString& strSummary, const QStringList& arrFindings)
{
    // A long list is cut: the slider's marks and qvvinspect --timeline give them all.
    constexpr int kMostFindings = 8;
    m_strTimeline = strSummary.isEmpty() ? QString() : QStringLiteral("Timeline: ") + strSummary;
    for (int i = 0; i < arrFindings.size() && i < kMostFindings; ++i)
        m_strTimeline += QLatin1Char('\n') + arrFindings[i];
    if (arrFindings.size() > kMostFindings)
        m_strTimeline += QStringLiteral("\n(and %1 more)").arg(arrFindings.size() - kMostFindings);
    if (m_bLoaded)
        ShowStart(m_start);
}

void CClockPane::Clear()
{
    ++m_nLoad;
    m_bLoaded = false;
    m_strTimeline.clear();
    m_strFileName.clear();
    m_start = {};
    setToolTip(QString());
    setText(QString());
}

void CClockPane::OnFrameShown(qint64 nMediaMs, int nFrame, int nFrameCount)
{
    if (!m_bLoaded)
        return;
    m_nMediaMs = nMediaMs < 0 ? 0 : nMediaMs;
    m_nFrame = nFrame;
    m_nFrameCount = nFrameCount;
    Refresh();
}

void CClockPane::Refresh()
{
    const QString strText = m_start.HasClock() && CClockTime::IsInRange(m_start.ClockTimeUs(m_nMediaMs))
                                ? QString::fromStdString(CClockTime::Format(m_start.ClockTimeUs(m_nMediaMs)))
                                : QStringLiteral("No clock time");
    if (strText == text())
        return;
    setText(strText);
    // Painted now, like the other panes: the UI thread may be busy.
    repaint();
}

QString CClockPane::CopyLine() const
{
    if (!m_bLoaded)
        return {};
    return QStringLiteral("%1 | media time %2 | frame %3 | %4")
        .arg(OneLine(QString::fromStdString(m_start.ClockText(m_nMediaMs))), FormatMediaTime(m_nMediaMs),
             CSnapshotRequest::FrameText(m_nFrame, m_nFrameCount), OneLine(m_strFileName));
}

QString CClockPane::ClockTextAt(qint64 nMediaMs) const
{
    return m_bLoaded ? QString::fromStdString(m_start.ClockText(nMediaMs < 0 ? 0 : nMediaMs)) : QString();
}

std::optional<qint64> CClockPane::MediaTimeOfClockText(const QString& strText) const
{
    if (!m_bLoaded || !m_start.HasClock())
        return std::nullopt;
    static const QRegularExpression timeOfDay(
        QStringLiteral("^([01]\\d|2[0-3]):([0-5]\\d):([0-5]\\d)(?:\\.(\\d{1,3}))?$"));
    if (const QRegularExpressionMatch day = timeOfDay.match(strText.trimmed()); day.hasMatch()) {
        // A time of day as the status bar shows it: on the day the recording
        // starts, or on the next for a recording that runs past midnight.
        constexpr long long kDayUs = 86'400'000'000LL;
        const long long nOfDayUs = ((day.captured(1).toLongLong() * 60 + day.captured(2).toLongLong()) * 60 +
                                    day.captured(3).toLongLong()) *
                                       1'000'000 +
                                   (day.captured(4) + QStringLiteral("000")).left(3).toLongLong() * 1000;
        const long long nStartDayUs = m_start.nStartUs - ((m_start.nStartUs % kDayUs) + kDayUs) % kDayUs;
        long long nSinceStartUs = nStartDayUs + nOfDayUs - m_start.nStartUs;
        if (nSinceStartUs < 0)
            nSinceStartUs += kDayUs;
        return static_cast<qint64>((nSinceStartUs + 999) / 1000);
    }
    static const QRegularExpression clockTime(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,3}))?$"));
    const QRegularExpressionMatch match = clockTime.match(strText.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString strStamp;
    for (int i = 1; i <= 6; ++i)
        strStamp += match.captured(i);
    const std::optional<long long> nSecondUs = CClockTime::FromStamp(strStamp.toStdString());
    if (!nSecondUs)
        return std::nullopt;
    const long long nUs =
        *nSecondUs + (match.captured(7) + QStringLiteral("000")).left(3).toLongLong() * 1000;
    const long long nSinceStartUs = nUs - m_start.nStartUs;
    // Rounded up to the millisecond (towards +infinity, also before the start).
    const long long nMs = nSinceStartUs >= 0 ? (nSinceStartUs + 999) / 1000 : -((-nSinceStartUs) / 1000);
    return static_cast<qint64>(nMs);
}

void CClockPane::CopyToClipboard() const
{
    const QString strLine = CopyLine();
    if (!strLine.isEmpty())
        QGuiApplication::clipboard()->setText(strLine);
}

QString CClockPane::FormatMediaTime(qint64 nMediaMs)
{
    const qint64 nMs = nMediaMs < 0 ? 0 : nMediaMs;
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", nMs / 3600000, nMs / 60000 % 60, nMs / 1000 % 60,
                             nMs % 1000);
}
