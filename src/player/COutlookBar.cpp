#include "player/COutlookBar.h"

#include "player/CControlOutLook.h"

COutlookBar::COutlookBar(QWidget* pParent)
    : QDockWidget(QStringLiteral("Shortcuts"), pParent), m_pSwitcher(new CControlOutLook(this))
{
    // Resizable by its edge, but never floated, closed or moved elsewhere.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::LeftDockWidgetArea);
    setWidget(m_pSwitcher);
}

COutlookBar::~COutlookBar() = default;
