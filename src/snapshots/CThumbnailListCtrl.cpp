#include "snapshots/CThumbnailListCtrl.h"

CThumbnailListCtrl::CThumbnailListCtrl(QWidget* pParent) : QScrollArea(pParent)
{
}

CThumbnailListCtrl::~CThumbnailListCtrl() = default;
