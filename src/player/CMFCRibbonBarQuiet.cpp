#include "player/CMFCRibbonBarQuiet.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kBarHeight = 30;
constexpr int kApplicationButtonSize = 28;

const char* const kTabStyle =
    "QToolButton { color: white; border: 1px solid transparent; padding: 3px 12px; }"
    "QToolButton:hover { border: 1px solid #8a8a8a; border-radius: 3px;"
    " background: #505050; }"
    "QToolButton:pressed, QToolButton:checked { background: #6a6a6a; }"
    "QToolButton::menu-indicator { image: none; width: 0; }";

} // namespace

CMFCRibbonBarQuiet::CMFCRibbonBarQuiet(QWidget* pParent)
    : QWidget(pParent), m_pLayout(new QHBoxLayout(this)), m_pApplicationButton(new QToolButton(this))
{
    setFixedHeight(kBarHeight);
    setStyleSheet(QString::fromLatin1(kTabStyle));
    m_pLayout->setContentsMargins(2, 1, 4, 1);
    m_pLayout->setSpacing(2);
    m_pApplicationButton->setAutoRaise(true);
    m_pApplicationButton->setPopupMode(QToolButton::InstantPopup);
    m_pApplicationButton->setIconSize(QSize(kApplicationButtonSize - 2, kApplicationButtonSize - 2));
    m_pApplicationButton->setFixedSize(kApplicationButtonSize + 6, kApplicationButtonSize);
    m_pLayout->addWidget(m_pApplicationButton);
    m_pLayout->addStretch(1);
}

CMFCRibbonBarQuiet::~CMFCRibbonBarQuiet() = default;

void CMFCRibbonBarQuiet::SetApplicationButton(const QPixmap& picture, const QString& strToolTip, QMenu* pMenu)
{
    m_pApplicationButton->setIcon(QIcon(picture));
    m_pApplicationButton->setToolTip(strToolTip);
    m_pApplicationButton->setMenu(pMenu);
}

QToolButton* CMFCRibbonBarQuiet::AddCategory(const QString& strName, QMenu* pPanel)
{
    auto* pTab = new QToolButton(this);
    pTab->setText(strName);
    pTab->setAutoRaise(true);
    pTab->setPopupMode(QToolButton::InstantPopup);
    pTab->setMenu(pPanel);
    // Tabs follow the application button, before the stretch.
    m_pLayout->insertWidget(1 + m_nTabCount++, pTab);
    return pTab;
}

void CMFCRibbonBarQuiet::AddToTabs(QAction* pAction)
{
    auto* pButton = new QToolButton(this);
    pButton->setDefaultAction(pAction);
    pButton->setAutoRaise(true);
    pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pLayout->addWidget(pButton);
}

void CMFCRibbonBarQuiet::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // No menu of the bar's own, and the request stops here.
    pEvent->accept();
}

void CMFCRibbonBarQuiet::paintEvent(QPaintEvent* /*pEvent*/)
{
    // The black scheme: a dark band with a lighter rim at the top.
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor(0x5a, 0x5a, 0x5a));
    gradient.setColorAt(0.45, QColor(0x35, 0x35, 0x35));
    gradient.setColorAt(1.0, QColor(0x18, 0x18, 0x18));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0x0a, 0x0a, 0x0a));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
