#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class CDrawingSurface;
struct CFramePicture;

// What the printed review's pages draw with alike.

// Draws text wrapped to the width, each of its lines a paragraph, from y
// down to at most nBottom; the y below it. Plain text, never markup.
int DrawParagraphs(CDrawingSurface& surface, const QFont& font, int x, int y, int nWidth, int nBottom,
                   const QString& strText, const QColor& colour);

// The height DrawParagraphs takes for the text at the width.
int ParagraphsHeight(const QFont& font, int nWidth, const QString& strText);

// The decoder's picture as an image that shares its pixels while it lives.
QImage ImageOf(const CFramePicture& picture);

// The shape one of its pixels gives the picture on screen (width / height).
double PictureAspect(const CFramePicture& picture);

// Where a picture of that shape (width / height) fits into the box, from
// its top-left corner.
QRect FittedPicture(const QRect& box, double fAspect);

// Draws the image fitted into the box at the shape given, from the box's
// top-left corner; the height used.
int DrawFittedPicture(CDrawingSurface& surface, const QRect& box, const QImage& image, double fAspect);
