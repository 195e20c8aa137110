/*
 * Answers a play list row's object, kind, picture indexes, file name and picture from its own
 * members rather than stored item data, working out the file name and the icon only when the view
 * asks. setData routes the two picture indexes into those members, so the picture drawn follows
 * them.
 */
#include "player/CPlayListItem.h"

#include "library/CVideoFile.h"
#include "player/CPlayListIcons.h"
#include "player/CPlayListRoles.h"

#include <filesystem>

CPlayListItem::CPlayListItem(const CPlayListIcons* pIcons, const QString& strText, int nKind,
                             quintptr nObject, int nImage, int nSelectedImage)
    : m_pIcons(pIcons), m_nObject(nObject), m_nKind(nKind), m_nImage(nImage), m_nSelectedImage(nSelectedImage)
{
    setText(0, strText);
}

QVariant CPlayListItem::data(int nColumn, int nRole) const
{
    if (nColumn != 0)
        return QTreeWidgetItem::data(nColumn, nRole);
    switch (nRole) {
    case CPlayListRoles::ItemObjectRole:
        return QVariant::fromValue(m_nObject);
    case CPlayListRoles::ItemKindRole:
        return m_nKind;
    case CPlayListRoles::ImageRole:
        return m_nImage;
    case CPlayListRoles::SelectedImageRole:
        return m_nSelectedImage;
    // Only a video row with an object has a name: the file's full path cut to its last component,
    // so a path ending in /cam1/clip.mp4 gives clip.mp4.
    case CPlayListRoles::FileNameRole:
        // Read when a row is drawn, so a fill names no file.
        if (m_nKind == CPlayListRoles::kVideo && m_nObject != 0)
            return QString::fromStdString(
                std::filesystem::path(reinterpret_cast<const CVideoFile*>(m_nObject)->GetFullPath())
                    .filename()
                    .string());
        return {};
    case Qt::DecorationRole:
        // With no icons, or an index outside the strip, the row has no picture.
        if (m_pIcons != nullptr)
            if (const QIcon* pIcon = m_pIcons->Icon(m_nImage, m_nSelectedImage))
                return *pIcon;
        return {};
    default:
        return QTreeWidgetItem::data(nColumn, nRole);
    }
}

void CPlayListItem::setData(int nColumn, int nRole, const QVariant& value)
{
    int* pField = nullptr;
    if (nColumn == 0 && nRole == CPlayListRoles::ImageRole)
        pField = &m_nImage;
    else if (nColumn == 0 && nRole == CPlayListRoles::SelectedImageRole)
        pField = &m_nSelectedImage;
    if (pField == nullptr) {
        QTreeWidgetItem::setData(nColumn, nRole, value);
        return;
    }
    const int nValue = value.toInt();
    // An unchanged index returns without emitDataChanged, so writing the same pictures again
    // repaints nothing.
    if (*pField == nValue)
        return;
    *pField = nValue;
    // The picture drawn follows the index.
    emitDataChanged();
}
