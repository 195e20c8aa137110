/*
 * Lays Redact mode over each frame the view shows. Cover and CoverPlaying record the frame number
 * and hand the picture, with the regions the copy covers, to CRedactionPreview. PaintOver then
 * draws each region's outline and label, the chosen region's handles and the dragged box.
 * PaintOver draws nothing until a cover call has set a frame of 0 or more, so painting relies on a
 * cover call coming first. Region data is read from CRegionEditor on every call; the chosen index
 * and the drag box are only set from outside.
 */
#include "redactwin/CRedactionCover.h"

#include "redactwin/CRedactionPreview.h"
#include "redactwin/CRegionEditor.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Side, in screen pixels, of each square handle; it is centred on its corner or edge point, so
// half of it lies outside the box.
constexpr double kHandleSide = 7.0;

} // namespace

CRedactionCover::CRedactionCover(CRegionEditor& editor, CRedactionPreview& preview)
    : m_editor(editor), m_preview(preview)
{
}

void CRedactionCover::SetDragged(std::optional<RedactionBox> box, RedactionShape shape)
{
    // The shape only matters while a box is set; with no box nothing dashed is drawn.
    m_dragged = box;
    m_draggedShape = shape;
}

std::vector<const CRedactionRegion*> CRedactionCover::Covered() const
{
    // The pointers point into the editor's plan and last only until a region is added or deleted,
    // so the list is built anew for each cover call and never kept.
    std::vector<const CRedactionRegion*> arrCovered;
    for (const CRedactionRegion& region : m_editor.Plan().m_arrRegions)
        if (CRegionEditor::IsCovered(region))
            arrCovered.push_back(&region);
    return arrCovered;
}

std::shared_ptr<const CFramePicture> CRedactionCover::Cover(const CFramePicture& picture)
{
    // The frame is kept even when null is returned below, so PaintOver still outlines the frame
    // shown.
    m_nFrame = picture.nFrame;
    // A picture of another size resets the editor's size and keeps its frame count, so Clip, Move
    // and Resize limit boxes to what is actually decoded.
    if (picture.nWidth != m_editor.Width() || picture.nHeight != m_editor.Height())
        m_editor.SetPicture(picture.nWidth, picture.nHeight, m_editor.FrameCount());
    // Null leaves the picture as decoded: with outlines only, or with no frame number.
    if (m_bOutlinesOnly || picture.nFrame < 0)
        return nullptr;
    return m_preview.Cover(picture, picture.nFrame, Covered());
}

std::shared_ptr<const CPlanarPicture> CRedactionCover::CoverPlaying(const CPlanarPicture& picture)
{
    // A playing picture has no number of its own: the frame at the engine's
    // time.
    m_nFrame = m_playingFrame ? m_playingFrame() : -1;
    // Without a callback the frame is -1, which also stops PaintOver from drawing.
    if (m_bOutlinesOnly || m_nFrame < 0)
        return nullptr;
    return CRedactionPreview::CoverPlaying(picture, m_nFrame, Covered());
}

void CRedactionCover::PaintOver(QPainter& painter, const QRect& source, const QRectF& target)
{
    // An empty source would divide by zero below; with no frame there are no boxes to place.
    if (!m_bOn || source.width() <= 0 || source.height() <= 0 || m_nFrame < 0)
        return;
    // Source pixels to screen: a 1920-wide source shown 960 wide gives 0.5, so a box at x 100 with
    // source.x 0 lands 50 to the right of target.x.
    const double fScaleX = target.width() / source.width();
    const double fScaleY = target.height() / source.height();
    const auto onScreen = [&](const RedactionBox& box) {
        return QRectF(target.x() + (box.x - source.x()) * fScaleX,
                      target.y() + (box.y - source.y()) * fScaleY, box.w * fScaleX, box.h * fScaleY);
    };
    const auto outline = [&](const QRectF& rect, RedactionShape shape) {
        if (shape == RedactionShape::ellipse)
            painter.drawEllipse(rect);
        else
            painter.drawRect(rect);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The region being changed is drawn where the drag puts it.
    const std::optional<RedactionBox>& dragged = m_dragged;
    const RedactionShape draggedShape = m_draggedShape;
    const QFontMetrics metrics = painter.fontMetrics();
    for (int i = 0; i < m_editor.Count(); ++i) {
        const CRedactionRegion& region = m_editor.Region(i);
        const std::optional<RedactionBox> box = region.BoxAt(m_nFrame);
        if (!box)
            continue;
        const QRectF rect = onScreen(*box);
        QPen pen(QColor(255, 255, 255), 1);
        // The first test that matches picks the pen: rejected suggestions grey dotted, pending
        // suggestions orange dashed, anything else red in outlines-only mode, otherwise thin
        // white.
        if (region.m_bSuggested && region.m_bRejected) {
            pen = QPen(QColor(150, 150, 150), 1, Qt::DotLine);
        } else if (region.m_bSuggested && !region.m_bAccepted) {
            // Not covered until accepted: dashed.
            pen = QPen(QColor(255, 160, 0), 2, Qt::DashLine);
        } else if (m_bOutlinesOnly) {
            pen = QPen(QColor(255, 40, 40), 2);
        }
        // The chosen region keeps its pen's width and style and only changes colour.
        if (i == m_nChosen)
            pen.setColor(QColor(255, 230, 0));
        // A cosmetic pen keeps its width in screen pixels whatever transform the painter has.
        pen.setCosmetic(true);
        painter.setPen(pen);
        outline(rect, region.m_shape);
        // The dotted bounding rectangle shows the box the handles and resizing work on.
        if (region.m_shape == RedactionShape::ellipse) {
            painter.setPen(QPen(pen.color(), 1, Qt::DotLine));
            painter.drawRect(rect);
        }
        // The label above the box, as plain text.
        const QString strLabel = QString::fromStdString(region.m_strLabel);
        // The label strip sits just above the box and is as wide as the text plus 6, at most 400;
        // the text is elided to fit inside the 3-pixel margins.
        const QRectF textRect(rect.left(), rect.top() - metrics.height() - 2,
                              std::min<double>(metrics.horizontalAdvance(strLabel) + 6, 400),
                              metrics.height() + 2);
        painter.fillRect(textRect, QColor(0, 0, 0, 160));
        painter.setPen(pen.color());
        painter.drawText(textRect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(strLabel, Qt::ElideRight, int(textRect.width()) - 6));
        if (i == m_nChosen) {
            // The handles: the corners and the edges' middles.
            const double h = kHandleSide;
            for (const QPointF& at :
                 {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight(),
                  QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()),
                  QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y())})
                painter.fillRect(QRectF(at.x() - h / 2, at.y() - h / 2, h, h), QColor(255, 230, 0));
        }
    }
    // Drawn after every region, so the dragged box lies on top.
    if (dragged) {
        QPen pen(QColor(0, 200, 255), 2, Qt::DashLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        outline(onScreen(*dragged), draggedShape);
    }
    // Undoes the pen, brush and antialiasing changes, so the caller's painter is left as it was.
    painter.restore();
}
