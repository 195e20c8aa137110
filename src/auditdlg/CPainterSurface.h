#pragma once

#include "auditdlg/CDrawingSurface.h"

class QPainter;

// Drawing through a painter: the grid on screen and the report on a printer.
class CPainterSurface : public CDrawingSurface {
  public:
    // Refers to the painter, which must outlive the surface.
    explicit CPainterSurface(QPainter& painter) : m_painter(painter) {}

    void Save() override;
    void Restore() override;
    void Translate(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    void ClipRect(const QRect& rect) override;
    void SetFont(const QFont& font) override;
    void DrawLine(const QPointF& from, const QPointF& to, const QColor& colour) override;
    void DrawBox(const QRect& rect, const QColor& outline, const QColor& fill) override;
    void DrawImage(const QRect& target, const QImage& image) override;
    void DrawTextLine(const QRect& rect, const QString& text, Qt::Alignment alignment,
                      const QColor& colour) override;
    void DrawTextWrapped(const QRectF& rect, const QString& text, const QColor& colour) override;
    void DrawTextAt(int x, int y, const QString& text, const CTextFont& face, const QColor& colour) override;

  private:
    QPainter& m_painter;
};
