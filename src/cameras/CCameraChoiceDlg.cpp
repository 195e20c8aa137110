/*
 * Shows one checkable line per camera, ticked for those in arrShown, and keeps a count line and
 * the OK button in step with the ticks. Item order is name order, so a row index is a camera
 * index, and Chosen reads the ticks back as ascending indices. Each tick change runs OnChanged,
 * which recounts and enables OK only for a count from one up to the grid's most.
 */
#include "cameras/CCameraChoiceDlg.h"

#include "common/CameraGridShape.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CCameraChoiceDlg::CCameraChoiceDlg(const QStringList& arrNames, const std::vector<int>& arrShown,
                                   QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("CameraChoice"));
    setWindowTitle(QStringLiteral("Choose Cameras"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pIntro =
        new QLabel(QStringLiteral("This event has %1 cameras. Choose up to %2 to show side by side.")
                       .arg(arrNames.size())
                       .arg(CameraGridShape::kMostShown),
                   this);
    pIntro->setTextFormat(Qt::PlainText);
    pLayout->addWidget(pIntro);
    m_pList = new QListWidget(this);
    for (int i = 0; i < arrNames.size(); ++i) {
        // A list item's text is never read as markup.
        auto* pItem = new QListWidgetItem(arrNames[i], m_pList);
        // Checkable but not selectable, so a click toggles the tick without selecting the row.
        pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Indices in arrShown outside the list tick nothing.
        const bool bShown = std::find(arrShown.begin(), arrShown.end(), i) != arrShown.end();
        pItem->setCheckState(bShown ? Qt::Checked : Qt::Unchecked);
    }
    pLayout->addWidget(m_pList);
    m_pCount = new QLabel(this);
    m_pCount->setTextFormat(Qt::PlainText);
    pLayout->addWidget(m_pCount);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept so OnChanged can disable OK while the count is out of range.
    m_pOk = pButtons->button(QDialogButtonBox::Ok);
    pLayout->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the initial ticks were set, so those settings do not reach OnChanged.
    connect(m_pList, &QListWidget::itemChanged, this, &CCameraChoiceDlg::OnChanged);
    resize(360, 480);
    // Called once by hand so the count and OK start out matching the initial ticks.
    OnChanged();
}

std::vector<int> CCameraChoiceDlg::Chosen() const
{
    std::vector<int> arrChosen;
    // Row i is camera i, since rows were added in name order and are never reordered here.
    for (int i = 0; i < m_pList->count(); ++i)
        if (m_pList->item(i)->checkState() == Qt::Checked)
            arrChosen.push_back(i);
    return arrChosen;
}

void CCameraChoiceDlg::OnChanged()
{
    const int nChosen = static_cast<int>(Chosen().size());
    // None ticked and more than the grid shows both disable OK, each with its own message.
    const bool bFits = nChosen >= 1 && nChosen <= CameraGridShape::kMostShown;
    m_pCount->setText(bFits          ? QStringLiteral("%1 chosen").arg(nChosen)
                      : nChosen == 0 ? QStringLiteral("None chosen: choose at least one.")
                                     : QStringLiteral("%1 chosen: at most %2 are shown at once.")
                                           .arg(nChosen)
                                           .arg(CameraGridShape::kMostShown));
    m_pOk->setEnabled(bFits);
}
