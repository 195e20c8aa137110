/*
 * Builds the view's transport controls as children of the view and keeps no layout of their own:
 * the constructor makes and styles them, DriveTransport wires clicks and trackbar moves to
 * whatever transport a callback returns at that moment, ApplyState and ShowGrid enable them from a
 * per-state table, and LayOut places them in two rows at the view's bottom. kRates backs the rate
 * menu, the rate text and rate stepping alike, and kEnableTable is read in Control's order, so
 * both tables must keep their orders. The strip stores only the widgets; the view calls LayOut on
 * each resize or full-screen change.
 */
#include "player/CTransportStrip.h"

#include "playback/CPlayerCommands.h"
#include "playback/CTransport.h"
#include "player/CElidedLabel.h"
#include "player/CPictureButton.h"
#include "player/CPositionSlider.h"
#include "res/resource.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <array>

namespace {

// The widest a microphone label grows; a longer name is elided.
constexpr int kMicLabelMaxWidth = 120;

// The rate menu: text, rate.
struct RateItem {
    const char* strText;
    float fRate;
};
// The order matters: StepRate moves by index, and index 2 (1X) is where an unlisted rate starts.
// Rates are matched by exact float equality, so a rate not in this table shows as 1X.
constexpr std::array<RateItem, 5> kRates{
    {{"0.25X", 0.25f}, {"0.5X", 0.5f}, {"1X", 1.0f}, {"2X", 2.0f}, {"4X", 4.0f}}};

using Control = CTransportStrip::Control;
using State = CTransportStrip::State;
using Enable = CTransportStrip::Enable;
constexpr Enable On = Enable::On;
constexpr Enable Off = Enable::Off;
constexpr Enable Keep = Enable::Keep;
// The number of columns in each kEnableTable row and of the controls in ApplyState; both list the
// controls in Control's order.
constexpr std::size_t kControls = static_cast<std::size_t>(Control::Count);

// What each state does to each control, in the order of Control: Play,
// Pause, Stop, Step, Rev, Snapshot, CC, Mute, Rate.
struct EnableRow {
    State state;
    std::array<Enable, kControls> arrControls;
};
// Keep leaves a control as it already is. For example, Paused keeps Snapshot's current state, and
// Ended keeps everything except Play, Pause and Stop.
constexpr std::array<EnableRow, 5> kEnableTable{{
    {State::Idle, {On, Off, Off, Off, Off, Off, Off, Off, Off}},
    {State::Playing, {Off, On, On, On, On, On, On, On, On}},
    {State::Paused, {On, Off, On, On, Off, Keep, Off, Off, Off}},
    {State::Stopping, {Keep, Off, Off, Keep, Off, Off, Off, Off, Off}},
    {State::Ended, {On, Off, Off, Keep, Keep, Keep, Keep, Keep, Keep}},
}};

// A page step is set only for nPage > 0; the audio trackbar passes 0 and keeps Qt's default.
// NoFocus stops the trackbar from ever taking keyboard focus. The height is fixed at 30 pixels.
QSlider* MakeTrackbar(QSlider* pSlider, int nMin, int nMax, int nTicks, int nPage, int nWidth)
{
    pSlider->setRange(nMin, nMax);
    pSlider->setTickInterval(nTicks);
    pSlider->setTickPosition(QSlider::TicksBelow);
    if (nPage > 0)
        pSlider->setPageStep(nPage);
    pSlider->setSingleStep(1);
    pSlider->setFocusPolicy(Qt::NoFocus);
    pSlider->resize(nWidth, 30);
    return pSlider;
}

// Makes a new horizontal QSlider owned by pParent and sets it up as above.
QSlider* MakeTrackbar(QWidget* pParent, int nMin, int nMax, int nTicks, int nPage, int nWidth)
{
    return MakeTrackbar(new QSlider(Qt::Horizontal, pParent), nMin, nMax, nTicks, nPage, nWidth);
}

} // namespace

// A linear search of the table; a state without a row gives Keep, so ApplyState leaves every
// control as it is.
CTransportStrip::Enable CTransportStrip::EnabledIn(State state, Control control)
{
    for (const EnableRow& row : kEnableTable)
        if (row.state == state)
            return row.arrControls[static_cast<std::size_t>(control)];
    return Keep;
}

CTransportStrip::CTransportStrip(QWidget& view) : m_view(view)
{
    // Gives each control an object name, so it can be found by name.
    const auto keep = [](const char* strName, QWidget* pControl) {
        pControl->setObjectName(QString::fromLatin1(strName));
    };
    // Every picture button is a child of the view, not of the strip, and is sized to its pictures.
    const auto button = [&](const char* strName, int nNormal, int nHover, const QString& strTip) {
        auto* pButton = new CPictureButton(nNormal, nHover, &m_view);
        pButton->setToolTip(strTip);
        pButton->resize(pButton->sizeHint());
        keep(strName, pButton);
        return pButton;
    };
    // The tooltips give each command's keys as the command table binds them.
    using Command = CPlayerCommands::Command;
    const auto keys = &CPlayerCommands::Keys;
    m_chkCaptions = button("Captions", IDB_CAPTIONS_OFF, IDB_CAPTIONS_OFF,
                           QStringLiteral("Toggle Captions (%1)").arg(keys(Command::Captions)));
    m_chkCaptions->setCheckable(true);
    m_chkCaptions->SetTickedPictures(IDB_CAPTIONS_ON, IDB_CAPTIONS_ON);
    m_btnPlay =
        button("Play", IDB_PLAY, IDB_PLAY_HOVER, QStringLiteral("Play (%1)").arg(keys(Command::PlayPause)));
    m_btnPlay->SetLabel(QStringLiteral("Play"), CPictureButton::TextLeft);
    // Resized again because the label added by SetLabel widens the size hint.
    m_btnPlay->resize(m_btnPlay->sizeHint());
    m_btnReverse = button("Reverse", IDB_REVERSE, IDB_REVERSE_HOVER,
                          QStringLiteral("Reverse Play (%1)").arg(keys(Command::Reverse)));
    m_btnReverse->SetLabel(QStringLiteral("Rev"), CPictureButton::TextRight);
    m_btnReverse->resize(m_btnReverse->sizeHint());
    m_btnStop = button("Stop", IDB_STOP, IDB_STOP_HOVER, QStringLiteral("Stop"));
    m_btnPause = button("Pause", IDB_PAUSE, IDB_PAUSE_HOVER,
                        QStringLiteral("Pause (%1)").arg(keys(Command::PlayPause)));
    m_btnStep = button("Step", IDB_STEP, IDB_STEP_HOVER,
                       QStringLiteral("Advance by Frame (%1; back: %2)")
                           .arg(keys(Command::StepForward), keys(Command::StepBack)));
    m_btnSnapshot = button("Snapshot", IDB_SNAPSHOT, IDB_SNAPSHOT_HOVER,
                           QStringLiteral("Take Snapshot (%1)").arg(keys(Command::Snapshot)));
    // A plain push button rather than a picture button, with its height fixed at 24.
    m_btnAdjust = new QPushButton(QStringLiteral("Adjust"), &m_view);
    m_btnAdjust->setFocusPolicy(Qt::NoFocus);
    m_btnAdjust->setToolTip(QStringLiteral("Adjust the Picture: brightness, contrast, gamma, saturation, "
                                           "deinterlacing (%1)")
                                .arg(keys(Command::Adjust)));
    m_btnAdjust->resize(m_btnAdjust->sizeHint().width(), 24);
    keep("Adjust", m_btnAdjust);
    m_btnMark = button("Mark", IDB_MARK, IDB_MARK_HOVER,
                       QStringLiteral("Mark This Frame (%1; a range: %2 at its start and its end)")
                           .arg(keys(Command::Mark), keys(Command::MarkRange)));
    m_btnFullScreen = button("FullScreen", IDB_FULL_SCREEN, IDB_FULL_SCREEN,
                             QStringLiteral("Toggle Full Screen (F11, %1)").arg(keys(Command::FullScreen)));
    m_btnLeftPane =
        button("LeftPane", IDB_TOGGLE_LEFT_PANE, IDB_TOGGLE_LEFT_PANE, QStringLiteral("Toggle Left Pane"));

    // The rate button drops down the "-- RATE --" menu.
    m_menuRate = new QMenu(QStringLiteral("-- RATE --"), &m_view);
    for (const RateItem& item : kRates) {
        QAction* pAction = m_menuRate->addAction(QString::fromLatin1(item.strText));
        pAction->setData(item.fRate);
        pAction->setCheckable(true);
    }
    m_btnRate = new QPushButton(&m_view);
    m_btnRate->setFocusPolicy(Qt::NoFocus);
    m_btnRate->setToolTip(
        QStringLiteral("Play Rate (%1, %2)").arg(keys(Command::Faster), keys(Command::Slower)));
    m_btnRate->setText(QStringLiteral("Play Rate : 0.25X")); // the widest text sizes it
    // Sized while it shows the widest text, with 16 extra pixels, so the button does not shrink or
    // grow as the rate text changes.
    m_btnRate->resize(m_btnRate->sizeHint().width() + 16, 28);
    keep("Rate", m_btnRate);
    ShowRate(1.0f);

    m_chkMute = button("Mute", IDB_SOUND_OFF, IDB_SOUND_OFF_HOVER,
                       QStringLiteral("Mute (%1)").arg(keys(Command::Sound)));
    m_chkMute->setCheckable(true);
    m_chkMute->SetTickedPictures(IDB_SOUND_ON, IDB_SOUND_ON_HOVER);
    // Has no tooltip and stays hidden; LayOut moves it but never shows it.
    m_btnBalance = button("Balance", IDB_BALANCE, IDB_BALANCE_HOVER, QString());
    m_btnBalance->hide();

    m_sliderPosition = new CPositionSlider(&m_view);
    // The range 0..100 is a percentage of the length, which DriveTransport divides by 100.
    MakeTrackbar(m_sliderPosition, 0, 100, 10, 5, 200);
    m_sliderPosition->setToolTip(QStringLiteral("Video Position"));
    keep("Position", m_sliderPosition);
    m_sliderVolume = MakeTrackbar(&m_view, 0, 100, 25, 5, 110);
    m_sliderVolume->setToolTip(QStringLiteral("Volume"));
    keep("Volume", m_sliderVolume);
    m_sliderBalance = MakeTrackbar(&m_view, -100, 100, 25, 5, 110);
    m_sliderBalance->hide();
    keep("BalanceSlider", m_sliderBalance);
    // Position 1 is left, 2 is both and 3 is right, as AudioSourceAt reads it; the trackbar starts
    // on both.
    m_sliderAudio = MakeTrackbar(&m_view, 1, 3, 1, 0, 60);
    m_sliderAudio->setValue(2);
    m_sliderAudio->setToolTip(QStringLiteral("Audio Source"));
    keep("AudioSource", m_sliderAudio);

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPointSize(8);
    m_lblLeft = new CElidedLabel(&m_view);
    m_lblRight = new CElidedLabel(&m_view);
    for (CElidedLabel* pLabel : {m_lblLeft, m_lblRight}) {
        pLabel->setFont(labelFont);
        pLabel->resize(52, 20);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    keep("LeftMic", m_lblLeft);
    keep("RightMic", m_lblRight);

    // Every child paints on white.
    for (QWidget* pControl : {static_cast<QWidget*>(m_btnRate), static_cast<QWidget*>(m_lblLeft),
                              static_cast<QWidget*>(m_lblRight), static_cast<QWidget*>(m_sliderPosition),
                              static_cast<QWidget*>(m_sliderVolume), static_cast<QWidget*>(m_sliderAudio)}) {
        QPalette palette = pControl->palette();
        palette.setBrush(QPalette::Window, Qt::white);
        pControl->setPalette(palette);
    }
}

// active is called on every click or move, not once here, so switching between the view's own
// video and the cameras side by side needs no reconnection. Each connection uses the view as its
// context, so it ends when the view is destroyed.
void CTransportStrip::DriveTransport(std::function<CTransport&()> active)
{
    const auto drive = [this, &active](QAbstractButton* pButton, void (CTransport::*command)()) {
        QObject::connect(pButton, &QAbstractButton::clicked, &m_view,
                         [active, command] { (active().*command)(); });
    };
    drive(m_btnPlay, &CTransport::Play);
    drive(m_btnStop, &CTransport::Stop);
    drive(m_btnPause, &CTransport::Pause);
    drive(m_btnStep, &CTransport::StepForward);
    drive(m_btnReverse, &CTransport::Reverse);
    drive(m_btnSnapshot, &CTransport::Snapshot);
    // Every scroll action of a trackbar (a drag step, a page, a key) and the
    // end of a drag, but not the view's own moves of the thumb.
    const auto track = [this](QSlider* pSlider, std::function<void(int)> apply) {
        const auto scrolled = [pSlider, apply] { apply(pSlider->sliderPosition()); };
        QObject::connect(pSlider, &QAbstractSlider::actionTriggered, &m_view,
                         [scrolled](int) { scrolled(); });
        QObject::connect(pSlider, &QAbstractSlider::sliderReleased, &m_view, scrolled);
    };
    // For example, a thumb at 37 seeks to 0.37 of the length.
    track(m_sliderPosition, [active](int nPosition) { active().SeekToFraction(nPosition / 100.0); });
    track(m_sliderVolume, [active](int nPosition) { active().SetVolume(nPosition); });
    track(m_sliderAudio, [active](int nPosition) { active().SetAudioSource(AudioSourceAt(nPosition)); });
}

// Any other position, 2 included, gives Both.
AudioSource CTransportStrip::AudioSourceAt(int nPosition)
{
    return nPosition == 1 ? AudioSource::Left : nPosition == 3 ? AudioSource::Right : AudioSource::Both;
}

void CTransportStrip::ShowAudioSource(AudioSource source)
{
    // The inverse of AudioSourceAt. It sets the value without emitting actionTriggered, so the
    // transport is not told again.
    m_sliderAudio->setValue(source == AudioSource::Left ? 1 : source == AudioSource::Right ? 3 : 2);
    m_sliderAudio->update();
}

// The array's order must match Control and the table's columns. Mark follows Snapshot only after
// the table has been applied: in Paused, where Snapshot is Keep, Mark takes whatever Snapshot
// already was.
void CTransportStrip::ApplyState(State state)
{
    QWidget* const arrControls[kControls] = {m_btnPlay,     m_btnPause,    m_btnStop, m_btnStep, m_btnReverse,
                                             m_btnSnapshot, m_chkCaptions, m_chkMute, m_btnRate};
    for (std::size_t i = 0; i < kControls; ++i) {
        const Enable enable = EnabledIn(state, static_cast<Control>(i));
        if (enable != Keep)
            arrControls[i]->setEnabled(enable == On);
    }
    m_btnMark->setEnabled(m_btnSnapshot->isEnabled());
}

// The table's row comes first, then the overrides: snapshot, mark and step are enabled even while
// the grid plays, and captions are disabled.
void CTransportStrip::ShowGrid(bool bPlaying)
{
    ApplyState(bPlaying ? State::Playing : State::Paused);
    m_btnSnapshot->setEnabled(true);
    m_btnMark->setEnabled(true);
    m_chkCaptions->setEnabled(false);
    m_btnStep->setEnabled(true);
}

// A rate not in kRates shows as 1X. For example, 2.0f shows "Play Rate : 2X".
void CTransportStrip::ShowRate(float fRate)
{
    QString strRate = QStringLiteral("1X");
    for (const RateItem& item : kRates)
        if (item.fRate == fRate)
            strRate = QString::fromLatin1(item.strText);
    m_btnRate->setText(QStringLiteral("Play Rate : ") + strRate);
}

// Starts at the index of fRate (1X when it is not listed), moves by nDirection and clamps to the
// ends. For example, 2.0 with +1 gives 4.0, 4.0 with +1 stays 4.0, and 0.3 with -1 gives 0.5.
float CTransportStrip::StepRate(float fRate, int nDirection)
{
    int nIndex = 2;
    for (int i = 0; i < static_cast<int>(kRates.size()); ++i)
        if (kRates[i].fRate == fRate)
            nIndex = i;
    nIndex = std::clamp(nIndex + nDirection, 0, static_cast<int>(kRates.size()) - 1);
    return kRates[nIndex].fRate;
}

// Ticks the item of the current rate, opens the menu modally just below the button and returns the
// chosen rate. Dismissing the menu returns 1.0f, not the current rate.
float CTransportStrip::ChooseRate(float fRate)
{
    for (QAction* pAction : m_menuRate->actions())
        pAction->setChecked(pAction->data().toFloat() == fRate);
    QAction* pChosen = m_menuRate->exec(m_btnRate->mapToGlobal(QPoint(0, m_btnRate->height())));
    return pChosen != nullptr ? pChosen->data().toFloat() : 1.0f;
}

void CTransportStrip::SetMicrophones(const QString& strLeft, const QString& strRight)
{
    m_lblLeft->SetFullText(strLeft);
    m_lblRight->SetFullText(strRight);
}

// W and H are the view's size; both rows are placed up from the bottom edge. In full screen the
// secondary controls are always hidden, and with the controls not brought back the rest are hidden
// too and nothing is placed.
void CTransportStrip::LayOut(int W, int H, bool bFullScreen, bool bControlsShown)
{
    if (bFullScreen) {
        for (QWidget* pControl : std::initializer_list<QWidget*>{
                 m_chkCaptions, m_chkMute, m_sliderVolume, m_btnReverse, m_btnStop, m_btnPause, m_btnSnapshot,
                 m_btnAdjust, m_btnMark, m_btnRate})
            pControl->hide();
        if (!bControlsShown) {
            for (QWidget* pControl :
                 std::initializer_list<QWidget*>{m_btnLeftPane, m_btnFullScreen, m_lblLeft, m_lblRight,
                                                 m_sliderAudio, m_btnPlay, m_btnStep, m_sliderPosition})
                pControl->hide();
            return;
        }
    }

    const auto place = [](QWidget* pControl, int x, int y) {
        pControl->move(x, y);
        pControl->show();
        return x + pControl->width();
    };
    // Upper row.
    const int yUpper = H - 95;
    int x = 5;
    for (QWidget* pControl :
         std::initializer_list<QWidget*>{m_btnLeftPane, m_btnFullScreen, m_chkCaptions, m_chkMute})
        x = place(pControl, x, yUpper) + 5;
    // No gap follows the volume trackbar; the left label starts right at its edge.
    x = place(m_sliderVolume, x, yUpper);
    // A microphone name wider than its label's 52 or 50 pixels grows the
    // label to its text, up to a limit past which it is elided; the controls
    // after a grown label move along.
    const auto micWidth = [](const CElidedLabel* pLabel, int nWidth) {
        return std::clamp(pLabel->FullTextWidth(), nWidth, kMicLabelMaxWidth);
    };
    const int nLeftWidth = micWidth(m_lblLeft, 52);
    m_lblLeft->resize(nLeftWidth, m_lblLeft->height());
    place(m_lblLeft, x, yUpper);
    // For example, a full text 80 pixels wide makes the label 80 wide and moves x by 80. A text of
    // 30 keeps the label at 52 but moves x by only 50, and a text of 200 is clamped to 120.
    x += nLeftWidth > 52 ? nLeftWidth : 50;
    x = place(m_sliderAudio, x, yUpper);
    const int nRightWidth = micWidth(m_lblRight, 50);
    m_lblRight->resize(nRightWidth, m_lblRight->height());
    place(m_lblRight, x, yUpper);
    // For example, a text of 40 keeps the label at 50 and moves x by 55, while a text of 90 makes
    // it 90 wide and moves x by 95.
    x += nRightWidth > 50 ? nRightWidth + 5 : 55;
    // Balance button and trackbar keep their places but stay hidden.
    m_btnBalance->move(x, yUpper);
    m_sliderBalance->move(x + m_btnBalance->width() + 5, yUpper);
    // The rate button is right-aligned 5 pixels from the view's edge, whatever lies to its left.
    place(m_btnRate, W - 5 - m_btnRate->width(), yUpper);

    // Lower row.
    const int yLower = H - 50;
    x = 5;
    for (QWidget* pControl :
         std::initializer_list<QWidget*>{m_btnReverse, m_btnPlay, m_btnStop, m_btnPause, m_btnStep,
                                         m_btnSnapshot, m_btnAdjust, m_btnMark})
        x = place(pControl, x, yLower) + 5;
    // The loop leaves x 5 pixels past the mark button; the extra 10 make the gap 15.
    x += 10; // 15 after the mark button
    // The position slider takes the rest of the row, less a 5-pixel margin; the clamp keeps its
    // width from going negative on a narrow view.
    m_sliderPosition->setGeometry(x, yLower, std::max(0, W - x - 5), m_sliderPosition->height());
    m_sliderPosition->show();
}
