#include "playback/CVideoLabel.h"

#include <QPalette>

CVideoLabel::CVideoLabel(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_NativeWindow);
    // Siblings must not turn native too: only this window is lent out.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}
