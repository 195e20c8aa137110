#pragma once

#include "picture/CPictureCover.h"
#include "redact/CRedactionRegion.h"

#include <functional>
#include <optional>
#include <vector>

class CRedactionPreview;
class CRegionEditor;

// What Redact mode lays over the exact frame the view shows: the frame
// covered as the redacted copy will have it (by the copy's own renderer) or
// left as it is with outlines only, and over it the regions' outlines and
// labels, the chosen one's handles and the box being dragged. It draws from
// the regions and from what the desk tells it, and knows nothing of the view
// it lies over.
class CRedactionCover : public CPictureCover {
  public:
    CRedactionCover(CRegionEditor& editor, CRedactionPreview& preview);

    void SetOn(bool bOn) { m_bOn = bOn; }
    bool IsOn() const { return m_bOn; }
    void SetOutlinesOnly(bool bOnly) { m_bOutlinesOnly = bOnly; }
    bool OutlinesOnly() const { return m_bOutlinesOnly; }
    // The region chosen (-1: none): drawn with its handles.
    void SetChosen(int nRegion) { m_nChosen = nRegion; }
    int Chosen() const { return m_nChosen; }
    // The box a drag puts the region being changed in, drawn dashed; none
    // without a drag.
    void SetDragged(std::optional<RedactionBox> box, RedactionShape shape);
    // The frame a playing picture stands for (the engine's), asked for each.
    void SetPlayingFrame(std::function<int()> frame) { m_playingFrame = std::move(frame); }
    // The frame of the picture last covered (from 0; -1: none).
    int Frame() const { return m_nFrame; }
    void ForgetFrame() { m_nFrame = -1; }

    std::shared_ptr<const CFramePicture> Cover(const CFramePicture& picture) override;
    std::shared_ptr<const CPlanarPicture> CoverPlaying(const CPlanarPicture& picture) override;
    void PaintOver(QPainter& painter, const QRect& source, const QRectF& target) override;

  private:
    // The regions the copy covers (suggestions only once accepted).
    std::vector<const CRedactionRegion*> Covered() const;

    CRegionEditor& m_editor;
    CRedactionPreview& m_preview;
    std::function<int()> m_playingFrame;
    bool m_bOn = false;
    bool m_bOutlinesOnly = false;
    int m_nChosen = -1;
    int m_nFrame = -1;
    std::optional<RedactionBox> m_dragged;
    RedactionShape m_draggedShape = RedactionShape::rectangle;
};
