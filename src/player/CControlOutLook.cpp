/*
 * Builds a navigation switcher as a vertical stack: a caption label on top, a stacked widget
 * holding the pages, and a column of checkable buttons at the foot, one per page. AddTab puts the
 * page into the stack and its button into the column at the same index, so one tab number indexes
 * both m_pPages and m_arrButtons. SetActiveTab is the only path that changes the page, from a
 * button click or from a caller, and it keeps the current page, the checked button and the caption
 * text in step.
 */
#include "player/CControlOutLook.h"

#include <QPropertyAnimation>

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPageButtonHeight = 32;

} // namespace

CControlOutLook::CControlOutLook(QWidget* pParent)
    : QWidget(pParent), m_pCaption(new QLabel(this)), m_pPages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("OutlookSwitcher"));
    // The style sheet is set on the switcher and selects its parts by object name, so the caption
    // and the buttons get their look from the names they are given below.
    setStyleSheet(QStringLiteral(
        "#OutlookCaption { color: white; font-weight: bold; padding: 4px 6px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6b6b6b, stop:1 #2e2e2e); }"
        "#OutlookPageButton { text-align: left; padding: 4px 8px; border: none;"
        " border-top: 1px solid #8c8c8c; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f0f0f0, stop:1 #cfcfcf); }"
        "#OutlookPageButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #fff4cc, stop:1 #ffd76e); }"
        "#OutlookPageButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #ffd98a, stop:1 #f7b64a); }"));
    m_pCaption->setObjectName(QStringLiteral("OutlookCaption"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pCaption);
    // Stretch factor 1 gives the page all spare height, which keeps the caption at the top and the
    // buttons at the foot.
    pLayout->addWidget(m_pPages, 1);
    m_pButtonColumn = new QVBoxLayout;
    m_pButtonColumn->setSpacing(0);
    pLayout->addLayout(m_pButtonColumn);
}

CControlOutLook::~CControlOutLook() = default;

void CControlOutLook::AddTab(QWidget* pPage, const QString& strName, const QIcon& icon)
{
    const int nTab = m_pPages->addWidget(pPage);
    auto* pButton = new QToolButton(this);
    pButton->setObjectName(QStringLiteral("OutlookPageButton"));
    pButton->setText(strName);
    pButton->setIcon(icon);
    pButton->setIconSize(QSize(24, 24));
    pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pButton->setCheckable(true);
    // All the buttons have this widget as parent, so auto-exclusive leaves only one of them
    // checked at a time.
    pButton->setAutoExclusive(true);
    pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pButton->setFixedHeight(kPageButtonHeight);
    pButton->setToolTip(strName);
    connect(pButton, &QToolButton::clicked, this, [this, nTab] { SetActiveTab(nTab); });
    m_pButtonColumn->addWidget(pButton);
    m_arrButtons.push_back(pButton);
    // The first page added becomes active at once, so the caption is filled as soon as any page
    // exists.
    if (nTab == 0)
        SetActiveTab(0);
}

void CControlOutLook::SetActiveTab(int nTab)
{
    // An index out of range is ignored, and that covers every index before a page is added.
    if (nTab < 0 || nTab >= GetTabCount())
        return;
    // There is no slide when the switcher is hidden or when the current page is picked again.
    const bool bSlide = m_bAnimation && m_pPages->isVisible() && nTab != m_pPages->currentIndex();
    m_pPages->setCurrentIndex(nTab);
    if (bSlide) {
        QWidget* pPage = m_pPages->currentWidget();
        // The animation is parented to the page, so it goes away with the page. With a stack 200
        // pixels high, the page moves from (0, 200) up to (0, 0) over 150 ms.
        auto* pSlide = new QPropertyAnimation(pPage, "pos", pPage);
        pSlide->setDuration(150);
        pSlide->setStartValue(QPoint(0, m_pPages->height()));
        pSlide->setEndValue(QPoint(0, 0));
        pSlide->setEasingCurve(QEasingCurve::OutCubic);
        pSlide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The button is checked here as well as by a click, so a call from code also marks the right
    // button.
    m_arrButtons[static_cast<std::size_t>(nTab)]->setChecked(true);
    m_pCaption->setText(m_arrButtons[static_cast<std::size_t>(nTab)]->text());
}

int CControlOutLook::GetActiveTab() const
{
    return m_pPages->currentIndex();
}

QString CControlOutLook::ActiveCaption() const
{
    return m_pCaption->text();
}
