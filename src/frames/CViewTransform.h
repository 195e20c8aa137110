#pragma once

// How a picture stands in a window while it is examined: its scale and the
// point of the picture at the window's centre. Fit shows the whole picture,
// its shape kept, centred; zooming goes from fit to 16 times that; one
// source pixel per screen pixel is reached even where it lies outside that
// range. The view never shows beyond the picture's edges where the picture
// is larger than the window, and centres it where it is smaller.
//
// Source coordinates are the picture's own pixels (x right, y down, the
// top left corner of the first pixel at 0, 0); screen coordinates are the
// window's. A pixel of shape nSarNum / nSarDen is that much wider on screen
// than tall. Plain values only: no window, testable on its own.
class CViewTransform {
  public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    struct Rect {
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;
    };

    static constexpr double kMaxZoom = 16.0;

    // The picture's size in pixels and the shape of one pixel; the view
    // goes back to fit when the size changes.
    void SetSource(int nWidth, int nHeight, int nSarNum = 1, int nSarDen = 1);
    // The window's size; the zoom (against fit) and the chosen centre are
    // kept.
    void SetViewport(int nWidth, int nHeight);

    bool HasPicture() const;
    int SourceWidth() const { return m_nSourceWidth; }
    int SourceHeight() const { return m_nSourceHeight; }

    // The zoom against fit (1: fit); the screen pixels per source pixel
    // upright.
    double Zoom() const { return m_fZoom; }
    double Scale() const;
    // Anything but the whole picture fitted.
    bool IsChanged() const;

    void Fit();
    // One source pixel upright per screen pixel, about the centre.
    void ShowSourcePixels();
    // Multiplies the zoom, about a point of the window that stays over the
    // same point of the picture (unless that would show beyond an edge).
    void ZoomAt(Point screen, double fFactor);
    // Multiplies the zoom about the window's centre.
    void ZoomAtCentre(double fFactor);
    // Moves the picture by a distance on screen (a drag).
    void PanBy(double fScreenDx, double fScreenDy);
    // Puts a point of the picture at the window's centre (as far as the
    // edges let it).
    void CentreOn(Point source);

    // The point of the picture at the window's centre.
    Point Centre() const { return m_shown; }
    Point ToScreen(Point source) const;
    Point ToSource(Point screen) const;
    // The part of the picture in the window, in source pixels.
    Rect SourceRect() const;
    // The same part rounded out to whole source pixels, within the picture.
    void SourcePixelRect(int& nX, int& nY, int& nWidth, int& nHeight) const;
    // Where a rectangle of the picture lands on screen.
    Rect ScreenRectOf(const Rect& source) const;

  private:
    double FitScale() const;
    double MinZoom() const;
    double MaxZoom() const;
    void Clamp();

    int m_nSourceWidth = 0;
    int m_nSourceHeight = 0;
    double m_fPixelShape = 1.0;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    double m_fZoom = 1.0;
    // The centre the reviewer chose, and the one shown: the chosen one held
    // within the edges. A window made larger and smaller again shows the
    // chosen part again.
    Point m_centre;
    Point m_shown;
};
