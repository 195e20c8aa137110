/*
 * Binds the player's keyed commands to actions on the view, its transport strip and its picture
 * control. Most commands come with a test that says when they are available. Button commands call
 * click(), so a key takes the same path as the mouse and is available exactly while that button is
 * enabled. The bound lambdas hold raw pointers to the view, strip and picture control.
 */
#include "player/ViewCommandBinding.h"

#include "player/CPictureButton.h"
#include "picture/CPictureViewControl.h"
#include "playback/CPlayerCommands.h"
#include "player/CQVVPlayerView.h"
#include "playback/CTransport.h"
#include "player/CTransportStrip.h"

#include <QAbstractButton>
#include <QPushButton>

void BindViewCommands(CPlayerCommands& commands, CQVVPlayerView& view)
{
    using Command = CPlayerCommands::Command;
    CQVVPlayerView* pView = &view;
    CTransportStrip* pStrip = &view.Strip();
    // Binds a command to a button's click and makes it available while that button is enabled.
    const auto click = [&commands](Command command, QAbstractButton& button) {
        QAbstractButton* pButton = &button;
        commands.Bind(
            command, [pButton] { pButton->click(); }, [pButton] { return pButton->isEnabled(); });
    };
    // PlayPause has no availability test: it clicks Pause if that is enabled, else Play if that
    // is, else does nothing.
    commands.Bind(Command::PlayPause, [pStrip] {
        if (pStrip->PauseButton().isEnabled())
            pStrip->PauseButton().click();
        else if (pStrip->PlayButton().isEnabled())
            pStrip->PlayButton().click();
    });
    click(Command::StepForward, pStrip->StepButton());
    click(Command::Reverse, pStrip->ReverseButton());
    click(Command::Snapshot, pStrip->SnapshotButton());
    click(Command::Mark, pStrip->MarkButton());
    // Sound clicks the mute box, whose tick means sound on.
    click(Command::Sound, pStrip->MuteBox());
    click(Command::Captions, pStrip->CaptionsBox());
    click(Command::FullScreen, pStrip->FullScreenButton());
    // Step back and Go To Frame have no button of their own, so they take the step button's
    // enabled state.
    const auto stepping = [pStrip] { return pStrip->StepButton().isEnabled(); };
    commands.Bind(
        Command::StepBack, [pView] { pView->Transport().StepBack(); }, stepping);
    commands.Bind(
        Command::GoToFrame, [pView] { pView->OnGoToFrame(); }, stepping);
    // Leaving full screen clicks the same toggle as FullScreen but is available only in full
    // screen, so it can never enter it.
    commands.Bind(
        Command::LeaveFullScreen, [pStrip] { pStrip->FullScreenButton().click(); },
        [pView] { return pView->IsFullScreen(); });
    const auto rated = [pStrip] { return pStrip->RateButton().isEnabled(); };
    commands.Bind(
        Command::Faster, [pView] { pView->OnRate(CTransportStrip::StepRate(pView->Rate(), 1)); }, rated);
    commands.Bind(
        Command::Slower, [pView] { pView->OnRate(CTransportStrip::StepRate(pView->Rate(), -1)); }, rated);
    // Markers: a range where a marker can be made, going to one wherever.
    commands.Bind(
        Command::MarkRange, [pView] { pView->OnMark(true); },
        [pStrip] { return pStrip->MarkButton().isEnabled(); });
    // Marker steps only emit the view's signal and are always available.
    commands.Bind(Command::NextMarker, [pView] { emit pView->MarkerStepWanted(1); });
    commands.Bind(Command::PreviousMarker, [pView] { emit pView->MarkerStepWanted(-1); });
    // What the controls drive is the view's own video unless the cameras
    // side by side stand in its place.
    const auto single = [pView] { return &pView->Transport() == &pView->Playback(); };
    // The picture control is taken once, from the view's own playback, and zoom acts on it only
    // while single is true.
    CPictureViewControl* pPicture = &view.Playback().ViewControl();
    commands.Bind(
        Command::ZoomIn, [pPicture] { pPicture->ZoomIn(); }, single);
    commands.Bind(
        Command::ZoomOut, [pPicture] { pPicture->ZoomOut(); }, single);
    commands.Bind(
        Command::Fit, [pPicture] { pPicture->Fit(); }, single);
    commands.Bind(
        Command::SourcePixels, [pPicture] { pPicture->ShowSourcePixels(); }, single);
    commands.Bind(Command::Adjust, [pView] { pView->OnAdjust(); });
}
