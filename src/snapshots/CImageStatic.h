#pragma once

#include <QImage>
#include <QWidget>

class CSnapShot;

// The notes dialog's picture area: the snapshot's picture fitted and centred
// on black. The full picture is decoded once while the area exists.
class CImageStatic : public QWidget {
    Q_OBJECT

  public:
    explicit CImageStatic(QWidget* pParent = nullptr);
    void SetSnapshot(CSnapShot* pSnapshot);
    // Where the picture is drawn in the area (empty without a picture).
    QRect PictureRect() const;

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    CSnapShot* m_pSnapshot = nullptr;
    QImage m_picture;
};
