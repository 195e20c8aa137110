// The examined picture's zoom and pan: the point under the pointer stays
// there, the view never leaves the picture, and the zoom rectangle names
// the source pixels on screen.

#include "frames/CViewTransform.h"

#include <gtest/gtest.h>

namespace {

struct Shape {
    const char* pName;
    int nSourceWidth;
    int nSourceHeight;
    int nSarNum;
    int nSarDen;
    int nViewWidth;
    int nViewHeight;
};

// Pictures whose shape on screen is the window's: zooming about any point
// of the window never runs into an edge.
const Shape kFilling[] = {
    {"1080p in a 960x540 window", 1920, 1080, 1, 1, 960, 540},
    {"720p in a larger window", 1280, 720, 1, 1, 1600, 900},
    {"PAL with wide pixels", 720, 576, 64, 45, 1024, 576},
};

CViewTransform Make(const Shape& shape)
{
    CViewTransform view;
    view.SetSource(shape.nSourceWidth, shape.nSourceHeight, shape.nSarNum, shape.nSarDen);
    view.SetViewport(shape.nViewWidth, shape.nViewHeight);
    return view;
}

} // namespace

TEST(ViewTransform, ZoomingAboutAPointKeepsItUnderThePointer)
{
    // Several zooms in and out in a row, each about another point.
    const struct Step {
        double fX;
        double fY; // fractions of the window
        double fFactor;
    } arrSteps[] = {{0.25, 0.3, 2.0}, {0.9, 0.1, 1.5}, {0.5, 0.95, 3.0}, {0.1, 0.6, 1.1}, {0.7, 0.7, 1.25}};
    for (const Shape& shape : kFilling) {
        SCOPED_TRACE(shape.pName);
        CViewTransform view = Make(shape);
        for (const Step& step : arrSteps) {
            const CViewTransform::Point screen{step.fX * shape.nViewWidth, step.fY * shape.nViewHeight};
            const CViewTransform::Point source = view.ToSource(screen);
            const double fZoom = view.Zoom();
            view.ZoomAt(screen, step.fFactor);
            EXPECT_NEAR(view.Zoom(), fZoom * step.fFactor, 1e-9);
            const CViewTransform::Point after = view.ToScreen(source);
            EXPECT_NEAR(after.x, screen.x, 1e-6);
            EXPECT_NEAR(after.y, screen.y, 1e-6);
        }
    }
}

TEST(ViewTransform, ZoomStaysBetweenFitAndSixteenTimes)
{
    CViewTransform view = Make(kFilling[0]);
    EXPECT_FALSE(view.IsChanged());
    for (int i = 0; i < 40; ++i)
        view.ZoomAtCentre(1.25);
    EXPECT_DOUBLE_EQ(view.Zoom(), CViewTransform::kMaxZoom);
    EXPECT_TRUE(view.IsChanged());
    for (int i = 0; i < 80; ++i)
        view.ZoomAtCentre(0.8);
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.0);
    EXPECT_FALSE(view.IsChanged());
    view.ZoomAtCentre(3.0);
    view.Fit();
    EXPECT_FALSE(view.IsChanged());
    const CViewTransform::Rect whole = view.SourceRect();
    EXPECT_DOUBLE_EQ(whole.width, 1920.0);
    EXPECT_DOUBLE_EQ(whole.height, 1080.0);
}

TEST(ViewTransform, PanningStopsAtThePicturesEdges)
{
    for (const Shape& shape : kFilling) {
        SCOPED_TRACE(shape.pName);
        CViewTransform view = Make(shape);
        // At fit there is nowhere to go.
        view.PanBy(500.0, -300.0);
        EXPECT_DOUBLE_EQ(view.Centre().x, shape.nSourceWidth / 2.0);
        EXPECT_DOUBLE_EQ(view.Centre().y, shape.nSourceHeight / 2.0);
        view.ZoomAtCentre(8.0);
        const struct {
            double fDx;
            double fDy;
            bool bLeft; // the left (else right) edge reached
            bool bTop;
        } arrDrags[] = {{1e6, 1e6, true, true},
                        {-1e6, 1e6, false, true},
                        {-1e6, -1e6, false, false},
                        {1e6, -1e6, true, false}};
        for (const auto& drag : arrDrags) {
            view.PanBy(drag.fDx, drag.fDy);
            const CViewTransform::Rect rect = view.SourceRect();
            EXPECT_NEAR(rect.width, shape.nSourceWidth / 8.0, 1e-6);
            EXPECT_NEAR(rect.height, shape.nSourceHeight / 8.0, 1e-6);
            EXPECT_NEAR(drag.bLeft ? rect.x : rect.x + rect.width, drag.bLeft ? 0.0 : shape.nSourceWidth,
                        1e-6);
            EXPECT_NEAR(drag.bTop ? rect.y : rect.y + rect.height, drag.bTop ? 0.0 : shape.nSourceHeight,
                        1e-6);
            // The picture's edge is at the window's edge, not inside it.
            const CViewTransform::Point corner =
                view.ToScreen({drag.bLeft ? 0.0 : double(shape.nSourceWidth),
                               drag.bTop ? 0.0 : double(shape.nSourceHeight)});
            EXPECT_NEAR(corner.x, drag.bLeft ? 0.0 : shape.nViewWidth, 1e-6);
            EXPECT_NEAR(corner.y, drag.bTop ? 0.0 : shape.nViewHeight, 1e-6);
        }
    }
}

TEST(ViewTransform, ZoomingAtAnEdgeNeverShowsBeyondIt)
{
    // A wide picture in a square window: bars above and below at fit.
    CViewTransform view;
    view.SetSource(1920, 1080);
    view.SetViewport(800, 800);
    // Over the bar above the picture: still shorter than the window, so
    // centred upright; across, the point stays under the pointer.
    view.ZoomAt({400.0, 100.0}, 1.5);
    EXPECT_DOUBLE_EQ(view.Centre().x, 960.0);
    EXPECT_DOUBLE_EQ(view.Centre().y, 540.0);
    // Near the bottom right corner, below the picture: the bottom edge
    // stops at the window's bottom, the point across still kept.
    const CViewTransform::Point pointer{795.0, 795.0};
    const CViewTransform::Point source = view.ToSource(pointer);
    view.ZoomAt(pointer, 4.0);
    const CViewTransform::Rect rect = view.SourceRect();
    EXPECT_NEAR(rect.y + rect.height, 1080.0, 1e-6);
    EXPECT_NEAR(view.ToScreen({1920.0, 1080.0}).y, 800.0, 1e-6);
    EXPECT_NEAR(view.ToScreen(source).x, pointer.x, 1e-6);
    EXPECT_GE(rect.x, 0.0);
    EXPECT_LE(rect.x + rect.width, 1920.0);
}

TEST(ViewTransform, OneShowsEachSourcePixelOnOneScreenPixel)
{
    const struct {
        const char* pName;
        int nSourceWidth, nSourceHeight, nViewWidth, nViewHeight;
        int nX, nY, nWidth, nHeight; // the source pixels shown
    } arrCases[] = {
        {"1080p in a 640x360 window", 1920, 1080, 640, 360, 640, 360, 640, 360},
        {"odd sizes", 1281, 721, 401, 301, 440, 210, 401, 301},
        // Smaller than fit: the whole picture, centred, below the fit zoom.
        {"a thumbnail in a large window", 160, 90, 1280, 720, 0, 0, 160, 90},
    };
    for (const auto& testCase : arrCases) {
        SCOPED_TRACE(testCase.pName);
        CViewTransform view;
        view.SetSource(testCase.nSourceWidth, testCase.nSourceHeight);
        view.SetViewport(testCase.nViewWidth, testCase.nViewHeight);
        view.ShowSourcePixels();
        EXPECT_DOUBLE_EQ(view.Scale(), 1.0);
        EXPECT_TRUE(view.IsChanged());
        int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
        view.SourcePixelRect(nX, nY, nWidth, nHeight);
        EXPECT_EQ(nX, testCase.nX);
        EXPECT_EQ(nY, testCase.nY);
        EXPECT_EQ(nWidth, testCase.nWidth);
        EXPECT_EQ(nHeight, testCase.nHeight);
        const CViewTransform::Rect screen =
            view.ScreenRectOf({double(nX), double(nY), double(nWidth), double(nHeight)});
        EXPECT_DOUBLE_EQ(screen.width, nWidth);
        EXPECT_DOUBLE_EQ(screen.height, nHeight);
    }
}

TEST(ViewTransform, ResizingTheWindowKeepsTheZoomAndTheCentre)
{
    CViewTransform view = Make(kFilling[0]);
    view.ZoomAt({100.0, 100.0}, 4.0);
    const CViewTransform::Point centre = view.Centre();
    view.SetViewport(1920, 1080); // the tile enlarged
    EXPECT_DOUBLE_EQ(view.Zoom(), 4.0);
    EXPECT_DOUBLE_EQ(view.Centre().x, centre.x);
    EXPECT_DOUBLE_EQ(view.Centre().y, centre.y);
    // A window of another shape may hold the centre against an edge; made
    // as it was again, it shows the part chosen before.
    view.SetViewport(400, 900);
    EXPECT_DOUBLE_EQ(view.Zoom(), 4.0);
    view.SetViewport(960, 540);
    EXPECT_DOUBLE_EQ(view.Centre().x, centre.x);
    EXPECT_DOUBLE_EQ(view.Centre().y, centre.y);
    // Another picture size is another picture: back to fit.
    view.SetSource(1280, 720);
    EXPECT_FALSE(view.IsChanged());
}
