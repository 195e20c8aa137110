/*
 * Builds a hidden strip with a count label and a button whose click only re-emits ChooseClicked;
 * SetCounts fills the label and shows the strip while fewer cameras are shown than present.
 */
#include "cameras/CCameraChoiceBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CCameraChoiceBar::CCameraChoiceBar(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("CameraChoiceBar"));
    setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    auto* pBarLayout = new QHBoxLayout(this);
    pBarLayout->setContentsMargins(6, 2, 6, 2);
    m_lblChoice = new QLabel(this);
    m_lblChoice->setTextFormat(Qt::PlainText);
    pBarLayout->addWidget(m_lblChoice);
    auto* pChoose = new QPushButton(QStringLiteral("Choose Cameras..."), this);
    pChoose->setObjectName(QStringLiteral("ChooseCameras"));
    // The button never takes keyboard focus, so clicking it leaves focus where it was.
    pChoose->setFocusPolicy(Qt::NoFocus);
    connect(pChoose, &QPushButton::clicked, this, &CCameraChoiceBar::ChooseClicked);
    pBarLayout->addWidget(pChoose);
    pBarLayout->addStretch(1);
    // Stays hidden until SetCounts reports cameras left out.
    hide();
}

void CCameraChoiceBar::SetCounts(int nShown, int nPresent)
{
    // E.g. 16 shown of 100 gives "16 of 100 cameras shown"; 4 of 4 clears the label and hides the
    // bar.
    const bool bMore = nPresent > nShown;
    m_lblChoice->setText(bMore ? QStringLiteral("%1 of %2 cameras shown").arg(nShown).arg(nPresent)
                               : QString());
    setVisible(bMore);
}
