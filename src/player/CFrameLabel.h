#pragma once

#include "frames/CFramePicture.h"

#include <QImage>
#include <QWidget>

#include <memory>

// Shows one decoded frame over the engine's video area while the view is
// paused on an exact frame: the picture scaled to fit, its shape kept,
// centred on black, as the engine shows it. A native window of its own, so
// it stacks above the engine's.
class CFrameLabel : public QWidget {
    Q_OBJECT

  public:
    explicit CFrameLabel(QWidget* pParent = nullptr);

    void SetPicture(std::shared_ptr<const CFramePicture> pPicture);
    const std::shared_ptr<const CFramePicture>& Picture() const { return m_pPicture; }
    // The picture as an image sharing its pixels; null without one.
    QImage Image() const { return m_image; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    std::shared_ptr<const CFramePicture> m_pPicture;
    QImage m_image;
};
