#pragma once

#include <QIcon>
#include <QPixmap>

#include <vector>

// The play list's row pictures: a strip of 16 x 16 pictures, pure red
// transparent, cut once into every pair of a picture and the one shown
// while the row is selected. The rows share them. Window's thread only.
class CPlayListIcons {
  public:
    static constexpr int kPictureSize = 16;

    void SetStrip(const QPixmap& strip);
    // The picture a row shows for its two indexes (the second while the row
    // is selected); null when the strip has no such picture.
    const QIcon* Icon(int nImage, int nSelectedImage) const;

  private:
    // For each pair of pictures (m_nCount of them): the picture, and the
    // other while selected.
    std::vector<QIcon> m_arrIcons;
    int m_nCount = 0;
};
