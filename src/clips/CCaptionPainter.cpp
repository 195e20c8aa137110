/*
 * Paints caption lines onto an 8-bit planar YUV frame whose colour planes have half the picture's
 * width and height. Qt draws white text on a translucent black box into a cached premultiplied
 * ARGB image, and Paint then blends that image by hand into the frame's luma and colour planes
 * near the lower-left corner, inset by the margin. The frame given to Paint must be the size the
 * painter was made for, since rows and columns are placed from that size.
 */
#include "clips/CCaptionPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>

CCaptionPainter::CCaptionPainter(int nWidth, int nHeight)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_nMargin(std::max(4, nHeight / 60) & ~1),
      m_font(QStringLiteral("DejaVu Sans"))
{
    m_font.setPixelSize(std::max(10, nHeight / 30));
    m_font.setStyleHint(QFont::SansSerif);
}

void CCaptionPainter::Paint(AVFrame& frame, const std::vector<std::string>& arrLines)
{
    if (arrLines.empty())
        return;
    const QFontMetrics metrics(m_font);
    const int nPad = std::max(2, metrics.height() / 4);
    int nTextWidth = 0;
    for (const std::string& strLine : arrLines)
        nTextWidth = std::max(nTextWidth, metrics.horizontalAdvance(QString::fromStdString(strLine)));
    // Even sizes and places: the colour planes have half the resolution.
    const int nBoxWidth = std::min(m_nWidth - 2 * m_nMargin, nTextWidth + 2 * nPad) & ~1;
    const int nBoxHeight =
        std::min(m_nHeight - 2 * m_nMargin, metrics.height() * static_cast<int>(arrLines.size()) + 2 * nPad) &
        ~1;
    // A frame too small for the margins leaves the box no room and nothing is drawn; text wider
    // than the frame is cut at the box's edge.
    if (nBoxWidth <= 0 || nBoxHeight <= 0)
        return;
    // The box image is reused while its size stays the same.
    if (m_box.width() != nBoxWidth || m_box.height() != nBoxHeight)
        m_box = QImage(nBoxWidth, nBoxHeight, QImage::Format_ARGB32_Premultiplied);
    m_box.fill(QColor(0, 0, 0, 176));
    {
        QPainter painter(&m_box);
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        int y = nPad + metrics.ascent();
        for (const std::string& strLine : arrLines) {
            painter.drawText(nPad, y, QString::fromStdString(strLine));
            y += metrics.height();
        }
    }

    // Blended in the picture's own colours (studio-range BT.601 from the
    // box's premultiplied RGB): out = box + (1 - alpha) * picture.
    const int nLeft = m_nMargin;
    const int nTop = (m_nHeight - m_nMargin - nBoxHeight) & ~1;
    // Most of the box is its plain ground: a pixel like the one before it
    // takes the same box colour and share, worked out once.
    QRgb last = 0;
    // The cache starts on a fully transparent pixel, whose box value is 0 with all of the picture
    // kept, so the first pixel comes out right whether or not it differs.
    int nBoxY = 16 * qAlpha(last) / 255;
    int nKeep = 255;
    for (int y = 0; y < nBoxHeight; ++y) {
        const auto* pBox = reinterpret_cast<const QRgb*>(m_box.constScanLine(y));
        std::uint8_t* pLuma =
            frame.data[0] + static_cast<std::ptrdiff_t>(nTop + y) * frame.linesize[0] + nLeft;
        for (int x = 0; x < nBoxWidth; ++x) {
            if (const QRgb pixel = pBox[x]; pixel != last) {
                last = pixel;
                const int a = qAlpha(pixel);
                // The box's RGB is already multiplied by alpha, so the studio offset 16 is scaled
                // by alpha too. A ground pixel (0,0,0, alpha 176) gives box 11 and keep 79, so
                // luma 200 becomes 11 + 61 = 72; opaque white gives 219 + 16 = 235.
                nBoxY = (66 * qRed(pixel) + 129 * qGreen(pixel) + 25 * qBlue(pixel)) / 256 + 16 * a / 255;
                nKeep = 255 - a;
            }
            pLuma[x] = static_cast<std::uint8_t>(std::clamp(nBoxY + pLuma[x] * nKeep / 255, 0, 255));
        }
    }
    QRgb lastBlock = 0;
    bool bLastPlain = false;
    int nBoxU = 0;
    int nBoxV = 0;
    int nKeepUV = 255;
    // Each colour sample covers a 2×2 block of the box; the four pixels' colour and alpha are
    // averaged before converting.
    for (int y = 0; y < nBoxHeight / 2; ++y) {
        const auto* pRow0 = reinterpret_cast<const QRgb*>(m_box.constScanLine(2 * y));
        const auto* pRow1 = reinterpret_cast<const QRgb*>(m_box.constScanLine(2 * y + 1));
        std::uint8_t* pU =
            frame.data[1] + static_cast<std::ptrdiff_t>(nTop / 2 + y) * frame.linesize[1] + nLeft / 2;
        std::uint8_t* pV =
            frame.data[2] + static_cast<std::ptrdiff_t>(nTop / 2 + y) * frame.linesize[2] + nLeft / 2;
        for (int x = 0; x < nBoxWidth / 2; ++x) {
            const QRgb arr[4] = {pRow0[2 * x], pRow0[2 * x + 1], pRow1[2 * x], pRow1[2 * x + 1]};
            const bool bPlain = arr[0] == arr[1] && arr[0] == arr[2] && arr[0] == arr[3];
            // The conversion is skipped only when this block and the previous one are both of a
            // single colour, and the same colour.
            if (!bPlain || !bLastPlain || arr[0] != lastBlock) {
                int r = 0, g = 0, b = 0, a = 0;
                for (const QRgb pixel : arr) {
                    r += qRed(pixel);
                    g += qGreen(pixel);
                    b += qBlue(pixel);
                    a += qAlpha(pixel);
                }
                r /= 4;
                g /= 4;
                b /= 4;
                a /= 4;
                // For the ground, 128 * 176 / 255 = 88 with keep 79, so a neutral 128 stays about
                // neutral: 88 + 39 = 127.
                nBoxU = (-38 * r - 74 * g + 112 * b) / 256 + 128 * a / 255;
                nBoxV = (112 * r - 94 * g - 18 * b) / 256 + 128 * a / 255;
                nKeepUV = 255 - a;
                // A block of one colour is remembered for the next.
                lastBlock = bPlain ? arr[0] : 0;
                bLastPlain = bPlain;
            }
            pU[x] = static_cast<std::uint8_t>(std::clamp(nBoxU + pU[x] * nKeepUV / 255, 0, 255));
            pV[x] = static_cast<std::uint8_t>(std::clamp(nBoxV + pV[x] * nKeepUV / 255, 0, 255));
        }
    }
}
