/*
 * Builds and drives the grid of camera tiles. ShowCameras loads the event's kept choice, and
 * ShowChosen makes one tile per chosen camera, handing the tiles, their start times and their kept
 * frame offsets to the conductor, whose events come back here as state, time and position signals.
 * Two timers do the work over time: m_opening hands out engines one per event-loop turn through
 * AskNextEngine, and m_tick advances the conductor's clock. RemoveTiles stops both timers and
 * clears the conductor before deleting tiles, because m_texts and m_snapshots read the same tile
 * vector and the conductor holds the tiles too.
 */
#include "cameras/CCameraGridView.h"

#include "cameras/CCameraChoice.h"
#include "cameras/CCameraChoiceBar.h"
#include "cameras/CCameraChoiceDlg.h"
#include "cameras/CCameraOffsets.h"
#include "common/CameraGridShape.h"
#include "playback/CPlayerCommands.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// Bound by m_bClosing when no closing flag is given: a reference member needs an object that lives
// as long as the grid, and this constant is the flag that is never set.
const std::atomic<bool> g_bNeverClosing{false};

} // namespace

CCameraGridView::CCameraGridView(QWidget* pParent, std::vector<std::string> arrEngineArguments, bool bDebug,
                                 const std::atomic<bool>* pClosing)
    : QWidget(pParent), m_arrEngineArguments(std::move(arrEngineArguments)), m_bDebug(bDebug),
      m_bClosing(pClosing != nullptr ? *pClosing : g_bNeverClosing),
      m_conductor({}, [this](std::int64_t nDelayMs, std::function<void()> call) {
          // Dropped with the grid.
          QTimer::singleShot(static_cast<int>(nDelayMs), Qt::PreciseTimer, this, std::move(call));
      })
{
    setObjectName(QStringLiteral("CameraGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    // The events capture this, so they are set in the body, once the members they call exist. A
    // move refreshes the state and the captions, and the third event puts the state pane back to
    // "Ready".
    m_conductor.SetEvents({[this](bool bPlaying) { emit PlayingChanged(bPlaying); },
                           [this](bool bPlay) { OnMoved(bPlay); },
                           [this] {
                               // From here RefreshCaptions no longer replaces the state text with
                               // the focused camera's frame.
                               m_bStateFollowsFrame = false;
                               emit StateTextChanged(QStringLiteral("Ready"));
                           },
                           [this] { RefreshCaptions(); }});
    // One tile's engine asked for, or one made taken in, at each turn of
    // the event loop: the window each needs and the opening of each are UI
    // thread work, and done for sixteen at once they held it up.
    m_opening.setInterval(0);
    connect(&m_opening, &QTimer::timeout, this, &CCameraGridView::AskNextEngine);
    // Each timeout advances the shared clock by one conductor step.
    m_tick.setInterval(CCameraConductor::kTickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { m_conductor.Tick(); });
    CreateShortcuts();
    // Made before any layout can run, since LayOutTiles reads the bar without a null check.
    m_pChoiceBar = new CCameraChoiceBar(this);
    connect(m_pChoiceBar, &CCameraChoiceBar::ChooseClicked, this, &CCameraGridView::OnChooseCameras);
}

CCameraGridView::~CCameraGridView()
{
    m_opening.stop();
    m_tick.stop();
    // The conductor lets go of the tiles before they go with the widget.
    m_conductor.Clear();
}

void CCameraGridView::CreateShortcuts()
{
    // The actions stay on the widget; the table's object only makes them.
    using Command = CPlayerCommands::Command;
    CPlayerCommands commands(*this, CPlayerCommands::Owner::Grid);
    commands.Bind(Command::ShiftEarlier, [this] { ShiftFocused(-1); });
    commands.Bind(Command::ShiftLater, [this] { ShiftFocused(1); });
    commands.Bind(Command::GridPicture, [this] { SnapshotGrid(); });
}

// ---------------------------------------------------------------------------
// The cameras shown

void CCameraGridView::ShowCameras(const QString& strEvent, std::vector<Camera> arrCameras)
{
    // CloseCameras also clears the event's cameras and hides the choice bar, so nothing of the
    // previous event remains.
    CloseCameras();
    m_strEvent = strEvent;
    m_arrPresent = std::move(arrCameras);
    // Load maps the kept names onto indices into m_arrPresent.
    ShowChosen(CCameraChoice::Load(m_strEvent, PresentNames()));
    // true starts playback from the clock's first moment.
    m_conductor.MoveTo(m_conductor.Clock().Begin(), true);
    setFocus(Qt::OtherFocusReason);
    emit CamerasShown();
}

QStringList CCameraGridView::PresentNames() const
{
    QStringList arrNames;
    for (const Camera& camera : m_arrPresent)
        arrNames << camera.strName;
    return arrNames;
}

void CCameraGridView::ChooseCameras(const std::vector<int>& arrChosen)
{
    // Valid drops indices outside the event's cameras; if none remain, the grid stays as it was
    // and nothing is saved.
    const std::vector<int> arrShown = CCameraChoice::Valid(arrChosen, PresentCount());
    if (arrShown.empty())
        return;
    QStringList arrNames;
    for (const int nCamera : arrShown)
        arrNames << m_arrPresent[static_cast<std::size_t>(nCamera)].strName;
    // The choice is kept by camera name, not by index.
    CCameraChoice::Save(m_strEvent, arrNames);
    // The cameras chosen go on from the shared time, as the grid was.
    const std::int64_t nShared = m_conductor.SharedTime();
    const bool bPlay = m_conductor.IsPlaying();
    // RemoveTiles clears the conductor, so the shared time and the play state must be read before
    // this call.
    RemoveTiles();
    ShowChosen(arrShown);
    m_conductor.MoveTo(nShared, bPlay);
    setFocus(Qt::OtherFocusReason);
}

void CCameraGridView::OnChooseCameras()
{
    CCameraChoiceDlg dialog(PresentNames(), m_arrShown, this);
    if (dialog.exec() == QDialog::Accepted)
        ChooseCameras(dialog.Chosen());
}

void CCameraGridView::ShowChosen(const std::vector<int>& arrShown)
{
    // Only the cameras shown have a tile, and with it an engine and a
    // frame index: what the grid costs grows with them, not with the
    // cameras the event holds.
    m_arrShown = arrShown;
    // m_arrCameras is rebuilt in m_arrShown's order, so tile i, m_arrCameras[i] and the
    // conductor's camera i all stay aligned.
    m_arrCameras.clear();
    for (const int nCamera : m_arrShown)
        m_arrCameras.push_back(m_arrPresent[static_cast<std::size_t>(nCamera)]);
    std::vector<CCameraClock::Camera> arrTimes;
    std::vector<CConductedCamera*> arrConducted;
    for (const Camera& camera : m_arrCameras) {
        CCameraClock::Camera time;
        time.nStartMs = camera.nStartMs;
        // A camera with no saved shift gets 0.
        time.nOffsetFrames = CCameraOffsets::Load(m_strEvent, camera.strName);
        arrTimes.push_back(time);
        std::vector<CRecordingChain::File> arrFiles = camera.arrFiles;
        // A camera with no file list plays its single strPath as a one-entry chain.
        if (arrFiles.empty())
            arrFiles.push_back({camera.strPath, 0, 0});
        auto* pTile = new CCameraTile(camera.strName, std::move(arrFiles), m_bDebug, m_bClosing,
                                      m_arrEngineArguments, this);
        connect(pTile, &CCameraTile::Clicked, this, [this](CCameraTile* pClicked) {
            FocusCamera(static_cast<int>(IndexOf(pClicked)));
            setFocus(Qt::MouseFocusReason);
        });
        connect(pTile, &CCameraTile::DoubleClicked, this,
                [this](CCameraTile* pClicked) { ToggleEnlarged(static_cast<int>(IndexOf(pClicked))); });
        // The opening timer is restarted here because AskNextEngine stops it once no tile is left
        // to ask.
        connect(pTile, &CCameraTile::EngineWaiting, this, [this] { m_opening.start(); });
        connect(pTile, &CCameraTile::Changed, this,
                [this](CCameraTile* pChanged) { m_conductor.NoteLength(IndexOf(pChanged)); });
        pTile->show();
        m_arrTiles.push_back(pTile);
        arrConducted.push_back(pTile);
    }
    // Tiles and clock entries go in together and in the same order, one per camera.
    m_conductor.SetCameras(std::move(arrConducted), CCameraClock(std::move(arrTimes)));
    // The old enlarged tile was deleted by RemoveTiles, and the new tiles all start in the grid.
    m_pEnlarged = nullptr;
    m_pChoiceBar->SetCounts(CameraCount(), PresentCount());
    LayOutTiles();
    // This also makes camera 0 the only tile with sound; it does nothing when there are no tiles.
    FocusCamera(0);
    m_opening.start();
    m_tick.start();
}

void CCameraGridView::AskNextEngine()
{
    // Each turn either takes in one made engine or asks for one new engine, never both. With four
    // tiles, the first turn asks tile 0; once tile 0 signals a waiting engine, the next turn takes
    // it in before tile 1 is asked.
    const auto waiting = std::find_if(m_arrTiles.begin(), m_arrTiles.end(),
                                      [](const CCameraTile* pTile) { return pTile->IsEngineWaiting(); });
    if (waiting != m_arrTiles.end()) {
        (*waiting)->TakeEngine();
        return;
    }
    const auto unasked = std::find_if(m_arrTiles.begin(), m_arrTiles.end(),
                                      [](const CCameraTile* pTile) { return !pTile->IsEngineAsked(); });
    // Every tile has been asked and none is waiting, so the timer stops instead of firing on every
    // loop turn.
    if (unasked == m_arrTiles.end()) {
        // Started again by the next engine made.
        m_opening.stop();
        return;
    }
    (*unasked)->MakeEngine();
}

void CCameraGridView::RemoveTiles()
{
    // The timers stop and the conductor lets go first, so no tick or caption refresh reaches a
    // deleted tile.
    m_opening.stop();
    m_tick.stop();
    m_conductor.Clear();
    m_pEnlarged = nullptr;
    // Each tile releases its engine as it goes.
    for (CCameraTile* pTile : m_arrTiles)
        delete pTile;
    m_arrTiles.clear();
    m_arrCameras.clear();
    m_arrShown.clear();
}

void CCameraGridView::CloseCameras()
{
    RemoveTiles();
    m_arrPresent.clear();
    m_pChoiceBar->hide();
    emit CamerasShown();
}

int CCameraGridView::EnlargedCamera() const
{
    // RemoveTiles resets m_pEnlarged, so a non-null value is always one of the current tiles.
    return m_pEnlarged != nullptr ? static_cast<int>(IndexOf(m_pEnlarged)) : -1;
}

std::size_t CCameraGridView::IndexOf(const CCameraTile* pTile) const
{
    const auto it = std::find(m_arrTiles.begin(), m_arrTiles.end(), pTile);
    // When the tile is absent the result equals m_arrTiles.size(); FocusCamera and ToggleEnlarged
    // reject that value by their range checks.
    return static_cast<std::size_t>(it - m_arrTiles.begin());
}

// ---------------------------------------------------------------------------
// Transport

void CCameraGridView::Stop()
{
    m_conductor.Stop();
    m_bStateFollowsFrame = false;
    emit StateTextChanged(QStringLiteral("Ready"));
}

void CCameraGridView::Step(int nDirection)
{
    // Only the two failures put words in the state pane; a move reports itself through OnMoved.
    switch (m_conductor.Step(nDirection)) {
    case CCameraConductor::StepResult::FramesBeingRead:
        emit StateTextChanged(QStringLiteral("Frame numbers are being read: try again in a moment"));
        break;
    case CCameraConductor::StepResult::NoFrameNumbers:
        emit StateTextChanged(QStringLiteral("Frame numbers not available"));
        break;
    case CCameraConductor::StepResult::Moved:
    case CCameraConductor::StepResult::None:
        break;
    }
}

void CCameraGridView::SetVolume(int nVolume)
{
    // With tiles present, the focused index is used directly as a position in m_arrTiles.
    if (!m_arrTiles.empty())
        m_arrTiles[static_cast<std::size_t>(FocusedCamera())]->SetVolume(nVolume);
}

void CCameraGridView::SetAudioSource(AudioSource source)
{
    if (!m_arrTiles.empty())
        m_arrTiles[static_cast<std::size_t>(FocusedCamera())]->SetAudioSource(source);
}

void CCameraGridView::SetSoundOn(bool bOn)
{
    if (!m_arrTiles.empty())
        m_arrTiles[static_cast<std::size_t>(FocusedCamera())]->SetSoundOn(bOn);
}

void CCameraGridView::FocusCamera(int nCamera)
{
    // Rejects -1 and any index past the last tile, including IndexOf's not-found value.
    if (nCamera < 0 || nCamera >= CameraCount())
        return;
    m_conductor.SetFocused(nCamera);
    // One camera is heard at a time: the focused one.
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const bool bFocused = static_cast<int>(i) == nCamera;
        m_arrTiles[i]->SetFocused(bFocused);
        m_arrTiles[i]->SetSoundOn(bFocused);
    }
}

void CCameraGridView::ToggleEnlarged(int nCamera)
{
    if (nCamera < 0 || nCamera >= CameraCount())
        return;
    CCameraTile* pTile = m_arrTiles[static_cast<std::size_t>(nCamera)];
    // A double click on the enlarged tile returns to the grid. With camera 2 enlarged, a double
    // click on camera 5 enlarges camera 5 instead.
    m_pEnlarged = m_pEnlarged == pTile ? nullptr : pTile;
    FocusCamera(nCamera);
    LayOutTiles();
}

void CCameraGridView::ShiftFocused(int nFrames)
{
    if (m_arrTiles.empty())
        return;
    const auto nCamera = static_cast<std::size_t>(FocusedCamera());
    // The shift is relative to the kept offset: at 3, "[" (-1) gives 2.
    const int nOffset = m_conductor.Clock().At(nCamera).nOffsetFrames + nFrames;
    // Saving 0 removes the stored key, so a camera shifted back to zero leaves no entry.
    CCameraOffsets::Save(m_strEvent, m_arrCameras[nCamera].strName, nOffset);
    m_conductor.ShiftCamera(nCamera, nOffset);
    RefreshCaptions();
}

void CCameraGridView::SnapshotFocused()
{
    if (!m_arrTiles.empty())
        emit SnapshotTaken(m_snapshots.Focused(this));
}

void CCameraGridView::SnapshotGrid()
{
    if (!m_arrTiles.empty())
        emit SnapshotTaken(m_snapshots.Grid(m_strEvent));
}

// ---------------------------------------------------------------------------
// Texts

void CCameraGridView::OnMoved(bool bPlay)
{
    // Only a paused move lets later refreshes update the state pane with the focused frame.
    m_bStateFollowsFrame = !bPlay;
    if (bPlay) {
        emit StateTextChanged(QStringLiteral("Playing..."));
    } else {
        // Kept so that RefreshCaptions emits a new state only when the text actually changes.
        m_strPausedState = PausedStateText();
        emit StateTextChanged(m_strPausedState);
    }
    RefreshCaptions();
}

void CCameraGridView::RefreshCaptions()
{
    if (m_arrTiles.empty())
        return;
    // The shared time is read once, so every caption describes the same moment.
    const std::int64_t nNow = m_conductor.SharedTime();
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i)
        m_arrTiles[i]->SetCaption(m_texts.CaptionOf(i, nNow));
    // The focused camera's exact frame arrives after the move: the state
    // pane takes it up then (a word of the step's own stays until it does).
    if (m_bStateFollowsFrame && !m_conductor.IsPlaying()) {
        const QString strState = PausedStateText();
        if (strState != m_strPausedState) {
            m_strPausedState = strState;
            emit StateTextChanged(strState);
        }
    }
    // Time and position go out on every refresh, even when they are unchanged.
    emit TimeTextChanged(m_texts.TimeText());
    emit PositionChanged(m_texts.Position());
}

void CCameraGridView::CopyToClipboard() const
{
    const QStringList arrLines = CopyLines();
    // Nothing is written when there are no lines; otherwise each line ends in a newline, including
    // the last.
    if (!arrLines.isEmpty())
        QGuiApplication::clipboard()->setText(arrLines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------
// Layout

void CCameraGridView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayOutTiles();
}

void CCameraGridView::LayOutTiles()
{
    // The cameras have the area below the choice bar, when it shows.
    QRect rcArea = rect();
    // isHidden checks the bar's own flag, which is correct even before the grid itself is shown.
    if (!m_pChoiceBar->isHidden()) {
        const int nBar = m_pChoiceBar->sizeHint().height();
        m_pChoiceBar->setGeometry(0, 0, width(), nBar);
        rcArea.setTop(nBar);
    }
    // While one tile is enlarged, every other tile is hidden and the enlarged tile takes the whole
    // area.
    if (m_pEnlarged != nullptr) {
        for (CCameraTile* pTile : m_arrTiles)
            pTile->setVisible(pTile == m_pEnlarged);
        m_pEnlarged->setGeometry(rcArea);
        return;
    }
    const CameraGridShape shape = CameraGridShape::For(CameraCount());
    // A shape with no columns has nothing to place, and returning here also keeps the divisions
    // below from dividing by zero.
    if (shape.nColumns == 0)
        return;
    // Integer division leaves any leftover pixels empty: a width of 1001 over 2 columns gives two
    // tiles of 500, with 1 pixel unused at the right.
    const int nWidth = rcArea.width() / shape.nColumns;
    const int nHeight = rcArea.height() / shape.nRows;
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        // Tiles fill row by row: with 3 columns, tile 4 goes to column 1 of row 1.
        const int nColumn = static_cast<int>(i) % shape.nColumns;
        const int nRow = static_cast<int>(i) / shape.nColumns;
        m_arrTiles[i]->setGeometry(nColumn * nWidth, rcArea.top() + nRow * nHeight, nWidth, nHeight);
        // show() brings back the tiles that were hidden while one was enlarged.
        m_arrTiles[i]->show();
    }
}
