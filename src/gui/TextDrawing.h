#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QPaintDevice;

// A font as the windows and printed pages describe it: face name, character
// height and average character width in device units of the surface drawn
// on (pixels on screen, dots on a printer), and weight on the 1..1000 scale
// (400 normal, 700 bold). Upright, not underlined, antialiased, variable
// pitch, sans-serif family.
struct CTextFont {
    QString strFace;
    int nHeight = 0;
    int nAverageWidth = 0; // 0: the face's own width
    int nWeight = 400;
};

// The QFont for such a description on a device: the character height becomes the pixel
// size, and a requested average width stretches the face horizontally.
QFont MakeFont(const CTextFont& face, const QPaintDevice* pDevice);

// Draws `text` unwrapped with its top-left corner at (x, y), in `colour` on a
// transparent background. Returns the box the text took.
QRect DrawTextAt(QPainter& painter, int x, int y, const QString& text, const CTextFont& face,
                 const QColor& colour = Qt::black);

// Draws `text` word-wrapped into `rect` (left and top aligned), clipped to it.
void DrawTextWrapped(QPainter& painter, const QRect& rect, const QString& text, const CTextFont& face,
                     const QColor& colour = Qt::black);
