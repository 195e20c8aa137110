/*
 * Drawing helpers shared by the printed review's pages. DrawParagraphs and ParagraphsHeight apply
 * the same per-line height rule, so a layout that sums heights ahead of time matches what is later
 * drawn. The picture helpers wrap a decoded frame as an image and fit it into a box at its display
 * aspect, from the box's top-left corner.
 */
#include "reviewreport/ReportDrawing.h"

#include "auditdlg/CDrawingSurface.h"
#include "frames/CFramePicture.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Each line is measured in a rectangle 1e6 units tall so its height is never clipped. WrapAnywhere
// breaks words wider than the width, and the result is rounded up.
int ParagraphHeight(const QFontMetricsF& metrics, int nWidth, const QString& strLine)
{
    return static_cast<int>(std::ceil(
        metrics.boundingRect(QRectF(0, 0, nWidth, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, strLine)
            .height()));
}

} // namespace

int DrawParagraphs(CDrawingSurface& surface, const QFont& font, int x, int y, int nWidth, int nBottom,
                   const QString& strText, const QColor& colour)
{
    surface.SetFont(font);
    const QFontMetricsF metrics(font);
    for (const QString& strLine : strText.split(QLatin1Char('\n'))) {
        const int nHeight = ParagraphHeight(metrics, nWidth, strLine);
        // Drawing stops at nBottom, and the last paragraph drawn is clipped to the space left
        // above it.
        if (y >= nBottom)
            break;
        surface.DrawTextWrapped(QRectF(x, y, nWidth, std::min(nHeight, nBottom - y)), strLine, colour);
        // The advance is at least one line spacing, so an empty line still takes a line, as
        // ParagraphsHeight counts it.
        y += std::max(nHeight, static_cast<int>(metrics.lineSpacing()));
    }
    return y;
}

int ParagraphsHeight(const QFont& font, int nWidth, const QString& strText)
{
    const QFontMetricsF metrics(font);
    int nHeight = 0;
    for (const QString& strLine : strText.split(QLatin1Char('\n')))
        nHeight +=
            std::max(ParagraphHeight(metrics, nWidth, strLine), static_cast<int>(metrics.lineSpacing()));
    return nHeight;
}

QImage ImageOf(const CFramePicture& picture)
{
    // The decoder's B, G, R, x bytes are a 32-bit RGB picture here; the
    // image shares them while the picture lives.
    return QImage(picture.arrPixels.data(), picture.nWidth, picture.nHeight, picture.nWidth * 4,
                  QImage::Format_RGB32);
}

double PictureAspect(const CFramePicture& picture)
{
    // For example, 720 by 576 with a pixel shape of 16:15 gives 11520 / 8640 = 1.333. max(1, …)
    // keeps the divisor at least 1, and a zero or negative result falls back to 1.0.
    const double fAspect = static_cast<double>(picture.nWidth) * picture.nSarNum /
                           std::max(1, picture.nHeight * picture.nSarDen);
    return fAspect > 0 ? fAspect : 1.0;
}

QRect FittedPicture(const QRect& box, double fAspect)
{
    // The picture's shape on screen (its pixels may not be square), fitted.
    const double fBoxAspect = static_cast<double>(box.width()) / std::max(1, box.height());
    int nWidth = box.width();
    int nHeight = static_cast<int>(nWidth / fAspect);
    // For a 400 by 300 box (1.333), aspect 1.778 gives 400 by 225. Aspect 1.0 is narrower than the
    // box, so it gives 300 by 300. The picture is not centred.
    if (fAspect < fBoxAspect) {
        nHeight = box.height();
        nWidth = static_cast<int>(nHeight * fAspect);
    }
    return QRect(box.left(), box.top(), nWidth, nHeight);
}

int DrawFittedPicture(CDrawingSurface& surface, const QRect& box, const QImage& image, double fAspect)
{
    const QRect target = FittedPicture(box, fAspect);
    surface.DrawImage(target, image);
    return target.height();
}
