#include "gui/DialogFace.h"

#include <QFontDatabase>
#include <QGuiApplication>

QString DialogFaceFamily()
{
    // One family, not a list: a style sheet on a window above a control
    // keeps only a font's first family, and "MS Shell Dlg" would then become
    // whatever face the system substitutes for it.
    static const QString family = [] {
        for (const char* name : {"MS Shell Dlg", "Tahoma", "Liberation Sans", "Arial"}) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        }
        return QString();
    }();
    return family;
}

QFont DialogFont()
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    const QString family = DialogFaceFamily();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(8);
    return font;
}

void UseDialogFaceForEveryWindow()
{
    QGuiApplication::setFont(DialogFont());
}
