/*
 * Turns a recording event ID into a PDF file name by replacing, trimming and cutting the ID's
 * characters.
 */
#include "auditdlg/AuditReportFileName.h"

namespace {

constexpr qsizetype kMaxIdLength = 100;

bool IsRefusedInName(QChar c)
{
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    // Control and format characters, the Unicode line and paragraph separators, and the listed
    // punctuation are all replaced.
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator || kRefused.contains(c);
}

} // namespace

QString AuditReportFileName(const std::string& strRecordingEventId)
{
    QString strId =
        QString::fromUtf8(strRecordingEventId.data(), static_cast<qsizetype>(strRecordingEventId.size()));
    for (QChar& c : strId)
        if (IsRefusedInName(c))
            c = QLatin1Char('_');
    // "." or ".." would name a folder, and a leading dot hides the file.
    qsizetype nStart = 0;
    while (nStart < strId.size() && (strId[nStart] == QLatin1Char('.') || strId[nStart].isSpace()))
        ++nStart;
    // Leading dots and spaces go before the cut to 100 UTF-16 units, trailing ones after it. For
    // example, "..ev:1. " becomes "ev_1".
    strId = strId.mid(nStart).left(kMaxIdLength);
    while (!strId.isEmpty() && (strId.back() == QLatin1Char('.') || strId.back().isSpace()))
        strId.chop(1);
    // A cut may leave half of a surrogate pair.
    if (!strId.isEmpty() && strId.back().isHighSurrogate())
        strId.chop(1);
    const QString strReport = QStringLiteral("audit-report.pdf");
    // An ID that trims to nothing gives the bare "audit-report.pdf".
    return strId.isEmpty() ? strReport : strId + QLatin1Char('-') + strReport;
}
