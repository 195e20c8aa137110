#include "playback/CClockPane.h"

#include "common/TerminalText.h"
#include "library/CClockTime.h"
#include "library/ClockEntry.h"
#include "snapshots/CSnapshotRequest.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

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
    if (!m_bLoaded)
        return std::nullopt;
    return MediaMsOfClockText(strText.toStdString(), m_start);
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
