/*
 * Keeps each event's camera choice in QSettings under a percent-encoded event key as folder names,
 * and turns it back into ascending indices when loading. Valid checks index lists from elsewhere
 * against the cameras present.
 */
#include "cameras/CCameraChoice.h"

#include "common/CameraGridShape.h"
#include "common/SettingsKeys.h"

#include <QSettings>
#include <QUrl>

#include <algorithm>

QString CCameraChoice::Key(const QString& strEvent)
{
    // An event's name may hold '/', '\\' or '=', which the settings file
    // reads as structure.
    return QStringLiteral("%1/%2").arg(QString::fromLatin1(SettingsKeys::kCamerasShownGroup),
                                       QString::fromLatin1(QUrl::toPercentEncoding(strEvent)));
}

std::vector<int> CCameraChoice::Chosen(const QStringList& arrNames, const QStringList& arrKept)
{
    std::vector<int> arrChosen;
    // Walks the names in event order, so the indices come out ascending and stop at the grid's
    // most; a name that appears twice in arrNames is picked at both places.
    for (int i = 0; i < arrNames.size() && static_cast<int>(arrChosen.size()) < CameraGridShape::kMostShown;
         ++i)
        if (arrKept.contains(arrNames[i]))
            arrChosen.push_back(i);
    if (!arrChosen.empty())
        return arrChosen;
    // Nothing kept (or none of it left): the first cameras.
    for (int i = 0; i < arrNames.size() && i < CameraGridShape::kMostShown; ++i)
        arrChosen.push_back(i);
    return arrChosen;
}

std::vector<int> CCameraChoice::Load(const QString& strEvent, const QStringList& arrNames)
{
    // A missing entry reads as an empty list, which Chosen turns into the first cameras.
    return Chosen(arrNames, QSettings().value(Key(strEvent)).toStringList());
}

void CCameraChoice::Save(const QString& strEvent, const QStringList& arrChosen)
{
    QSettings settings;
    // An empty list would load as the first cameras anyway, so the entry is removed instead.
    if (arrChosen.isEmpty())
        settings.remove(Key(strEvent));
    else
        settings.setValue(Key(strEvent), arrChosen);
}

std::vector<int> CCameraChoice::Valid(const std::vector<int>& arrAsked, int nPresent)
{
    std::vector<int> arrShown;
    // Drops out-of-range and repeated indices; e.g. {3, -1, 3, 0} with 4 present gives {0, 3}.
    for (const int nCamera : arrAsked)
        if (nCamera >= 0 && nCamera < nPresent &&
            std::find(arrShown.begin(), arrShown.end(), nCamera) == arrShown.end())
            arrShown.push_back(nCamera);
    std::sort(arrShown.begin(), arrShown.end());
    // Too many is rejected whole rather than cut, so the caller gets an empty list and not an
    // arbitrary subset.
    if (static_cast<int>(arrShown.size()) > CameraGridShape::kMostShown)
        arrShown.clear();
    return arrShown;
}
