#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <memory>

// A window the playing pictures are drawn into by the X server itself: the
// part of the picture shown goes to the server at its own size, and the
// server scales it to the window (nearest pixel or smooth) and blacks the
// rest, in one composite. Drawn through the window system's backing store
// instead, every picture would be scaled in this process and handed over
// at the window's full size.
//
// Available only on an X display with the rendering extension, a 24-bit
// true-colour window and 32-bit pixels in this machine's byte order; where
// it is not, the caller draws the pictures itself. Used on the UI thread
// only, through the toolkit's own connection to the display.
class CPictureSurface : public QWidget {
    Q_OBJECT

  public:
    explicit CPictureSurface(QWidget* pParent = nullptr);
    ~CPictureSurface() override;

    // Whether pictures can be drawn here (once shown, the window made).
    bool IsAvailable();
    // Draws source (in the image's pixels) of image at target (in this
    // window), black around it; false when not available. The image is kept
    // for redrawing when the window is uncovered.
    bool Draw(const QImage& image, const QRectF& source, const QRectF& target, bool bSmooth);

    // Room for a picture of nWidth x nHeight in the memory the server reads
    // pictures from, rows nStride bytes apart (at least ConvertedRowBytes):
    // a picture converted into it and then drawn goes over without a copy.
    // Null where there is none. Valid until the next call; the picture
    // drawn before is not read from it again.
    std::uint8_t* SharedPixels(int nWidth, int nHeight, int& nStride);

    // Nothing of the toolkit paints here.
    QPaintEngine* paintEngine() const override { return nullptr; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    struct Server;
    bool Compose();

    std::unique_ptr<Server> m_pServer;
    bool m_bTried = false;
    QImage m_image;
    QRectF m_source;
    QRectF m_target;
    bool m_bSmooth = false;
};
