#include "gui/Pictures.h"

#include <QFile>

QString PicturePath(int nId)
{
    const QString base = QStringLiteral(":/pictures/%1").arg(nId);
    if (QFile::exists(base + QStringLiteral(".png")))
        return base + QStringLiteral(".png");
    return base + QStringLiteral(".svg");
}
