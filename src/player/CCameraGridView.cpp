#include "player/CCameraGridView.h"

#include "common/CameraGridShape.h"
#include "common/TerminalText.h"
#include "gui/PackageText.h"
#include "library/CClockTime.h"
#include "library/CRecordingClock.h"
#include "library/ParentFolder.h"
#include "player/CCameraChoice.h"
#include "player/CCameraChoiceDlg.h"
#include "player/CCameraOffsets.h"
#include "player/CCameraTile.h"
#include "player/CPictureView.h"
#include "player/CSnapshotKeep.h"
#include "snapshots/SnapshotFolder.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

const std::atomic<bool> g_bNeverClosing{false};

// How often the grid follows the shared clock (and looks at each camera's
// pace), and how often of those it looks for a camera that stands still
// while the others play, or a file that is gone.
constexpr int kTickMs = 100;
constexpr int kDriftTicks = 20;
constexpr int kFileTicks = 10;
// A waiting camera further behind than this is moved rather than let go
// where it waited.
constexpr std::int64_t kFarOffMs = 2000;
// The longest the cameras are waited for before they are let go anyway.
constexpr qint64 kStartWaitMs = 5000;
// Height of the line under each camera's part of a grid snapshot.
constexpr int kSnapshotCaption = 28;

// With QVV_REPORT_SYNC set, how the cameras keep step is written on standard
// error: each camera's engine time against the shared clock whenever it
// changes, each start and each move back into step, for the multi-camera
// benchmark to say where the drift comes from.
bool IsSyncReported()
{
    static const bool bReport = std::getenv("QVV_REPORT_SYNC") != nullptr;
    return bReport;
}

void ReportSync(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
void ReportSync(const char* pFormat, ...)
{
    if (!IsSyncReported())
        return;
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    std::fprintf(stderr, "sync: %6lld ms: ", static_cast<long long>(since.elapsed()));
    va_list arguments;
    va_start(arguments, pFormat);
    std::vfprintf(stderr, pFormat, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

QString MediaTimeText(std::int64_t nMs)
{
    nMs = std::max<std::int64_t>(0, nMs);
    const std::int64_t s = nMs / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", static_cast<long long>(s / 3600),
                             static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60),
                             static_cast<long long>(nMs % 1000));
}

} // namespace

CCameraGridView::CCameraGridView(QWidget* pParent, std::vector<std::string> arrEngineArguments, bool bDebug,
                                 const std::atomic<bool>* pClosing)
    : QWidget(pParent), m_arrEngineArguments(std::move(arrEngineArguments)), m_bDebug(bDebug),
      m_bClosing(pClosing != nullptr ? *pClosing : g_bNeverClosing)
{
    setObjectName(QStringLiteral("CameraGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CCameraGridView::OnTick);
    CreateShortcuts();
    // Above the cameras when the event holds more than are shown.
    m_pChoiceBar = new QWidget(this);
    m_pChoiceBar->setObjectName(QStringLiteral("CameraChoiceBar"));
    m_pChoiceBar->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    auto* pBarLayout = new QHBoxLayout(m_pChoiceBar);
    pBarLayout->setContentsMargins(6, 2, 6, 2);
    m_lblChoice = new QLabel(m_pChoiceBar);
    m_lblChoice->setTextFormat(Qt::PlainText);
    pBarLayout->addWidget(m_lblChoice);
    auto* pChoose = new QPushButton(QStringLiteral("Choose Cameras..."), m_pChoiceBar);
    pChoose->setObjectName(QStringLiteral("ChooseCameras"));
    pChoose->setFocusPolicy(Qt::NoFocus);
    connect(pChoose, &QPushButton::clicked, this, &CCameraGridView::OnChooseCameras);
    pBarLayout->addWidget(pChoose);
    pBarLayout->addStretch(1);
    m_pChoiceBar->hide();
}

CCameraGridView::~CCameraGridView()
{
    m_tick.stop();
}

void CCameraGridView::CreateShortcuts()
{
    const auto key = [this](const QKeySequence& sequence, auto handler) {
        auto* pShortcut = new QShortcut(sequence, this);
        pShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pShortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence(Qt::Key_BracketLeft), [this] { ShiftFocused(-1); });
    key(QKeySequence(Qt::Key_BracketRight), [this] { ShiftFocused(1); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_S), [this] { SnapshotGrid(); });
}

std::vector<CCameraGridView::CameraFolder> CCameraGridView::FoldersOf(const ParentFolder& event)
{
    std::vector<CameraFolder> arrFolders;
    for (int i = 0; i < event.m_arrDirectories.GetSize(); ++i) {
        const CVideoDirectory& directory = *event.m_arrDirectories[i];
        if (directory.m_arrFiles.GetSize() == 0)
            continue;
        CameraFolder folder{QString::fromStdString(directory.m_strName), {}};
        for (int j = 0; j < directory.m_arrFiles.GetSize(); ++j)
            folder.arrVideos.push_back(directory.m_arrFiles[j]->GetFullPath());
        arrFolders.push_back(std::move(folder));
    }
    return arrFolders;
}

std::vector<CCameraGridView::Camera> CCameraGridView::CamerasOf(const std::vector<CameraFolder>& arrFolders)
{
    const CRecordingClock clock;
    std::vector<Camera> arrCameras;
    for (const CameraFolder& folder : arrFolders) {
        const std::string& strFirst = folder.arrVideos.front();
        const RecordingStart start = clock.StartOf(strFirst, folder.arrVideos);
        arrCameras.push_back({folder.strName, strFirst,
                              start.HasClock() ? std::optional(start.nStartUs / 1000) : std::nullopt,
                              CRecordingChain::Of(strFirst, folder.arrVideos)});
        arrCameras.back().strClockSource = QString::fromStdString(start.Describe());
    }
    return arrCameras;
}

void CCameraGridView::ShowCameras(const QString& strEvent, std::vector<Camera> arrCameras)
{
    CloseCameras();
    ReportSync("showing %zu cameras", arrCameras.size());
    m_strEvent = strEvent;
    m_arrPresent = std::move(arrCameras);
    ShowChosen(CCameraChoice::Load(m_strEvent, PresentNames()));
    MoveTo(m_clock.Begin(), true);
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
    std::vector<int> arrShown;
    for (const int nCamera : arrChosen)
        if (nCamera >= 0 && nCamera < PresentCount() &&
            std::find(arrShown.begin(), arrShown.end(), nCamera) == arrShown.end())
            arrShown.push_back(nCamera);
    std::sort(arrShown.begin(), arrShown.end());
    if (arrShown.empty() || static_cast<int>(arrShown.size()) > CameraGridShape::kMostShown)
        return;
    QStringList arrNames;
    for (const int nCamera : arrShown)
        arrNames << m_arrPresent[static_cast<std::size_t>(nCamera)].strName;
    CCameraChoice::Save(m_strEvent, arrNames);
    // The cameras chosen go on from the shared time, as the grid was.
    const std::int64_t nShared = SharedTime();
    const bool bPlay = m_bPlaying;
    RemoveTiles();
    ShowChosen(arrShown);
    MoveTo(nShared, bPlay);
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
    m_arrCameras.clear();
    for (const int nCamera : m_arrShown)
        m_arrCameras.push_back(m_arrPresent[static_cast<std::size_t>(nCamera)]);
    std::vector<CCameraClock::Camera> arrTimes;
    for (const Camera& camera : m_arrCameras) {
        CCameraClock::Camera time;
        time.nStartMs = camera.nStartMs;
        time.nOffsetFrames = CCameraOffsets::Load(m_strEvent, camera.strName);
        arrTimes.push_back(time);
        std::vector<CRecordingChain::File> arrFiles = camera.arrFiles;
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
        connect(pTile, &CCameraTile::Changed, this, &CCameraGridView::OnTileChanged);
        pTile->SetRate(m_fRate);
        pTile->show();
        m_arrTiles.push_back(pTile);
    }
    m_clock = CCameraClock(std::move(arrTimes));
    m_pEnlarged = nullptr;
    const bool bMore = PresentCount() > CameraCount();
    m_lblChoice->setText(
        bMore ? QStringLiteral("%1 of %2 cameras shown").arg(CameraCount()).arg(PresentCount()) : QString());
    m_pChoiceBar->setVisible(bMore);
    LayOutTiles();
    FocusCamera(0);
    m_tick.start();
}

void CCameraGridView::RemoveTiles()
{
    m_tick.stop();
    SetRunning(false);
    m_bPlaying = false;
    m_bStarting = false;
    m_pEnlarged = nullptr;
    // Each tile releases its engine as it goes.
    for (CCameraTile* pTile : m_arrTiles)
        delete pTile;
    m_arrTiles.clear();
    m_arrPaces.clear();
    m_arrCameras.clear();
    m_arrShown.clear();
    m_clock = CCameraClock();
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
    return m_pEnlarged != nullptr ? static_cast<int>(IndexOf(m_pEnlarged)) : -1;
}

bool CCameraGridView::IsEndKnown() const
{
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i)
        if (!m_arrTiles[i]->IsFailed() && m_clock.At(i).nLengthMs == 0)
            return false;
    return !m_arrTiles.empty();
}

std::size_t CCameraGridView::IndexOf(const CCameraTile* pTile) const
{
    const auto it = std::find(m_arrTiles.begin(), m_arrTiles.end(), pTile);
    return static_cast<std::size_t>(it - m_arrTiles.begin());
}

// ---------------------------------------------------------------------------
// The shared clock

std::int64_t CCameraGridView::SharedTime() const
{
    if (!m_bRunning)
        return m_nAnchor;
    return m_nAnchor + std::llround(static_cast<double>(m_wall.elapsed()) * m_fRate);
}

void CCameraGridView::Anchor(std::int64_t nShared)
{
    m_nAnchor = nShared;
    m_wall.restart();
}

void CCameraGridView::SetRunning(bool bRunning)
{
    if (bRunning == m_bRunning)
        return;
    Anchor(SharedTime());
    m_bRunning = bRunning;
}

void CCameraGridView::MoveTo(std::int64_t nShared, bool bPlay, const CCameraTile::Frame* pFocused)
{
    SetRunning(false);
    // Before every length is known the end is not: only the beginning
    // bounds a move then.
    nShared = std::max(nShared, m_clock.Begin());
    if (IsEndKnown())
        nShared = std::min(nShared, m_clock.End());
    Anchor(nShared);
    ReportSync("move to %+lld ms, %s", static_cast<long long>(nShared - m_clock.Begin()),
               bPlay ? "playing" : "paused");
    ++m_nMoves;
    m_bPrepareLater = false;
    m_arrPaces.assign(m_arrTiles.size(), CCameraPace());
    // One camera alone recording at that time has no other to start with:
    // it plays at once instead of waiting paused for a let-go (an engine
    // paused before its first picture shows none until it plays again).
    m_nStartAlone = -1;
    m_nClockFromCamera = -1;
    if (bPlay) {
        std::vector<int> arrRecording;
        for (std::size_t i = 0; i < m_arrTiles.size(); ++i)
            if (!m_arrTiles[i]->IsFailed() && m_clock.MediaTimeAt(i, m_nAnchor))
                arrRecording.push_back(static_cast<int>(i));
        if (arrRecording.size() == 1)
            m_nStartAlone = arrRecording.front();
    }
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(i, m_nAnchor);
        if (pFocused != nullptr && !bPlay && static_cast<int>(i) == m_nFocused && nMedia)
            m_arrTiles[i]->GoToFrame({*nMedia, pFocused->nFrame});
        else if (nMedia)
            m_arrTiles[i]->Go(*nMedia, static_cast<int>(i) == m_nStartAlone, !bPlay);
        else if (!bPlay && m_nAnchor < m_clock.SharedTimeOf(i, 0))
            // Its recording begins later: it waits at its first frame, so
            // that it shows at once when the clock gets there (playing,
            // once the others were let go: opened beside them it would
            // hold up their start).
            m_arrTiles[i]->Prepare(0);
        else
            m_arrTiles[i]->ShowNotRecording();
    }
    m_bStarting = bPlay;
    if (bPlay)
        m_startWait.start();
    if (bPlay != m_bPlaying) {
        m_bPlaying = bPlay;
        emit PlayingChanged(bPlay);
    }
    m_bStateFollowsFrame = !bPlay;
    if (bPlay) {
        emit StateTextChanged(QStringLiteral("Playing..."));
    } else {
        m_strPausedState = PausedStateText();
        emit StateTextChanged(m_strPausedState);
    }
    RefreshCaptions();
}

void CCameraGridView::LetGoWhenReady()
{
    if (m_nStartAlone >= 0) {
        // The camera plays already: the clock starts with its engine, and
        // is set to the engine's time at its first telling.
        const std::size_t nAlone = static_cast<std::size_t>(m_nStartAlone);
        const CCameraTile& tile = *m_arrTiles[nAlone];
        if (tile.IsRecording() && !tile.IsEnginePlaying() && m_startWait.elapsed() < kStartWaitMs)
            return;
        m_bStarting = false;
        m_nStartAlone = -1;
        m_nClockFromCamera = tile.IsRecording() ? static_cast<int>(nAlone) : -1;
        SetRunning(true);
        ReportSync("camera %zu plays alone: the clock starts with it", nAlone);
        m_bPrepareLater = true;
        return;
    }
    // Every camera that records now shows its picture, paused where it is to
    // be: all go at once, and the clock with them.
    const bool bReady = std::all_of(m_arrTiles.begin(), m_arrTiles.end(), [](const CCameraTile* pTile) {
        return !pTile->IsRecording() || (pTile->HasShownMedia() && !pTile->IsEnginePlaying());
    });
    if (!bReady && m_startWait.elapsed() < kStartWaitMs)
        return;
    m_bStarting = false;
    m_arrPaces.assign(m_arrTiles.size(), CCameraPace());
    ReportSync("let go after %lld ms (%s)", static_cast<long long>(m_startWait.elapsed()),
               bReady ? "all ready" : "waited too long");
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i)
        if (m_arrTiles[i]->IsRecording())
            ReportSync(
                "camera %zu stands %+lld ms from the clock", i,
                static_cast<long long>(m_clock.SharedTimeOf(i, m_arrTiles[i]->EngineTime()) - m_nAnchor));
    for (CCameraTile* pTile : m_arrTiles)
        pTile->SetPlaying(true);
    SetRunning(true);
    m_bPrepareLater = true;
}

void CCameraGridView::SetClockFromCamera()
{
    const auto nCamera = static_cast<std::size_t>(m_nClockFromCamera);
    const CCameraTile& tile = *m_arrTiles[nCamera];
    if (!tile.IsRecording()) {
        m_nClockFromCamera = -1;
        return;
    }
    const std::optional<std::int64_t> nPlaying = tile.PlayingTime();
    if (!nPlaying)
        return;
    m_nClockFromCamera = -1;
    const std::int64_t nShared = m_clock.SharedTimeOf(nCamera, *nPlaying);
    ReportSync("camera %zu told its first time: the clock moves by %+lld ms", nCamera,
               static_cast<long long>(nShared - SharedTime()));
    Anchor(nShared);
    m_arrPaces.assign(m_arrTiles.size(), CCameraPace());
}

void CCameraGridView::PrepareLaterCameras()
{
    // Only once every camera let go plays on from where it was let go (its
    // engine told a time since): an engine opened beside them would hold up
    // their first pictures.
    for (const CCameraTile* pTile : m_arrTiles)
        if (pTile->IsRecording() && !pTile->PlayingTime())
            return;
    // Then one at a time, the soonest first, each once the one before waits
    // at its first frame: engines opened all at once each take longer, and
    // the soonest may then not be ready when its recording begins.
    const std::int64_t nNow = SharedTime();
    std::optional<std::size_t> nNext;
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const CCameraTile& tile = *m_arrTiles[i];
        if (tile.IsRecording() || tile.IsFailed() || nNow >= m_clock.SharedTimeOf(i, 0))
            continue;
        if (tile.PreparedAt()) {
            if (!tile.IsWaitingToPlay())
                return;
            continue;
        }
        if (!nNext || m_clock.SharedTimeOf(i, 0) < m_clock.SharedTimeOf(*nNext, 0))
            nNext = i;
    }
    if (!nNext) {
        m_bPrepareLater = false;
        return;
    }
    ReportSync("camera %zu made ready to begin", *nNext);
    m_arrTiles[*nNext]->Prepare(0);
}

// ---------------------------------------------------------------------------
// Transport

void CCameraGridView::Play()
{
    if (m_arrTiles.empty() || m_bPlaying)
        return;
    std::int64_t nShared = SharedTime();
    if (m_clock.End() > m_clock.Begin() && nShared >= m_clock.End())
        nShared = m_clock.Begin();
    MoveTo(nShared, true);
}

void CCameraGridView::Pause()
{
    // Each engine stops where it happens to be: all are brought to the
    // shared time, so the still pictures agree.
    MoveTo(SharedTime(), false);
}

void CCameraGridView::Stop()
{
    MoveTo(m_clock.Begin(), false);
    m_bStateFollowsFrame = false;
    emit StateTextChanged(QStringLiteral("Ready"));
}

void CCameraGridView::StepForward()
{
    Step(1);
}

void CCameraGridView::StepBack()
{
    Step(-1);
}

std::optional<CCameraTile::Frame> CCameraGridView::NeighbourFrame(std::size_t nCamera, int nDirection) const
{
    const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(nCamera, m_nAnchor);
    return nMedia ? m_arrTiles[nCamera]->NeighbourFrame(*nMedia, nDirection) : std::nullopt;
}

void CCameraGridView::Step(int nDirection)
{
    if (m_arrTiles.empty())
        return;
    if (m_bPlaying)
        Pause();
    // The focused camera moves by exactly one frame of its own, as the
    // single view does: the reviewer watches it, and every step changes it.
    // The others show their frame of that clock time. Where the focused
    // camera has no frame there (not recording, no frame numbers), the
    // nearest frame change of any other camera in that direction is taken.
    const CCameraTile& focused = *m_arrTiles[static_cast<std::size_t>(m_nFocused)];
    if (focused.IsRecording() && focused.FrameIndexState() == CFrameReview::IndexState::Building) {
        // Its frames are not known yet: no step on another camera's.
        emit StateTextChanged(QStringLiteral("Frame numbers are being read: try again in a moment"));
        return;
    }
    // The focused camera's frame is taken by its number: frames may lie
    // closer together than the clock's millisecond.
    const auto nFocused = static_cast<std::size_t>(m_nFocused);
    if (const std::optional<CCameraTile::Frame> frame = NeighbourFrame(nFocused, nDirection)) {
        MoveTo(m_clock.SharedTimeOf(nFocused, frame->nMediaMs), false, &*frame);
        return;
    }
    std::optional<std::int64_t> nTarget;
    bool bReading = false;
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        bReading = bReading || m_arrTiles[i]->FrameIndexState() == CFrameReview::IndexState::Building;
        const std::optional<CCameraTile::Frame> frame = NeighbourFrame(i, nDirection);
        const std::optional<std::int64_t> nTime =
            frame ? std::optional(m_clock.SharedTimeOf(i, frame->nMediaMs)) : std::nullopt;
        if (nTime && (!nTarget || (nDirection > 0 ? *nTime < *nTarget : *nTime > *nTarget)))
            nTarget = nTime;
    }
    if (!nTarget) {
        // Never a guessed frame: without frame numbers the step is refused
        // and says why (at the first or last frame it does nothing).
        if (bReading)
            emit StateTextChanged(QStringLiteral("Frame numbers are being read: try again in a moment"));
        else if (std::none_of(m_arrTiles.begin(), m_arrTiles.end(),
                              [](const CCameraTile* pTile) { return pTile->FrameIndex() != nullptr; }))
            emit StateTextChanged(QStringLiteral("Frame numbers not available"));
        return;
    }
    MoveTo(*nTarget, false);
}

void CCameraGridView::Reverse()
{
    if (m_arrTiles.empty())
        return;
    const std::int64_t nBegin = m_clock.Begin();
    MoveTo(nBegin + (SharedTime() - nBegin) * 2 / 3, m_bPlaying);
}

void CCameraGridView::SetRate(float fRate)
{
    Anchor(SharedTime());
    m_fRate = fRate;
    for (CCameraTile* pTile : m_arrTiles)
        pTile->SetRate(fRate);
}

void CCameraGridView::SeekToFraction(double fFraction)
{
    const std::int64_t nBegin = m_clock.Begin();
    const std::int64_t nSpan = std::max<std::int64_t>(0, m_clock.End() - nBegin);
    SeekTo(nBegin + std::llround(std::clamp(fFraction, 0.0, 1.0) * static_cast<double>(nSpan)));
}

void CCameraGridView::SeekTo(std::int64_t nShared)
{
    if (!m_arrTiles.empty())
        MoveTo(nShared, m_bPlaying);
}

void CCameraGridView::SetVolume(int nVolume)
{
    if (!m_arrTiles.empty())
        m_arrTiles[static_cast<std::size_t>(m_nFocused)]->SetVolume(nVolume);
}

void CCameraGridView::SetAudioSource(AudioSource source)
{
    if (!m_arrTiles.empty())
        m_arrTiles[static_cast<std::size_t>(m_nFocused)]->SetAudioSource(source);
}

void CCameraGridView::SetSoundOn(bool bOn)
{
    if (!m_arrTiles.empty())
        m_arrTiles[static_cast<std::size_t>(m_nFocused)]->SetSoundOn(bOn);
}

void CCameraGridView::FocusCamera(int nCamera)
{
    if (nCamera < 0 || nCamera >= CameraCount())
        return;
    m_nFocused = nCamera;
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
    m_pEnlarged = m_pEnlarged == pTile ? nullptr : pTile;
    FocusCamera(nCamera);
    LayOutTiles();
}

void CCameraGridView::ShiftFocused(int nFrames)
{
    if (m_arrTiles.empty())
        return;
    const auto nCamera = static_cast<std::size_t>(m_nFocused);
    const int nOffset = m_clock.At(nCamera).nOffsetFrames + nFrames;
    m_clock.SetOffsetFrames(nCamera, nOffset);
    CCameraOffsets::Save(m_strEvent, m_arrCameras[nCamera].strName, nOffset);
    // The shifted camera moves to its new media time; the others stay.
    const std::int64_t nShared = SharedTime();
    const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(nCamera, nShared);
    m_arrPaces[nCamera].Reset();
    if (nMedia)
        m_arrTiles[nCamera]->Go(*nMedia, m_bPlaying && m_bRunning);
    else
        m_arrTiles[nCamera]->ShowNotRecording();
    RefreshCaptions();
}

// ---------------------------------------------------------------------------
// Snapshots

QString CCameraGridView::SnapshotSourceName(std::size_t nCamera) const
{
    QString strName = QFileInfo(QString::fromStdString(m_arrTiles[nCamera]->Path())).fileName();
    const int nOffset = m_clock.At(nCamera).nOffsetFrames;
    if (nOffset != 0)
        strName += QStringLiteral(" (camera shifted %1%2 frames)").arg(nOffset > 0 ? "+" : "").arg(nOffset);
    return strName;
}

QString CCameraGridView::SnapshotClockText(std::size_t nCamera, std::int64_t nMediaMs) const
{
    // The camera's own clock, as its files state it; a shift the reviewer
    // gave it is recorded beside it, not folded in.
    const Camera& camera = m_arrCameras[nCamera];
    const QString strSource =
        camera.strClockSource.isEmpty() ? QStringLiteral("not known") : camera.strClockSource;
    if (!camera.nStartMs)
        return QStringLiteral("no clock time (%1)").arg(strSource);
    return QStringLiteral("%1 (%2)").arg(ClockTimeText(*camera.nStartMs + nMediaMs), strSource);
}

void CCameraGridView::SnapshotFocused()
{
    if (m_arrTiles.empty())
        return;
    const auto nCamera = static_cast<std::size_t>(m_nFocused);
    CCameraTile& tile = *m_arrTiles[nCamera];
    const std::int64_t nMedia =
        tile.FrameMediaMs().value_or(m_clock.MediaTimeAt(nCamera, SharedTime()).value_or(tile.EngineTime()));
    CSnapshotRequest request;
    request.strPath = NextSnapshotFilePath();
    request.strSourcePath = QString::fromStdString(tile.Path());
    request.strSourceName = SnapshotSourceName(nCamera);
    // The media time within the file the picture comes from.
    request.nMediaTime = nMedia - tile.FileStartMs();
    request.bFrameNoted = true;
    const CFrameIndex* pIndex = tile.FrameIndex();
    const int nFrame = tile.FrameShown();
    request.nFrame = pIndex != nullptr && nFrame >= 0 ? nFrame + 1 : -1;
    request.nFrameCount = request.nFrame > 0 ? pIndex->Count() : 0;
    request.strClockTime = SnapshotClockText(nCamera, nMedia);
    request.strCamera = m_arrCameras[nCamera].strName;
    request.nOffsetFrames = m_clock.At(nCamera).nOffsetFrames;
    // A camera's zoomed or adjusted view is named on its still.
    const bool bAsShown =
        tile.View().IsChanged() && CSnapshotKeep::Choice(this) == CSnapshotKeep::Keep::AsShown;
    request.strView = tile.View().SnapshotRecord(bAsShown);
    request.bWritten = !request.strPath.isEmpty() && tile.SnapshotTo(request.strPath.toStdString(), bAsShown);
    emit SnapshotTaken(request);
}

void CCameraGridView::SnapshotGrid()
{
    if (m_arrTiles.empty())
        return;
    const QString strPath = NextSnapshotFilePath();
    const std::int64_t nShared = SharedTime();
    // Each part is as large as the largest camera picture (up to full HD),
    // or 640 x 360 when no camera has one.
    std::vector<QImage> arrPictures;
    QSize cell;
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const std::string strScratch = (strPath + QStringLiteral(".camera%1.png").arg(i)).toStdString();
        arrPictures.push_back(strPath.isEmpty() ? QImage() : m_arrTiles[i]->Picture(strScratch));
        cell = cell.expandedTo(arrPictures.back().size());
    }
    cell = cell.isEmpty() ? QSize(640, 360) : cell.boundedTo(QSize(1920, 1080));
    const CameraGridShape shape = CameraGridShape::For(CameraCount());
    QImage grid(cell.width() * shape.nColumns, (cell.height() + kSnapshotCaption) * shape.nRows,
                QImage::Format_RGB32);
    grid.fill(Qt::black);
    QStringList arrNames;
    {
        QPainter painter(&grid);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont font = painter.font();
        font.setPixelSize(kSnapshotCaption * 3 / 5);
        painter.setFont(font);
        for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
            const int nColumn = static_cast<int>(i) % shape.nColumns;
            const int nRow = static_cast<int>(i) / shape.nColumns;
            const QRect rcCell(nColumn * cell.width(), nRow * (cell.height() + kSnapshotCaption),
                               cell.width(), cell.height());
            painter.setPen(Qt::white);
            if (!arrPictures[i].isNull()) {
                QSize size = arrPictures[i].size().scaled(cell, Qt::KeepAspectRatio);
                painter.drawImage(QRect(rcCell.center() - QPoint(size.width() / 2, size.height() / 2), size),
                                  arrPictures[i]);
            } else {
                // Why there is no picture, as the camera's area says it.
                painter.drawText(rcCell.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                                 m_arrTiles[i]->IdleText());
            }
            const QString strCaption = CaptionOf(i, nShared);
            painter.setPen(Qt::white);
            painter.drawText(
                QRect(rcCell.left() + 6, rcCell.bottom() + 1, rcCell.width() - 12, kSnapshotCaption),
                Qt::AlignLeft | Qt::AlignVCenter, strCaption);
            arrNames << QStringLiteral("%1: %2").arg(m_arrCameras[i].strName, SnapshotSourceName(i));
        }
    }
    // The description names it as the grid it is, with every camera's file;
    // each camera's own frame is in its caption on the picture.
    CSnapshotRequest request;
    request.strPath = strPath;
    request.bWritten = !strPath.isEmpty() && grid.save(strPath, "PNG");
    request.strSourceName =
        QStringLiteral("All cameras of %1 (%2)").arg(m_strEvent, arrNames.join(QStringLiteral("; ")));
    request.nMediaTime = nShared - m_clock.Begin();
    request.bAllCameras = true;
    request.strClockTime = m_clock.IsClockKnown()
                               ? ClockTimeText(nShared) + QStringLiteral(" (cameras' clocks)")
                               : QStringLiteral("no clock time (a camera's start is not known)");
    emit SnapshotTaken(request);
}

// ---------------------------------------------------------------------------
// Following the clock

void CCameraGridView::OnTileChanged(CCameraTile* pTile)
{
    const std::size_t nCamera = IndexOf(pTile);
    if (nCamera >= m_arrTiles.size())
        return;
    m_clock.SetLength(nCamera, pTile->Length());
    m_clock.SetFrameDuration(nCamera, pTile->FrameMs());
}

void CCameraGridView::OnTick()
{
    ++m_nTicks;
    if (m_bStarting)
        LetGoWhenReady();
    else if (m_bPrepareLater && m_bRunning && m_nClockFromCamera < 0)
        PrepareLaterCameras();
    const std::int64_t nNow = SharedTime();
    if (m_bRunning && IsEndKnown() && nNow >= m_clock.End()) {
        // The last camera ended: the grid stands still on its last moment.
        MoveTo(m_clock.End() - 1, false);
        m_bStateFollowsFrame = false;
        emit StateTextChanged(QStringLiteral("Ready"));
        return;
    }
    const bool bFileCheck = m_nTicks % kFileTicks == 0;
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        CCameraTile& tile = *m_arrTiles[i];
        if (tile.IsFailed())
            continue;
        if (tile.Length() > 0 && m_clock.At(i).nLengthMs == 0)
            OnTileChanged(&tile);
        struct stat status {};
        if (bFileCheck && ::stat(tile.Path().c_str(), &status) != 0) {
            // The engine may still read a file deleted while it plays: the
            // camera says what happened rather than play what is gone.
            tile.Fail(QStringLiteral("The file is gone."));
            continue;
        }
        const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(i, nNow);
        if (!nMedia) {
            if (tile.IsRecording() || tile.IdleText().isEmpty())
                tile.ShowNotRecording();
            else if (m_bRunning)
                BeginOnTime(i, nNow);
        } else if (!tile.IsRecording() && !m_bStarting) {
            // A recording that begins now, or the next file of one whose
            // file just ended, at the shared clock's time.
            Begin(i, *nMedia);
        }
    }
    if (m_bRunning && m_nClockFromCamera >= 0)
        SetClockFromCamera();
    if (m_bRunning)
        KeepPace(nNow);
    if (IsSyncReported())
        ReportEngineTimes(nNow);
    RefreshCaptions();
}

void CCameraGridView::ReportEngineTimes(std::int64_t nNow)
{
    m_arrReportedTimes.resize(m_arrTiles.size(), -1);
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const CCameraTile& tile = *m_arrTiles[i];
        const std::int64_t nEngine = tile.IsEnginePlaying() ? tile.EngineTime() : -1;
        if (nEngine == m_arrReportedTimes[i])
            continue;
        m_arrReportedTimes[i] = nEngine;
        if (nEngine >= 0 && m_bRunning)
            ReportSync("camera %zu engine %+lld ms from the clock", i,
                       static_cast<long long>(m_clock.SharedTimeOf(i, nEngine) - nNow));
    }
}

void CCameraGridView::Begin(std::size_t nCamera, std::int64_t nMedia)
{
    CCameraTile& tile = *m_arrTiles[nCamera];
    m_arrPaces[nCamera].Reset();
    const std::optional<std::int64_t> nReady = tile.PreparedAt();
    if (m_bPlaying && m_bRunning && nReady && std::llabs(nMedia - *nReady) < kFarOffMs) {
        if (tile.PlayPrepared())
            ReportSync("camera %zu begins where it waited, %lld ms behind", nCamera,
                       static_cast<long long>(nMedia - *nReady));
        // Else it is still opening: it is let go from its first frame the
        // tick it waits there, sooner than a move would land.
        return;
    }
    ReportSync("camera %zu begins at media %lld", nCamera, static_cast<long long>(nMedia));
    tile.Go(nMedia, m_bPlaying && m_bRunning);
}

void CCameraGridView::BeginOnTime(std::size_t nCamera, std::int64_t nNow)
{
    // A camera waiting at its first frame whose recording begins before the
    // next tick is let go at that moment, not up to a tick late.
    const std::optional<std::int64_t> nReady = m_arrTiles[nCamera]->PreparedAt();
    if (!nReady || !m_bPlaying)
        return;
    const std::int64_t nDue = m_clock.SharedTimeOf(nCamera, *nReady) - nNow;
    if (nDue <= 0 || nDue > static_cast<std::int64_t>(kTickMs * m_fRate))
        return;
    const std::uint64_t nMove = m_nMoves;
    CCameraTile* pTile = m_arrTiles[nCamera];
    QTimer::singleShot(static_cast<int>(static_cast<double>(nDue) / m_fRate), Qt::PreciseTimer, pTile,
                       [this, nCamera, nMove, pTile] {
                           if (nMove != m_nMoves || !m_bRunning || pTile->IsRecording())
                               return;
                           const std::optional<std::int64_t> nMedia =
                               m_clock.MediaTimeAt(nCamera, SharedTime());
                           if (nMedia)
                               Begin(nCamera, *nMedia);
                       });
}

void CCameraGridView::KeepPace(std::int64_t nNow)
{
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        CCameraTile& tile = *m_arrTiles[i];
        CCameraPace& pace = m_arrPaces[i];
        const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(i, nNow);
        if (!tile.IsRecording()) {
            // Waiting for its recording (its engine may play on for a
            // moment while it opens): not in step with anything yet.
            pace.Reset();
            continue;
        }
        if (!tile.IsEnginePlaying()) {
            pace.Reset();
            // One that stands still while the others play (it was let go
            // before it could show its picture) is started where the clock
            // is.
            if (m_nTicks % kDriftTicks == 0 && tile.IsRecording() && tile.HasShownMedia() && nMedia) {
                ReportSync("camera %zu stood still: started at media %lld", i,
                           static_cast<long long>(*nMedia));
                tile.Go(*nMedia, true);
            }
            continue;
        }
        // The engine's own reading is up to half a second old, and by how
        // much differs from camera to camera: the time carried on from its
        // last telling is what is compared.
        const std::optional<std::int64_t> nPlaying = tile.PlayingTime();
        if (!nPlaying)
            continue;
        pace.Look(m_clock.SharedTimeOf(i, *nPlaying) - nNow);
        if (pace.IsFarOff() && nMedia) {
            // Too far to catch up by its pace (it stalled): it is moved, and
            // its pace makes up for where the move lands.
            ReportSync("camera %zu off by %+.0f ms: moved to media %lld", i, *pace.Offset(),
                       static_cast<long long>(*nMedia));
            pace.Reset();
            tile.Go(*nMedia, true);
            continue;
        }
        const double fFactor = pace.Factor();
        if (IsSyncReported() && pace.Offset() && m_nTicks % 10 == 0)
            ReportSync("camera %zu pace %.3f for %+.0f ms", i, fFactor, *pace.Offset());
        tile.SetPaceFactor(fFactor);
    }
}

void CCameraGridView::RefreshCaptions()
{
    if (m_arrTiles.empty())
        return;
    const std::int64_t nNow = SharedTime();
    const std::int64_t nBegin = m_clock.Begin();
    const std::int64_t nEnd = m_clock.End();
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i)
        m_arrTiles[i]->SetCaption(CaptionOf(i, nNow));
    // The focused camera's exact frame arrives after the move: the state
    // pane takes it up then (a word of the step's own stays until it does).
    if (m_bStateFollowsFrame && !m_bPlaying) {
        const QString strState = PausedStateText();
        if (strState != m_strPausedState) {
            m_strPausedState = strState;
            emit StateTextChanged(strState);
        }
    }
    // Standing on an exact frame, the status bar gives the moment of the
    // focused camera's frame, as that camera's label does.
    std::int64_t nShown = nNow;
    const auto nFocused = static_cast<std::size_t>(m_nFocused);
    if (!m_bRunning && nFocused < m_arrTiles.size())
        if (const std::optional<std::int64_t> nFrameMs = m_arrTiles[nFocused]->FrameMediaMs())
            nShown = m_clock.SharedTimeOf(nFocused, *nFrameMs);
    emit TimeTextChanged(m_clock.IsClockKnown() ? ClockTimeText(nShown)
                                                : MediaTimeText(nShown - nBegin) + QLatin1Char('/') +
                                                      MediaTimeText(nEnd - nBegin));
    emit PositionChanged(
        nEnd > nBegin ? static_cast<double>(nNow - nBegin) / static_cast<double>(nEnd - nBegin) : 0.0);
}

QString CCameraGridView::CaptionOf(std::size_t nCamera, std::int64_t nShared) const
{
    // Standing on an exact frame, a camera's label gives that frame's own
    // time, which may lie up to a frame before the shared time.
    const std::optional<std::int64_t> nFrameMs =
        m_bRunning ? std::nullopt : m_arrTiles[nCamera]->FrameMediaMs();
    const std::int64_t nTime = nFrameMs ? m_clock.SharedTimeOf(nCamera, *nFrameMs) : nShared;
    const std::optional<std::int64_t> nMedia = nFrameMs ? nFrameMs : m_clock.MediaTimeAt(nCamera, nShared);
    return CaptionText(m_arrCameras[nCamera].strName,
                       m_clock.IsClockKnown() ? std::optional(nTime) : std::nullopt,
                       nMedia.value_or(nShared - m_clock.Begin()), m_clock.At(nCamera).nOffsetFrames);
}

QString CCameraGridView::FrameNumberText(std::size_t nCamera) const
{
    const CCameraTile& tile = *m_arrTiles[nCamera];
    if (!tile.IsRecording())
        return QStringLiteral("not recording");
    if (tile.FrameIndexState() == CFrameReview::IndexState::Building)
        return QStringLiteral("being read");
    const CFrameIndex* pIndex = tile.FrameIndex();
    const int nFrame = tile.FrameShown();
    if (pIndex == nullptr || nFrame < 0)
        return QStringLiteral("not available");
    return QStringLiteral("%1 of %2").arg(nFrame + 1).arg(pIndex->Count());
}

QString CCameraGridView::PausedStateText() const
{
    if (m_arrTiles.empty())
        return QStringLiteral("Paused");
    const auto nCamera = static_cast<std::size_t>(m_nFocused);
    const QString strFrame = FrameNumberText(nCamera);
    return QStringLiteral("Paused - %1: %2")
        .arg(IsolatedText(m_arrCameras[nCamera].strName),
             strFrame == QLatin1String("not recording") ? strFrame : QStringLiteral("frame ") + strFrame);
}

QStringList CCameraGridView::CopyLines() const
{
    // Text from the package is put on one line, escaped as the terminal
    // output escapes it, so that a name never breaks or turns the line.
    const auto oneLine = [](const QString& strText) {
        return QString::fromStdString(TerminalText(strText.toStdString()));
    };
    QStringList arrLines;
    const std::int64_t nNow = SharedTime();
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const CCameraTile& tile = *m_arrTiles[i];
        // The moment each label gives: its exact frame's own when standing on one.
        const std::optional<std::int64_t> nFrameMs = m_bRunning ? std::nullopt : tile.FrameMediaMs();
        const std::int64_t nTime = nFrameMs ? m_clock.SharedTimeOf(i, *nFrameMs) : nNow;
        const std::optional<std::int64_t> nMedia = nFrameMs ? nFrameMs : m_clock.MediaTimeAt(i, nNow);
        const QString strClock =
            m_clock.IsClockKnown() ? ClockTimeText(nTime) : QStringLiteral("no clock time");
        const QString strFile =
            tile.IsRecording() ? QFileInfo(QString::fromStdString(tile.Path())).fileName() : QString();
        QString strLine =
            QStringLiteral("%1 | %2 | media time %3 | frame %4")
                .arg(strClock, oneLine(m_arrCameras[i].strName),
                     nMedia && tile.IsRecording() ? MediaTimeText(*nMedia) : QStringLiteral("none"),
                     FrameNumberText(i));
        if (!strFile.isEmpty())
            strLine += QStringLiteral(" | ") + oneLine(strFile);
        arrLines << strLine;
    }
    return arrLines;
}

void CCameraGridView::CopyToClipboard() const
{
    const QStringList arrLines = CopyLines();
    if (!arrLines.isEmpty())
        QGuiApplication::clipboard()->setText(arrLines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

QString CCameraGridView::ClockTimeText(std::int64_t nClockMs)
{
    if (nClockMs < 0 || nClockMs > std::numeric_limits<std::int64_t>::max() / 1000 ||
        !CClockTime::IsInRange(nClockMs * 1000))
        return QStringLiteral("No clock time");
    return QString::fromStdString(CClockTime::Format(nClockMs * 1000));
}

QString CCameraGridView::CaptionText(const QString& strName, std::optional<std::int64_t> nClockMs,
                                     std::int64_t nMediaMs, int nOffsetFrames)
{
    QString strText = strName + QStringLiteral("   ");
    strText += nClockMs ? ClockTimeText(*nClockMs)
                        : MediaTimeText(nMediaMs) + QStringLiteral("   clock unknown: aligned on start");
    if (nOffsetFrames != 0)
        strText += QStringLiteral("   shifted %1%2 frame%3")
                       .arg(nOffsetFrames > 0 ? "+" : "")
                       .arg(nOffsetFrames)
                       .arg(std::abs(nOffsetFrames) == 1 ? "" : "s");
    return strText;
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
    if (!m_pChoiceBar->isHidden()) {
        const int nBar = m_pChoiceBar->sizeHint().height();
        m_pChoiceBar->setGeometry(0, 0, width(), nBar);
        rcArea.setTop(nBar);
    }
    if (m_pEnlarged != nullptr) {
        for (CCameraTile* pTile : m_arrTiles)
            pTile->setVisible(pTile == m_pEnlarged);
        m_pEnlarged->setGeometry(rcArea);
        return;
    }
    const CameraGridShape shape = CameraGridShape::For(CameraCount());
    if (shape.nColumns == 0)
        return;
    const int nWidth = rcArea.width() / shape.nColumns;
    const int nHeight = rcArea.height() / shape.nRows;
    for (std::size_t i = 0; i < m_arrTiles.size(); ++i) {
        const int nColumn = static_cast<int>(i) % shape.nColumns;
        const int nRow = static_cast<int>(i) / shape.nColumns;
        m_arrTiles[i]->setGeometry(nColumn * nWidth, rcArea.top() + nRow * nHeight, nWidth, nHeight);
        m_arrTiles[i]->show();
    }
}
