#pragma once

#include "audit/CAuditRow.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>

#include <string>

class CDrawingSurface;

// Drawing of the audit grid's cells, shared by the dialog's grid and the
// printed report so that paper shows exactly what the screen shows. Every
// cell is drawn inside its own rectangle (clipped to it), whatever its text
// holds: control characters, very long words or right-to-left script.

// The 16 x 16 icon of an action icon index 0..7 (index 0 outside that range).
const QImage& AuditIcon(int nIndex);

// The grid's font: the dialog's 8-point "MS Shell Dlg" on screen; on paper
// the same size in screen pixels (8 points at 96 pixels per inch), since the
// report draws the grid in screen pixels mapped onto paper.
QFont AuditGridFont();
QFont AuditGridPrintFont();

// The colour of the lines between cells, on screen and on paper.
QColor AuditGridLineColour();
// The left edge of a column (0 to 4) in grid pixels: the widths of the
// columns before it.
int AuditColumnLeft(int nColumn);

// The expand box of a heading cell: a square at its left, centred vertically.
QRect ExpandBoxRect(const QRect& cell);

// A group heading: the expand box ("+" closed, "-" open) and the heading text.
void DrawHeadingCell(CDrawingSurface& surface, const QRect& cell, const std::string& text, bool bOpen,
                     const QColor& colour);
// One cell (column 0 to 4) of an entry row: the icon, or one line of text.
void DrawEntryCell(CDrawingSurface& surface, const QRect& cell, const CAuditRow& row, int nColumn,
                   const QColor& colour);
// A detail row: the text wrapped at word boundaries (and inside words longer
// than the cell), clipped to the cell.
void DrawDetailCell(CDrawingSurface& surface, const QRect& cell, const std::string& text,
                    const QColor& colour);
