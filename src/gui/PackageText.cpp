#include "gui/PackageText.h"

namespace {

constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopDirectionalIsolate = u'\u2069';

// What the library puts between an event's prefix and its date.
const QString kImportedOn = QStringLiteral(" / Imported On: ");

} // namespace

QString IsolatedText(const QString& strName)
{
    if (strName.isEmpty())
        return {};
    return QChar(kFirstStrongIsolate) + strName + QChar(kPopDirectionalIsolate);
}

QString IsolatedText(const std::string& strUtf8Name)
{
    return IsolatedText(QString::fromUtf8(strUtf8Name.data(), static_cast<qsizetype>(strUtf8Name.size())));
}

QString EventDisplayName(const std::string& strUtf8Name)
{
    const QString strName = QString::fromUtf8(strUtf8Name.data(), static_cast<qsizetype>(strUtf8Name.size()));
    // The date part is at most ten characters, too short to hold the
    // marker, so the last marker is the program's own.
    const qsizetype nMarker = strName.lastIndexOf(kImportedOn);
    if (nMarker < 0)
        return IsolatedText(strName);
    const QString strDate = strName.mid(nMarker + kImportedOn.size());
    QString strShown = IsolatedText(strName.left(nMarker)) + QStringLiteral(" / Imported On:");
    if (!strDate.isEmpty())
        strShown += QLatin1Char(' ') + IsolatedText(strDate);
    return strShown;
}

QString PlainToolTip(const QString& strText)
{
    return QStringLiteral("<p style='white-space:pre'>") + strText.toHtmlEscaped() + QStringLiteral("</p>");
}
