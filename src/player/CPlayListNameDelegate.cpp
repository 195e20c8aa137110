#include "player/CPlayListNameDelegate.h"

#include "gui/PackageText.h"
#include "player/CPlayListRoles.h"

void CPlayListNameDelegate::initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(pOption, index);
    if (!m_bFileNames || index.column() != 0)
        return;
    const QString strName = index.data(CPlayListRoles::FileNameRole).toString();
    // A name from the package, set apart so that its characters cannot
    // turn the label around.
    if (strName.isEmpty())
        return;
    pOption->text += QStringLiteral("   ") + IsolatedText(strName);
    // Too long for the pane, the row keeps its label and the name's end (the
    // part that tells one recording from the next).
    pOption->textElideMode = Qt::ElideMiddle;
}
