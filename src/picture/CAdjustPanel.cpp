/*
 * Gives the picture view a non-modal control panel for brightness, contrast, gamma and saturation,
 * plus deinterlacing, keeping levels for the next video, zoomed-frame scaling and what snapshots
 * keep. The panel follows one CPictureView at a time, set through SetView. Each control change
 * goes through ApplyToView, which rebuilds the whole adjustment from every control and hands it to
 * the view. ShowView writes the view's state back into the controls. While it does, the m_bShowing
 * flag stops those programmatic changes from being applied back to the view.
 */
#include "picture/CAdjustPanel.h"

#include "picture/CPictureView.h"
#include "picture/CSnapshotKeep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Formats a slider value for the label beside it.
QString LevelText(CAdjustPanel::Level level, int nValue)
{
    // Gamma sliders hold hundredths: 150 shows as "1.50" and 5 as "0.05".
    if (level == CAdjustPanel::Gamma)
        return QStringLiteral("%1.%2").arg(nValue / 100).arg(nValue % 100, 2, 10, QLatin1Char('0'));
    // The other levels get an explicit sign: 20 shows "+20", 0 shows "0" and -20 shows "-20".
    return nValue > 0 ? QStringLiteral("+%1").arg(nValue) : QString::number(nValue);
}

} // namespace

CAdjustPanel::CAdjustPanel(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Adjust the Picture"));
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);
    // The rows must stay in the order of the Level enum. ApplyToView indexes the sliders by
    // Brightness through Saturation, and ShowView casts the row index to Level.
    const struct {
        const char* strName;
        int nMin;
        int nMax;
    } arrLevels[LevelCount] = {{"Brightness", CPictureAdjust::kMinLevel, CPictureAdjust::kMaxLevel},
                               {"Contrast", CPictureAdjust::kMinLevel, CPictureAdjust::kMaxLevel},
                               {"Gamma", CPictureAdjust::kMinGamma, CPictureAdjust::kMaxGamma},
                               {"Saturation", CPictureAdjust::kMinLevel, CPictureAdjust::kMaxLevel}};
    for (int i = 0; i < LevelCount; ++i) {
        auto* pSlider = new QSlider(Qt::Horizontal, this);
        pSlider->setRange(arrLevels[i].nMin, arrLevels[i].nMax);
        pSlider->setMinimumWidth(220);
        pSlider->setObjectName(QString::fromLatin1(arrLevels[i].strName));
        auto* pValue = new QLabel(this);
        pValue->setMinimumWidth(40);
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(pSlider);
        pRow->addWidget(pValue);
        pForm->addRow(QString::fromLatin1(arrLevels[i].strName) + QLatin1Char(':'), pRow);
        m_arrSliders[static_cast<std::size_t>(i)] = pSlider;
        m_arrValues[static_cast<std::size_t>(i)] = pValue;
        // Any slider move rebuilds the full adjustment from all controls, not just from this
        // slider.
        connect(pSlider, &QSlider::valueChanged, this, &CAdjustPanel::ApplyToView);
    }
    m_cmbDeinterlace = new QComboBox(this);
    m_cmbDeinterlace->addItems({QStringLiteral("Off"), QStringLiteral("Automatic"), QStringLiteral("On")});
    pForm->addRow(QStringLiteral("Deinterlacing:"), m_cmbDeinterlace);
    // The item positions double as CPictureAdjust::Deinterlace values in both directions, so the
    // item order must follow that enum.
    connect(m_cmbDeinterlace, &QComboBox::currentIndexChanged, this, &CAdjustPanel::ApplyToView);
    // The levels belong to the video they were made on, unless kept.
    m_chkKeep = new QCheckBox(QStringLiteral("Keep for the next video"), this);
    m_chkKeep->setObjectName(QStringLiteral("KeepForNextVideo"));
    m_chkKeep->setToolTip(QStringLiteral("Another video starts with these levels instead of as recorded"));
    pForm->addRow(QString(), m_chkKeep);
    // The flag check means ShowView's setChecked does not feed back into the view.
    connect(m_chkKeep, &QCheckBox::toggled, this, [this](bool bKeep) {
        if (!m_bShowing && m_pView != nullptr)
            m_pView->SetKeepForNext(bKeep);
    });
    m_cmbScaling = new QComboBox(this);
    m_cmbScaling->addItems({QStringLiteral("Nearest pixel"), QStringLiteral("Smooth")});
    m_cmbScaling->setToolTip(QStringLiteral("How a zoomed paused frame is scaled: nearest pixel shows each "
                                            "recorded pixel as a square"));
    pForm->addRow(QStringLiteral("Zoomed frame:"), m_cmbScaling);
    connect(m_cmbScaling, &QComboBox::currentIndexChanged, this, &CAdjustPanel::ApplyToView);
    m_cmbSnapshot = new QComboBox(this);
    m_cmbSnapshot->addItems({QStringLiteral("As shown"), QStringLiteral("The original frame")});
    // Starts from the stored snapshot choice.
    m_cmbSnapshot->setCurrentIndex(CSnapshotKeep::Stored() == CSnapshotKeep::Keep::AsShown ? 0 : 1);
    pForm->addRow(QStringLiteral("Snapshots keep:"), m_cmbSnapshot);
    // The activated signal fires only on a user's choice, so the setCurrentIndex above does not
    // store the choice again.
    connect(m_cmbSnapshot, &QComboBox::activated, this, [this](int nIndex) {
        CSnapshotKeep::SetChoice(nIndex == 0 ? CSnapshotKeep::Keep::AsShown : CSnapshotKeep::Keep::Original);
    });

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Reset | QDialogButtonBox::Close, this);
    connect(pButtons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &CAdjustPanel::Reset);
    // The recorded picture is one click away: whole and as recorded.
    m_btnOriginal = pButtons->addButton(QStringLiteral("Original"), QDialogButtonBox::ActionRole);
    m_btnOriginal->setToolTip(
        QStringLiteral("The whole picture as recorded: no zoom, no adjustment (0 and Reset)"));
    // Clears the zoom with Fit, then resets the levels. Scaling and keep are left as they are.
    connect(m_btnOriginal, &QPushButton::clicked, this, [this] {
        if (m_pView == nullptr)
            return;
        m_pView->Fit();
        Reset();
    });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    pLayout->addWidget(pButtons);
    // Starts with every control disabled and showing default values until a view is set.
    SetView(nullptr);
    // Laid out at its size from the start, shown or not: each text has its
    // room.
    adjustSize();
}

void CAdjustPanel::SetView(CPictureView* pView)
{
    // Drops all of the old view's connections to this panel, so its Changed signal no longer
    // refreshes the controls.
    if (m_pView != nullptr)
        disconnect(m_pView, nullptr, this, nullptr);
    m_pView = pView;
    if (m_pView != nullptr)
        connect(m_pView, &CPictureView::Changed, this, &CAdjustPanel::ShowView);
    ShowView();
}

void CAdjustPanel::Reset()
{
    if (m_pView == nullptr)
        return;
    // A default-constructed adjustment is applied. This method does not refresh the controls; they
    // follow only through ShowView on the view's Changed signal.
    CPictureAdjust adjust;
    m_pView->SetAdjust(adjust);
}

void CAdjustPanel::ShowView()
{
    const bool bEnabled = m_pView != nullptr;
    const CPictureAdjust adjust = bEnabled ? m_pView->Adjust() : CPictureAdjust();
    // setValue and setCurrentIndex below emit change signals. Without the flag, ApplyToView would
    // push half-updated control values back to the view.
    m_bShowing = true;
    const int arrValues[LevelCount] = {adjust.nBrightness, adjust.nContrast, adjust.nGamma,
                                       adjust.nSaturation};
    for (std::size_t i = 0; i < LevelCount; ++i) {
        m_arrSliders[i]->setEnabled(bEnabled);
        m_arrSliders[i]->setValue(arrValues[i]);
        m_arrValues[i]->setText(LevelText(static_cast<Level>(i), arrValues[i]));
    }
    m_cmbDeinterlace->setEnabled(bEnabled);
    m_cmbDeinterlace->setCurrentIndex(static_cast<int>(adjust.deinterlace));
    m_chkKeep->setEnabled(bEnabled);
    // With no view, the box is shown unchecked.
    m_chkKeep->setChecked(bEnabled && m_pView->KeepsForNext());
    m_cmbScaling->setEnabled(bEnabled);
    m_cmbScaling->setCurrentIndex(bEnabled && m_pView->Smooth() ? 1 : 0);
    m_bShowing = false;
}

void CAdjustPanel::ApplyToView()
{
    // Ignores the signals raised by ShowView's own updates, and does nothing without a view.
    if (m_bShowing || m_pView == nullptr)
        return;
    CPictureAdjust adjust;
    adjust.nBrightness = m_arrSliders[Brightness]->value();
    adjust.nContrast = m_arrSliders[Contrast]->value();
    adjust.nGamma = m_arrSliders[Gamma]->value();
    adjust.nSaturation = m_arrSliders[Saturation]->value();
    adjust.deinterlace = static_cast<CPictureAdjust::Deinterlace>(m_cmbDeinterlace->currentIndex());
    // Scaling goes to the view separately; it is not part of CPictureAdjust.
    m_pView->SetSmooth(m_cmbScaling->currentIndex() == 1);
    m_pView->SetAdjust(adjust);
    // Refreshes the value labels, which only ShowView writes.
    ShowView();
}
