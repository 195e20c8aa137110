/*
 * Each drawing operation is forwarded to the referenced QPainter, whose state stack Save and
 * Restore share with the drawing calls.
 */
#include "auditdlg/CPainterSurface.h"

#include <QPainter>
#include <QTextOption>

void CPainterSurface::Save()
{
    m_painter.save();
}

void CPainterSurface::Restore()
{
    m_painter.restore();
}

void CPainterSurface::Translate(double dx, double dy)
{
    m_painter.translate(dx, dy);
}

void CPainterSurface::Scale(double sx, double sy)
{
    m_painter.scale(sx, sy);
}

void CPainterSurface::ClipRect(const QRect& rect)
{
    // IntersectClip narrows any clip already set, so nested ClipRect calls only shrink the area
    // until Restore.
    m_painter.setClipRect(rect, Qt::IntersectClip);
}

void CPainterSurface::SetFont(const QFont& font)
{
    m_painter.setFont(font);
}

void CPainterSurface::DrawLine(const QPointF& from, const QPointF& to, const QColor& colour)
{
    // The pen set here stays on the painter for later calls that set none of their own.
    m_painter.setPen(QPen(colour, 1.0));
    m_painter.drawLine(from, to);
}

void CPainterSurface::DrawBox(const QRect& rect, const QColor& outline, const QColor& fill)
{
    // Pen and brush are restored afterwards, so the fill does not carry over to what is drawn
    // next.
    m_painter.save();
    m_painter.setPen(QPen(outline, 1.0));
    m_painter.setBrush(fill);
    m_painter.drawRect(rect);
    m_painter.restore();
}

void CPainterSurface::DrawImage(const QRect& target, const QImage& image)
{
    m_painter.drawImage(target, image);
}

void CPainterSurface::DrawTextLine(const QRect& rect, const QString& text, Qt::Alignment alignment,
                                   const QColor& colour)
{
    // Text that does not fit is clipped to its rectangle by drawText itself,
    // which leaves a page free of a clip for every cell whose text fits.
    m_painter.setPen(colour);
    // TextSingleLine keeps line breaks in the text from splitting it over several lines.
    m_painter.drawText(rect, static_cast<int>(alignment) | Qt::TextSingleLine, text);
}

void CPainterSurface::DrawTextWrapped(const QRectF& rect, const QString& text, const QColor& colour)
{
    m_painter.setPen(colour);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // A word is broken only when it alone is wider than the rectangle.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_painter.drawText(rect, text, option);
}

void CPainterSurface::DrawTextAt(int x, int y, const QString& text, const CTextFont& face,
                                 const QColor& colour)
{
    ::DrawTextAt(m_painter, x, y, text, face, colour);
}
