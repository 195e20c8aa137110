/*
 * Turns a CTextFont description into a QFont for a given paint device and draws text with it. Each
 * drawing call saves the painter, sets font, pen and transparent background, then restores it, so
 * callers keep their own painter state.
 */
#include "gui/TextDrawing.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

QFont MakeFont(const CTextFont& face, const QPaintDevice* pDevice)
{
    QFont font(face.strFace);
    font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
    font.setFixedPitch(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // A weight of zero or less means normal (400). Any other weight is clamped to QFont's 1..1000
    // range.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(face.nWeight <= 0 ? 400 : face.nWeight, 1, 1000)));
    if (face.nHeight > 0)
        font.setPixelSize(face.nHeight);
    // This rebuilds the font for the device, so the metrics below are measured at the device's
    // resolution.
    if (pDevice != nullptr)
        font = QFont(font, pDevice);
    if (face.nAverageWidth > 0) {
        const double natural = QFontMetricsF(font, pDevice).averageCharWidth();
        if (natural > 0.0) {
            // The stretch is measured on the unstretched font. For example, asking for 8 when the
            // face's natural width is 6.4 gives lround(125.0) = 125, which is 125%.
            const int stretch = static_cast<int>(std::lround(100.0 * face.nAverageWidth / natural));
            font.setStretch(std::clamp(stretch, 1, 4000));
        }
    }
    return font;
}

QRect DrawTextAt(QPainter& painter, int x, int y, const QString& text, const CTextFont& face, const QColor& colour)
{
    painter.save();
    const QFont font = MakeFont(face, painter.device());
    painter.setFont(font);
    painter.setPen(colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font, painter.device());
    // The returned box is the text's advance by the font's line height, measured for the same
    // device it is drawn on.
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    painter.restore();
    return box;
}

void DrawTextWrapped(QPainter& painter, const QRect& rect, const QString& text, const CTextFont& face,
                     const QColor& colour)
{
    painter.save();
    painter.setFont(MakeFont(face, painter.device()));
    painter.setPen(colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.restore();
}
