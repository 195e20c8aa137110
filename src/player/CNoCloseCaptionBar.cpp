/*
 * Builds a horizontal strip holding a fixed-size picture, a main button and any added buttons,
 * with a stretch at the end keeping them to the left. SetButton ties the main button to an action
 * and hides it while that action has no text; AddButton places further action buttons right after
 * it; SetBitmap fills the picture and its tooltip.
 */
#include "player/CNoCloseCaptionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

CNoCloseCaptionBar::CNoCloseCaptionBar(QWidget* pParent)
    : QFrame(pParent), m_pPicture(new QLabel(this)), m_pButton(new QToolButton(this))
{
    // The stylesheet's #CaptionBar rule matches this object name, so the gradient and border reach
    // only this frame.
    setObjectName(QStringLiteral("CaptionBar"));
    setStyleSheet(QStringLiteral("#CaptionBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 #f4f4f4, stop:1 #d8d8d8); border-bottom: 1px solid #9a9a9a; }"
                                 "QToolButton { padding: 2px 10px; border: 1px solid #8a8a8a;"
                                 " border-radius: 3px; background: #fafafa; }"
                                 "QToolButton:hover { background: #ffe9a8; }"
                                 "QToolButton:disabled { border: 1px solid #c0c0c0; background: #e8e8e8; }"));
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(6, 4, 6, 4);
    pLayout->setSpacing(8);
    m_pPicture->setFixedSize(20, 20);
    pLayout->addWidget(m_pPicture);
    pLayout->addWidget(m_pButton);
    pLayout->addStretch(1);
}

QToolButton* CNoCloseCaptionBar::AddButton(QAction* pAction)
{
    auto* pButton = new QToolButton(this);
    pButton->setDefaultAction(pAction);
    pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // After the first button, before the stretch.
    auto* pLayout = static_cast<QHBoxLayout*>(layout());
    // Items are picture 0, first button 1 and stretch 2, so the new button goes in at 2; a later
    // call also lands at 2, ahead of the one added before, and m_pSecondButton then holds only the
    // newest.
    pLayout->insertWidget(pLayout->indexOf(m_pButton) + 1, pButton);
    m_pSecondButton = pButton;
    return pButton;
}

CNoCloseCaptionBar::~CNoCloseCaptionBar() = default;

void CNoCloseCaptionBar::SetButton(QAction* pAction)
{
    m_pButton->setDefaultAction(pAction);
    m_pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A command without a label shows no button: an empty frame would be
    // an unlabelled button that does nothing.
    const auto follow = [this, pAction] { m_pButton->setVisible(!pAction->text().isEmpty()); };
    connect(pAction, &QAction::changed, m_pButton, follow);
    // Run once now so the button matches the action's current text before any change arrives.
    follow();
}

void CNoCloseCaptionBar::SetBitmap(const QPixmap& picture, const QString& strToolTip,
                                   const QString& strDescription)
{
    m_pPicture->setPixmap(picture);
    m_pPicture->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(strToolTip, strDescription));
}
