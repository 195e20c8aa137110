#pragma once

#include "redact/CRedactionPlan.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The regions of one recording as the reviewer edits them on its exact
// frames: a box dragged out on a frame becomes a region from that frame to
// the recording's end; a box moved or resized on a frame becomes a keyframe
// of its region there (drawn), the region's frames widened to hold it. Every
// box is kept in the recording's pixels and cut to the picture. Plain
// values only: the window maps the screen to the picture before it asks.
class CRegionEditor {
  public:
    // The smallest side a box keeps, in pixels.
    static constexpr int kMinSide = 4;

    // Where a point lies on a region's box: inside it (a drag moves the
    // box), on one of its edges or corners (a drag moves that edge or
    // corner), or not on it.
    enum class Handle { None, Inside, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
    struct Hit {
        int nRegion = -1;
        Handle handle = Handle::None;
    };

    // The recording's picture size and frame count.
    void SetPicture(int nWidth, int nHeight, int nFrameCount);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int FrameCount() const { return m_nFrameCount; }

    const CRedactionPlan& Plan() const { return m_plan; }
    void SetPlan(CRedactionPlan plan) { m_plan = std::move(plan); }
    int Count() const { return static_cast<int>(m_plan.m_arrRegions.size()); }
    const CRedactionRegion& Region(int nRegion) const { return m_plan.m_arrRegions.at(std::size_t(nRegion)); }

    // A region of shape drawn on nFrame from corner (x0, y0) to (x1, y1),
    // in either order; its index, or -1 when the box cut to the picture is
    // smaller than kMinSide either way. Labelled "region N" with the first
    // number free.
    int Draw(int nFrame, int x0, int y0, int x1, int y1, RedactionShape shape, const std::string& strWho,
             const std::string& strWhen);
    // The region's box as it stood on nFrame when a drag began (start),
    // moved by (dx, dy) and kept within the picture: a keyframe on nFrame.
    bool Move(int nRegion, int nFrame, const RedactionBox& start, int dx, int dy);
    // The handle's edges of start moved by (dx, dy), cut to the picture and
    // kept kMinSide wide: a keyframe on nFrame. An edge dragged past the
    // opposite one stops there.
    bool Resize(int nRegion, int nFrame, const RedactionBox& start, Handle handle, int dx, int dy);
    // The box on nFrame becomes a keyframe the reviewer drew (replacing one
    // there); the region's frames reach nFrame.
    bool SetKey(int nRegion, int nFrame, RedactionBox box);
    bool Delete(int nRegion);
    // What a tracker followed from the region's key on nFrom to nTo (either
    // way): its keys replace the tracked keys between them, the keys the
    // reviewer gave stay. Where it lost the content (nLostAt, -1: never) the
    // frame gets a lost key, so the frames from there have no box until the
    // next key; back with no key before, the region starts after the loss
    // instead. Back, the region's frames reach the last frame followed.
    bool SetTracked(int nRegion, int nFrom, int nTo, const std::vector<RedactionKey>& arrKeys, int nLostAt);
    // The frame just past the span a track from nFrom may fill going
    // forward (or back): the next (previous) key the reviewer gave, else
    // one past the region's last frame (-1).
    int TrackLimit(int nRegion, int nFrom, bool bForward) const;

    // The region (the last drawn first, as it lies on top) whose box on
    // nFrame holds the point, and where: within fTolerance pixels of an
    // edge or corner is on it.
    Hit HitTest(int nFrame, double x, double y, double fTolerance) const;

    bool SetLabel(int nRegion, const std::string& strLabel);
    bool SetEffect(int nRegion, RedactionEffect effect);
    bool SetShape(int nRegion, RedactionShape shape);
    // A suggestion accepted (covered in the copy) or rejected (never).
    bool Accept(int nRegion);
    bool Reject(int nRegion);
    // Every suggestion not yet decided, accepted; how many.
    int AcceptAll();

    // "drawn", "tracked", "suggested", "accepted" or "rejected".
    static const char* StateName(const CRedactionRegion& region);
    // Whether the copy covers it: not a suggestion unless accepted, never
    // one rejected.
    static bool IsCovered(const CRedactionRegion& region);

  private:
    CRedactionRegion* At(int nRegion);
    // The box cut to the picture; none when less than kMinSide remains.
    std::optional<RedactionBox> Clip(RedactionBox box) const;

    CRedactionPlan m_plan;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameCount = 0;
};
