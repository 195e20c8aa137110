/*
 * Draws the three kinds of audit grid cell onto whatever CDrawingSurface it is given. Heading
 * cells get an expand box and one line of text. Entry cells get an icon or one text line taken
 * from CAuditRowModel. Detail cells get wrapped text. Positions come from the cell rectangle and
 * from the row model's column widths.
 */
#include "auditdlg/AuditCellDrawing.h"

#include "audit/CAuditRowModel.h"
#include "auditdlg/CDrawingSurface.h"
#include "gui/DialogFace.h"
#include "gui/Pictures.h"

#include <QString>

#include <array>

namespace {

// Left and right padding of text inside a cell, in pixels.
constexpr int kTextPadding = 2;
constexpr int kExpandBoxSize = 9;

QString ToQString(const std::string& text)
{
    // The explicit size keeps any embedded NUL bytes and needs no search for a terminator.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect TextRect(const QRect& cell)
{
    return cell.adjusted(kTextPadding, 0, -kTextPadding, 0);
}

} // namespace

const QImage& AuditIcon(int nIndex)
{
    // Indices 0 to 7 in the order of the action table; index 4 (deleted) and
    // 5 (restored) take the pictures in the other order of their numbers.
    static const std::array<QImage, 8> icons = [] {
        constexpr std::array<Picture, 8> ids{
            Picture::AuditImport, Picture::AuditRecover, Picture::AuditExport, Picture::AuditArchive,
            Picture::AuditDelete, Picture::AuditRestore, Picture::AuditView,   Picture::AuditModify};
        std::array<QImage, 8> loaded;
        // Each picture is loaded once, on the first call; later calls share the static array.
        for (std::size_t i = 0; i < ids.size(); ++i)
            loaded[i] = QImage(PicturePath(ids[i]));
        return loaded;
    }();
    // Any index outside 0 to 7, such as -1, falls back to icon 0.
    return icons[static_cast<std::size_t>(nIndex >= 0 && nIndex < 8 ? nIndex : 0)];
}

QFont AuditGridFont()
{
    // The columns were made for the dialog face's widths (the general
    // fallback face is too wide for a time in the 101-pixel column).
    return DialogFont();
}

QFont AuditGridPrintFont()
{
    QFont font = DialogFont();
    // 8 points at 96 pixels per inch is 8 × 96 / 72 ≈ 10.7 pixels, rounded to 11.
    font.setPixelSize(11);
    return font;
}

QRect ExpandBoxRect(const QRect& cell)
{
    // The box is centred in at most the first 20 pixels, so it stays beside the first text line of
    // a taller cell: a 20-pixel cell gives (20 - 9) / 2 = 5 pixels above it.
    return QRect(cell.left() + 5, cell.top() + (qMin(cell.height(), 20) - kExpandBoxSize) / 2, kExpandBoxSize,
                 kExpandBoxSize);
}

void DrawHeadingCell(CDrawingSurface& surface, const QRect& cell, const std::string& text, bool bOpen,
                     const QColor& colour)
{
    surface.Save();
    surface.ClipRect(cell);
    const QRect box = ExpandBoxRect(cell);
    surface.DrawBox(box, QColor(0x80, 0x80, 0x80), Qt::white);
    const int middleY = box.top() + kExpandBoxSize / 2;
    const int middleX = box.left() + kExpandBoxSize / 2;
    // This stroke draws the minus; for a closed group, the vertical stroke below turns it into a
    // plus. Both strokes stop 2 pixels inside the 9-pixel box.
    surface.DrawLine(QPointF(box.left() + 2, middleY), QPointF(box.right() - 2, middleY), Qt::black);
    if (!bOpen)
        surface.DrawLine(QPointF(middleX, box.top() + 2), QPointF(middleX, box.bottom() - 2), Qt::black);
    // The text starts 6 pixels right of the box and shares its 20-pixel band.
    const QRect textRect(box.right() + 6, cell.top(), cell.right() - box.right() - 6,
                         qMin(cell.height(), 20));
    surface.DrawTextLine(textRect, ToQString(text), Qt::AlignLeft | Qt::AlignVCenter, colour);
    surface.Restore();
}

void DrawEntryCell(CDrawingSurface& surface, const QRect& cell, const CAuditRow& row, int nColumn,
                   const QColor& colour)
{
    if (nColumn == 0) {
        const QImage& icon = AuditIcon(row.m_nIcon);
        const QRect target(cell.left() + (cell.width() - 16) / 2, cell.top() + (cell.height() - 16) / 2, 16,
                           16);
        // Clipping is set up only when the 16 x 16 icon would overflow a small cell.
        if (cell.contains(target)) {
            surface.DrawImage(target, icon);
        } else {
            surface.Save();
            surface.ClipRect(cell);
            surface.DrawImage(target, icon);
            surface.Restore();
        }
        return;
    }
    const std::string* text = CAuditRowModel::GetEntryText(row, nColumn);
    // A column that the row model gives no text for stays blank.
    if (text == nullptr)
        return;
    surface.DrawTextLine(TextRect(cell), ToQString(*text), Qt::AlignLeft | Qt::AlignVCenter, colour);
}

void DrawDetailCell(CDrawingSurface& surface, const QRect& cell, const std::string& text,
                    const QColor& colour)
{
    surface.DrawTextWrapped(QRectF(TextRect(cell).adjusted(0, 3, 0, 0)), ToQString(text), colour);
}

QColor AuditGridLineColour()
{
    return QColor(0xc0, 0xc0, 0xc0);
}

int AuditColumnLeft(int nColumn)
{
    int left = 0;
    // Example: column 2 starts after the widths of columns 0 and 1; column 0 starts at 0.
    for (int c = 0; c < nColumn; ++c)
        left += CAuditRowModel::GetColumnWidth(c);
    return left;
}
