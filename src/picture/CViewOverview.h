#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

// A small map of the whole picture in a corner of a zoomed view, with the
// part shown outlined. A native window of its own, like the badge. It shows
// the picture when one is given (a paused frame), else a plain field.
class CViewOverview : public QWidget {
  public:
    static constexpr int kLongSide = 160;

    explicit CViewOverview(QWidget* pParent = nullptr);

    // The picture's shape on screen (width over height), its thumbnail (may
    // be null) and the part shown, as fractions of the picture (0 .. 1).
    void SetView(double fShape, const QImage& thumbnail, const QRectF& shown);
    const QRectF& Shown() const { return m_shown; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    QImage m_thumbnail;
    QRectF m_shown;
};
