/*
 * Draws a fixed-height dark command bar and keeps its buttons in one horizontal row: the
 * application button at index 0, the category tabs inserted after it, a stretch, then any button
 * added with AddToTabs after the stretch at the right end. Each tab is a tool button that drops
 * its menu as soon as it is pressed; the application button drops its menu below itself through
 * the connection made in SetApplicationButton. Right clicks on the bar are swallowed.
 */
#include "player/CMFCRibbonBarQuiet.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kBarHeight = 30;
constexpr int kApplicationButtonSize = 28;

const char* const kTabStyle =
    "QToolButton { color: white; border: 1px solid transparent; padding: 3px 12px; }"
    "QToolButton:hover { border: 1px solid #8a8a8a; border-radius: 3px;"
    " background: #505050; }"
    "QToolButton:pressed, QToolButton:checked { background: #6a6a6a; }"
    "QToolButton::menu-indicator { image: none; width: 0; }";

// The application button: its picture fills the button, lit while the
// mouse is over it.
class CApplicationButton : public QAbstractButton {
  public:
    // Hover makes the button repaint as the mouse enters and leaves, so the underMouse test in
    // paintEvent shows up at once.
    explicit CApplicationButton(QWidget* pParent) : QAbstractButton(pParent) { setAttribute(Qt::WA_Hover); }

  protected:
    void paintEvent(QPaintEvent* /*pEvent*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (underMouse() || isDown())
            painter.fillRect(rect(), QColor(255, 255, 255, isDown() ? 70 : 40));
        // A centred square one pixel inside the shorter side: for the 34 x 28 button the side is
        // 26, placed at x 4, y 1.
        const int nSide = std::min(width(), height()) - 2;
        const QRect target((width() - nSide) / 2, (height() - nSide) / 2, nSide, nSide);
        // The icon is asked for at 45 x 45 and scaled into the target with smooth scaling.
        painter.drawPixmap(target, icon().pixmap(QSize(45, 45)));
    }
};

} // namespace

CMFCRibbonBarQuiet::CMFCRibbonBarQuiet(QWidget* pParent)
    : QWidget(pParent), m_pLayout(new QHBoxLayout(this)), m_pApplicationButton(new CApplicationButton(this))
{
    setFixedHeight(kBarHeight);
    setStyleSheet(QString::fromLatin1(kTabStyle));
    m_pLayout->setContentsMargins(2, 1, 4, 1);
    m_pLayout->setSpacing(2);
    m_pApplicationButton->setObjectName(QStringLiteral("ApplicationButton"));
    // Six pixels wider than tall: 34 x 28.
    m_pApplicationButton->setFixedSize(kApplicationButtonSize + 6, kApplicationButtonSize);
    m_pLayout->addWidget(m_pApplicationButton);
    // The stretch starts at index 1; AddCategory inserts each tab before it and AddToTabs appends
    // after it.
    m_pLayout->addStretch(1);
}

CMFCRibbonBarQuiet::~CMFCRibbonBarQuiet() = default;

void CMFCRibbonBarQuiet::SetApplicationButton(const QPixmap& picture, const QString& strToolTip, QMenu* pMenu)
{
    m_pApplicationButton->setIcon(QIcon(picture));
    m_pApplicationButton->setToolTip(strToolTip);
    // The menu drops down below the button when it is clicked.
    connect(m_pApplicationButton, &QAbstractButton::clicked, pMenu, [this, pMenu] {
        // The menu opens at the button's bottom-left corner in screen coordinates; with pMenu as
        // the context, the connection ends when the menu is destroyed.
        pMenu->popup(m_pApplicationButton->mapToGlobal(QPoint(0, m_pApplicationButton->height())));
    });
    m_pApplicationMenu = pMenu;
}

QToolButton* CMFCRibbonBarQuiet::AddCategory(const QString& strName, QMenu* pPanel)
{
    auto* pTab = new QToolButton(this);
    pTab->setObjectName(QStringLiteral("RibbonTab"));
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
    // Appended after the stretch, so it sits at the right end.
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
    // Vertical gradient, from the top edge to the bottom.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor(0x5a, 0x5a, 0x5a));
    gradient.setColorAt(0.45, QColor(0x35, 0x35, 0x35));
    gradient.setColorAt(1.0, QColor(0x18, 0x18, 0x18));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0x0a, 0x0a, 0x0a));
    // A near-black line along the bottom edge separates the bar from what lies below.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
