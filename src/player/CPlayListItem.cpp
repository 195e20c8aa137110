#include "player/CPlayListItem.h"

#include "player/CPlayListTreeCtrl.h"

CPlayListItem::CPlayListItem(const QString& strText, int nKind, quintptr nObject, int nImage,
                             int nSelectedImage)
    : m_nObject(nObject), m_nKind(nKind), m_nImage(nImage), m_nSelectedImage(nSelectedImage)
{
    setText(0, strText);
}

QVariant CPlayListItem::data(int nColumn, int nRole) const
{
    if (nColumn != 0)
        return QTreeWidgetItem::data(nColumn, nRole);
    switch (nRole) {
    case CPlayListTreeCtrl::ItemObjectRole:
        return QVariant::fromValue(m_nObject);
    case CPlayListTreeCtrl::ItemKindRole:
        return m_nKind;
    case CPlayListTreeCtrl::ImageRole:
        return m_nImage;
    case CPlayListTreeCtrl::SelectedImageRole:
        return m_nSelectedImage;
    case Qt::DecorationRole:
        if (const auto* pTree = qobject_cast<const CPlayListTreeCtrl*>(treeWidget()))
            if (const QIcon* pIcon = pTree->ItemIcon(m_nImage, m_nSelectedImage))
                return *pIcon;
        return {};
    default:
        return QTreeWidgetItem::data(nColumn, nRole);
    }
}

void CPlayListItem::setData(int nColumn, int nRole, const QVariant& value)
{
    int* pField = nullptr;
    if (nColumn == 0 && nRole == CPlayListTreeCtrl::ImageRole)
        pField = &m_nImage;
    else if (nColumn == 0 && nRole == CPlayListTreeCtrl::SelectedImageRole)
        pField = &m_nSelectedImage;
    if (pField == nullptr) {
        QTreeWidgetItem::setData(nColumn, nRole, value);
        return;
    }
    const int nValue = value.toInt();
    if (*pField == nValue)
        return;
    *pField = nValue;
    // The picture drawn follows the index.
    emitDataChanged();
}
