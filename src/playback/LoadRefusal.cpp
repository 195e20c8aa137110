/*
 * Tries two checks in turn, an address list and then a flood of boxes; the first reason found is
 * returned.
 */
#include "playback/LoadRefusal.h"

#include "frames/MovieBoxCount.h"
#include "library/AddressList.h"

QString LoadRefusal(const std::string& strPath)
{
    if (HoldsAddressList(strPath))
        return QStringLiteral("holds a list of addresses, not a recording");
    std::string strWhy;
    if (HasBoxFlood(strPath, strWhy))
        return QString::fromStdString(strWhy);
    return {};
}
