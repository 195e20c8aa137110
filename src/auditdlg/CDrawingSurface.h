#pragma once

#include "gui/TextDrawing.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

// Where the audit grid's cells and the report's pages are drawn: a painter
// (the screen, a printer) or a page of a PDF document written directly. The
// grid and the report draw through this one set of operations, so every
// destination shows the same cells at the same places.
//
// Coordinates are in the surface's current units, y downwards; Translate and
// Scale change them until the matching Restore. Lines and box outlines are
// one unit wide and cover the units (pixels) they pass through, ends
// included, as an aliased one-pixel pen does on screen.
class CDrawingSurface {
  public:
    virtual ~CDrawingSurface() = default;

    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void Translate(double dx, double dy) = 0;
    virtual void Scale(double sx, double sy) = 0;
    // Narrows drawing to the rectangle, until the matching Restore.
    virtual void ClipRect(const QRect& rect) = 0;

    // The face of the cell texts that follow, its size in current units.
    virtual void SetFont(const QFont& font) = 0;

    virtual void DrawLine(const QPointF& from, const QPointF& to, const QColor& colour) = 0;
    // The rectangle filled and outlined; the outline covers the units from
    // left to left + width and from top to top + height.
    virtual void DrawBox(const QRect& rect, const QColor& outline, const QColor& fill) = 0;
    virtual void DrawImage(const QRect& target, const QImage& image) = 0;
    // One line of text in the rectangle, placed by `alignment` (left or
    // centred; top or centred), clipped to the rectangle when it does not fit.
    virtual void DrawTextLine(const QRect& rect, const QString& text, Qt::Alignment alignment,
                              const QColor& colour) = 0;
    // Text wrapped at word boundaries, and inside words longer than a line,
    // from the rectangle's top-left corner; clipped to it when it does not fit.
    virtual void DrawTextWrapped(const QRectF& rect, const QString& text, const QColor& colour) = 0;
    // One line of text in a face described for this surface's device units,
    // its top-left corner at (x, y).
    virtual void DrawTextAt(int x, int y, const QString& text, const CTextFont& face,
                            const QColor& colour) = 0;
};
