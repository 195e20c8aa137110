/*
 * Cuts a strip into 16-pixel squares, with pure red made transparent, and builds an icon for every
 * ordered pair of squares: the first drawn normally, the second while selected. Icon looks a pair
 * up by its two indexes, and each SetStrip replaces every earlier icon.
 */
#include "player/CPlayListIcons.h"

#include <QBitmap>
#include <QColor>

void CPlayListIcons::SetStrip(const QPixmap& strip)
{
    m_arrIcons.clear();
    m_nCount = 0;
    if (strip.isNull())
        return;
    QPixmap masked = strip;
    masked.setMask(strip.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));
    std::vector<QPixmap> arrPictures;
    for (int x = 0; x + kPictureSize <= masked.width(); x += kPictureSize)
        arrPictures.push_back(masked.copy(x, 0, kPictureSize, kPictureSize));
    m_nCount = static_cast<int>(arrPictures.size());
    m_arrIcons.reserve(arrPictures.size() * arrPictures.size());
    for (const QPixmap& picture : arrPictures)
        for (const QPixmap& selected : arrPictures) {
            QIcon& icon = m_arrIcons.emplace_back(picture);
            if (&selected != &picture)
                icon.addPixmap(selected, QIcon::Selected);
        }
}

const QIcon* CPlayListIcons::Icon(int nImage, int nSelectedImage) const
{
    if (nImage < 0 || nSelectedImage < 0 || nImage >= m_nCount || nSelectedImage >= m_nCount)
        return nullptr;
    // Row-major by the normal index: with 3 pictures, Icon(1, 2) is entry 1 * 3 + 2 = 5.
    return &m_arrIcons[static_cast<std::size_t>(nImage * m_nCount + nSelectedImage)];
}
