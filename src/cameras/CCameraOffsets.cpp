/*
 * Keeps each camera's frame shift per event in QSettings, under a key built from the offsets
 * group, the event and the camera, and stores only non-zero shifts.
 */
#include "cameras/CCameraOffsets.h"

#include "common/SettingsKeys.h"

#include <QSettings>
#include <QUrl>

QString CCameraOffsets::Key(const QString& strEvent, const QString& strCamera)
{
    // Names from the package may hold '/', '\\' or '=' which the settings
    // file reads as structure: each part is percent-encoded.
    return QStringLiteral("%1/%2/%3")
        .arg(QString::fromLatin1(SettingsKeys::kCameraOffsetsGroup),
             QString::fromLatin1(QUrl::toPercentEncoding(strEvent)),
             QString::fromLatin1(QUrl::toPercentEncoding(strCamera)));
}

int CCameraOffsets::Load(const QString& strEvent, const QString& strCamera)
{
    bool bOk = false;
    // A missing or non-numeric value reads as 0.
    const int nFrames = QSettings().value(Key(strEvent, strCamera), 0).toInt(&bOk);
    return bOk ? nFrames : 0;
}

void CCameraOffsets::Save(const QString& strEvent, const QString& strCamera, int nFrames)
{
    QSettings settings;
    // A zero shift is removed rather than stored, and Load still returns 0 for it.
    if (nFrames == 0)
        settings.remove(Key(strEvent, strCamera));
    else
        settings.setValue(Key(strEvent, strCamera), nFrames);
}
