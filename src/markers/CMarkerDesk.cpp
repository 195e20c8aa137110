/*
 * Ties the markers of one review to the player. It opens a review for a package or for a lone
 * video, keeps markers in a CReviewStore chosen by the review identity, and shows them as rows on
 * the markers page and as marks on the position slider. Each BeginReview raises a generation
 * number. Identity and hash results carry the generation they were started for and are dropped
 * when it no longer matches. Marked files are hashed on a one-thread pool and come back through
 * queued calls. Marking, going to a marker, stepping and clip ranges read the transport's shown
 * frame: media time for one video, and the cameras' shared clock side by side.
 */
#include "markers/CMarkerDesk.h"

#include "auditdlg/COutputPrintDialog.h"
#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"
#include "common/OutputPlace.h"
#include "common/SettingsKeys.h"
#include "integrity/CPackageManifest.h"
#include "library/CClockTime.h"
#include "library/CPackage.h"
#include "library/CPlayItem.h"
#include "library/PackagePlace.h"
#include "playback/CClockPane.h"
#include "playback/CTransport.h"
#include "player/CMarkerDlg.h"
#include "player/CMarkersPage.h"
#include "player/CQVVPlayerView.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/MarkedFiles.h"
#include "review/PackageReviewIdentity.h"
#include "review/ReviewOutput.h"
#include "reviewreport/ReviewReportPdf.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrinter>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace {

// How long a mark waits for the cameras side by side to stand on a frame:
// tries, a tick apart.
constexpr int kMarkTries = 60;
// With these values a mark waits about 60 × 50 ms, three seconds, before it gives up.
constexpr int kMarkTickMs = 50;
// The printed review's text is laid out in dots of this; pictures keep
// their own pixels.
constexpr int kReviewDotsPerInch = 300;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A range whose end lies on its start frame reads as one frame. Start 12 and end 12 of 300 give
// "12 of 300"; end 40 gives "12 to 40 of 300".
QString FrameText(const Marker& marker)
{
    if (marker.end && marker.end->frame != marker.start.frame)
        return QStringLiteral("%1 to %2 of %3")
            .arg(marker.start.frame)
            .arg(marker.end->frame)
            .arg(marker.frameCount);
    return QStringLiteral("%1 of %2").arg(marker.start.frame).arg(marker.frameCount);
}

// "2015-06-11 15:45:01.333 (camera clock, from the file name)", or "no clock
// time (REASON)".
QString ClockText(const MarkerMoment& moment)
{
    // Without a clock time, clockSource already holds the whole "no clock time (...)" text, as
    // FrameOnScreen builds it for a new marker.
    if (!moment.clockTimeUs)
        return Q(moment.clockSource);
    return Q(CClockTime::Format(*moment.clockTimeUs) + " (" + moment.clockSource + ")");
}

} // namespace

// Gives one line saying where a marker lies: camera, file name without its folders, frames, media
// time and clock time. It heads the dialog when a marker is named or edited.
QString CMarkerDesk::WhereText(const Marker& marker)
{
    return QStringLiteral("%1 - %2 - frame %3 - media time %4 - %5")
        .arg(Q(marker.camera), Q(std::filesystem::path(marker.file).filename().string()), FrameText(marker),
             CClockPane::FormatMediaTime(marker.start.mediaTimeMs), ClockText(marker.start));
}

// Naming a marker, asking for the reviewer's name and showing warnings go through the three
// callbacks set here, all owned by pDialogOwner. The file dialogs and the print dialog are opened
// directly instead.
CMarkerDesk::CMarkerDesk(Windows windows, std::function<void(const CPlayItem&)> play, QObject* pParent)
    : QObject(pParent), m_windows(windows), m_play(std::move(play))
{
    // One thread: the marked files are read one after another.
    m_hashThread.setMaxThreadCount(1);
    m_ask = [this](const QString& strWhere, const QString& strTitle,
                   const QString& strNote) -> std::optional<std::pair<QString, QString>> {
        CMarkerDlg dialog(strWhere, strTitle, strNote, m_windows.pDialogOwner);
        // On a cancel there is no title or note, and MarkOn and Edit then change nothing.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return std::make_pair(dialog.Title(), dialog.Note());
    };
    m_askReviewer = [this](const QString& strOffered) -> std::optional<QString> {
        bool bOk = false;
        const QString strName = QInputDialog::getText(
            m_windows.pDialogOwner, QStringLiteral("Reviewer"),
            QStringLiteral("Your name, as the markers you make and the reviews you print carry it.\n"
                           "It is kept for you; printing a review lets you change it."),
            QLineEdit::Normal, strOffered, &bOk);
        // A cancel gives nullopt. An accepted empty name is returned as is, and ReviewerName then
        // falls back to the offered name.
        return bOk ? std::optional<QString>(strName) : std::nullopt;
    };
    m_report = [this](const QString& strText) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Markers"), strText, QMessageBox::Ok,
                        m_windows.pDialogOwner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
}

CMarkerDesk::~CMarkerDesk()
{
    // The running hash task reads this flag and hands it to the hashing functions. Waiting
    // afterwards means no hashing task still uses this object once it is destroyed.
    m_bStopHashing = true;
    m_hashThread.waitForDone();
}

void CMarkerDesk::Report(const QString& strText) const
{
    if (m_report)
        m_report(strText);
}

// Drops all state of the previous review (store, lone-video problem, range start, pending go-to,
// hashes known and in flight) and shows an empty list. m_pPackage and m_strLoneVideo are left for
// the callers to set. Every later asynchronous result must carry the returned generation to be
// used.
unsigned CMarkerDesk::BeginReview(const std::string& strFilesDir)
{
    m_pStore.reset();
    m_strLoneProblem.clear();
    m_rangeStart.reset();
    m_pendingGoTo.reset();
    m_currentHashes.clear();
    m_hashing.clear();
    m_strPackageDir = strFilesDir;
    Refresh();
    return ++m_nGeneration;
}

// A video inside the open package's folder goes back to the package review, and only when a lone
// video was under review. Any other video starts a lone review, unless it is the lone video
// already open.
void CMarkerDesk::FollowVideo(const std::string& strVideoPath)
{
    if (strVideoPath.empty())
        return;
    std::error_code error;
    // An empty path relative to the package folder is taken to mean the video is not in the
    // package.
    const bool bInPackage = m_pPackage != nullptr && !m_pPackage->Folder().empty() &&
                            std::filesystem::is_directory(m_pPackage->Folder(), error) &&
                            !PackageRelativePath(m_pPackage->Folder(), strVideoPath).empty();
    if (bInPackage) {
        if (!m_strLoneVideo.empty())
            OpenPackage(m_pPackage);
        return;
    }
    if (strVideoPath != m_strLoneVideo)
        OpenLoneVideo(strVideoPath);
}

void CMarkerDesk::OpenLoneVideo(const std::string& strVideoPath)
{
    // The absolute, normalised path gives the folder that becomes m_strPackageDir, even when the
    // video is named by a relative path.
    const std::filesystem::path video = std::filesystem::absolute(strVideoPath).lexically_normal();
    const unsigned nGeneration = BeginReview(video.parent_path().string());
    m_strLoneVideo = strVideoPath;
    // The whole video is read for its hash: off the window's thread.
    m_hashThread.start(
        [this, nGeneration, strVideo = video.string(), strFolder = CReviewStore::ReviewsFolder()] {
            // The destructor sets this flag, so a task still queued when the desk goes does no
            // reading. VideoReviewIdentity is handed the flag as well.
            if (m_bStopHashing)
                return;
            ReviewIdentity identity = VideoReviewIdentity(strVideo, &m_bStopHashing);
            // The identity comes back on the desk's thread through a queued call. It brings the
            // generation and reviews folder captured at the start, so OnIdentity drops it if
            // another review has begun meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, nGeneration, strFolder, identity = std::move(identity)] {
                    OnIdentity(nGeneration, strFolder, identity);
                },
                Qt::QueuedConnection);
        });
}

void CMarkerDesk::OpenPackage(const CPackage* pPackage)
{
    // A null package opens an empty review: BeginReview gets no folder, and the check below
    // returns before any identity is used.
    const std::string strPackageDir = pPackage != nullptr ? pPackage->Folder() : std::string();
    const unsigned nGeneration = BeginReview(strPackageDir);
    m_pPackage = pPackage;
    m_strLoneVideo.clear();
    std::error_code error;
    if (strPackageDir.empty() || !std::filesystem::is_directory(strPackageDir, error))
        return;
    // The package's identity (its checksum list, or its files' paths and
    // sizes) was read off the window's thread; the review folder is the
    // one named now.
    if (const ReviewIdentity* pIdentity = pPackage->Identity())
        OnIdentity(nGeneration, CReviewStore::ReviewsFolder(), *pIdentity);
}

void CMarkerDesk::OnIdentity(unsigned nGeneration, const std::string& strFolder,
                             const ReviewIdentity& identity)
{
    if (nGeneration != m_nGeneration)
        return; // of a package no longer open
    // A lone video's review is named after the video.
    const std::string strName =
        m_strLoneVideo.empty() ? std::filesystem::path(m_strPackageDir).lexically_normal().filename().string()
                               : std::filesystem::path(m_strLoneVideo).filename().string();
    // A lone video that cannot be read (gone, not a regular file) is
    // reported by the view already; a mark on it says why it has no review.
    m_strLoneProblem = m_strLoneVideo.empty() ? std::string() : identity.error;
    // There are three outcomes. With no hash there is no store: a package is warned at once, while
    // a lone video's reason waits in m_strLoneProblem for the next mark. With no reviews folder it
    // goes the same way. Otherwise a store is opened for this identity.
    if (identity.sha256.empty()) {
        if (m_strLoneVideo.empty())
            Report(QStringLiteral("Markers cannot be kept for this package: ") + Q(identity.error));
    } else if (strFolder.empty()) {
        const char* const strWhy = "neither XDG_DATA_HOME nor HOME names a folder.";
        if (m_strLoneVideo.empty())
            Report(QStringLiteral("Markers cannot be kept: ") + QString::fromLatin1(strWhy));
        else
            m_strLoneProblem = strWhy;
    } else {
        m_pStore = std::make_unique<CReviewStore>(strFolder, identity.sha256, identity.source, strName);
    }
    // A lone video's identity is its own hash: its markers take it as is.
    if (!m_strLoneVideo.empty() && !identity.sha256.empty())
        m_currentHashes[strName] = identity.sha256;
    // A store opened with a problem is still used; its problem is shown once, through TakeProblem.
    if (m_pStore && !m_pStore->Problem().empty())
        Report(Q(m_pStore->TakeProblem()));
    Refresh();
    // Markers already in the store may name files whose hashes are not yet known; those files are
    // hashed in the background.
    HashMarkedFilesLater();
}

void CMarkerDesk::HashMarkedFilesLater()
{
    if (!m_pStore)
        return;
    // Only files with no current hash and no read in flight are sent. m_hashing marks the sent
    // ones, so a second call before the answer does not queue them again. Its operator[] also
    // inserts false for each file it looks up.
    std::vector<Marker> wanted;
    for (const Marker& marker : m_pStore->Markers())
        if (m_currentHashes.count(marker.file) == 0 && !m_hashing[marker.file]) {
            m_hashing[marker.file] = true;
            wanted.push_back(marker);
        }
    if (wanted.empty())
        return;
    m_hashThread.start(
        [this, nGeneration = m_nGeneration, strPackage = m_strPackageDir, wanted = std::move(wanted)] {
            // The generation and package folder were captured when the task was queued. The answer
            // is dropped if another review has begun before it arrives.
            if (m_bStopHashing)
                return;
            std::map<std::string, std::string> hashes = HashMarkedFiles(strPackage, wanted, &m_bStopHashing);
            // The desk waits for this thread before it goes, so it is there.
            QMetaObject::invokeMethod(
                this,
                [this, nGeneration, hashes = std::move(hashes)] { OnMarkedFilesHashed(nGeneration, hashes); },
                Qt::QueuedConnection);
        });
}

void CMarkerDesk::OnMarkedFilesHashed(unsigned nGeneration, const std::map<std::string, std::string>& hashes)
{
    if (nGeneration != m_nGeneration)
        return; // of a package no longer open
    for (const auto& [strFile, strSha] : hashes) {
        // Each answered file is no longer in flight, whatever its hash.
        m_hashing.erase(strFile);
        // One that could not be read is asked again at the next mark.
        if (!strSha.empty())
            m_currentHashes[strFile] = strSha;
        // A gone or unreadable file is not passed on to OnFileHashed, so no marker takes that
        // answer as its hash.
        if (strSha.empty() || strSha == kFileGone)
            continue;
        // OnFileHashed takes a full path and turns it back into the relative one. It fills in
        // fileSha256 for markers made before the hash was known.
        OnFileHashed(Q(m_strPackageDir + "/" + strFile), Q(strSha));
    }
    Refresh();
}

// A hash read during this review wins over the package's KnownSha256. With neither, the result is
// empty.
std::string CMarkerDesk::CurrentSha256(const std::string& strRelative) const
{
    if (const auto it = m_currentHashes.find(strRelative); it != m_currentHashes.end())
        return it->second;
    return KnownSha256(strRelative);
}

// Empty when no review is open, when the path lies outside the folder, or, for a lone video, when
// the path is any file but that video. For example, with the lone video "/v/a.ts", the path
// "/v/b.ts" gives empty.
std::string CMarkerDesk::RelativePath(const std::string& strPath) const
{
    if (m_strPackageDir.empty())
        return {};
    const std::string strRelative = PackageRelativePath(m_strPackageDir, strPath);
    // A lone video's review holds that video alone, not its neighbours.
    if (!m_strLoneVideo.empty() && strRelative != std::filesystem::path(m_strLoneVideo).filename().string())
        return {};
    return strRelative;
}

std::string CMarkerDesk::KnownSha256(const std::string& strRelative) const
{
    if (m_pPackage == nullptr)
        return {};
    return m_pPackage->KnownSha256(m_strPackageDir + "/" + strRelative);
}

CTransport& CMarkerDesk::Transport() const
{
    return m_windows.pView->Transport();
}

std::optional<CMarkerDesk::OnScreen> CMarkerDesk::FrameOnScreen(QString& strWhy, bool& bWait) const
{
    // Gives the moment to mark, or nothing with strWhy set, or nothing with bWait set while the
    // cameras are still reading. Mark retries only in that last case.
    const CShownFrame shown = Transport().Shown();
    bWait = shown.bReading;
    if (bWait)
        return std::nullopt;
    const QString strWhose =
        shown.bShared ? QStringLiteral("the focused camera's") : QStringLiteral("this video's");
    switch (shown.noFrame) {
    case CShownFrame::NoFrame::None:
        break;
    case CShownFrame::NoFrame::NothingShown:
        strWhy = shown.bShared ? QStringLiteral("No camera is shown.")
                               : QStringLiteral("No video is on screen to mark.");
        return std::nullopt;
    case CShownFrame::NoFrame::NotRecording:
        strWhy = QStringLiteral("The focused camera does not record at this moment.");
        return std::nullopt;
    case CShownFrame::NoFrame::NotNumbered:
        strWhy =
            QStringLiteral("A marker names its frame: %1 frame numbers are not available.").arg(strWhose);
        return std::nullopt;
    }
    // When noFrame is None but HasFrame is still false, the same "not available" reason is given.
    if (!shown.HasFrame()) {
        strWhy =
            QStringLiteral("A marker names its frame: %1 frame numbers are not available.").arg(strWhose);
        return std::nullopt;
    }
    OnScreen on;
    on.strPath = shown.strPath;
    on.strCamera = shown.strCamera;
    on.nFrameCount = shown.nFrameCount;
    // The shown frame is counted from 0 and a marker's frame from 1, so shown frame 0 becomes
    // marker frame 1.
    on.moment.frame = shown.nFrame + 1;
    on.moment.mediaTimeMs = shown.nMediaMs;
    if (shown.nClockUs) {
        on.moment.clockTimeUs = *shown.nClockUs;
        on.moment.clockSource = shown.strClockSource;
        // A clock time of day every camera shares: the moment is the event's.
        on.bEvent = shown.bShared && shown.bTimeOfDay;
    } else {
        on.moment.clockSource = "no clock time (" + shown.strClockSource + ")";
    }
    return on;
}

Marker CMarkerDesk::NewMarker(const OnScreen& shown, const QString& strAuthor) const
{
    Marker marker;
    marker.id = NewMarkerId();
    marker.file = RelativePath(shown.strPath);
    const std::string strNow = CurrentSha256(marker.file);
    // A file known to be gone gets an empty hash. An empty hash is filled in later by OnFileHashed
    // once a hash arrives.
    marker.fileSha256 = strNow == kFileGone ? std::string() : strNow;
    const std::filesystem::path path(shown.strPath);
    // Without a camera name, the folder holding the video names it. For example, "E1/cam2/v.ts"
    // gives "cam2".
    marker.camera = shown.strCamera.empty() ? path.parent_path().filename().string() : shown.strCamera;
    // Every marker names its event, whether it is the event's or a file's.
    marker.event = EventOf(marker.file);
    if (shown.bEvent)
        marker.scope = MarkerScope::event;
    marker.frameCount = shown.nFrameCount;
    marker.start = shown.moment;
    marker.author = strAuthor.toStdString();
    marker.created = UtcNowText();
    return marker;
}

void CMarkerDesk::Mark(bool bRange)
{
    if (!m_pStore) {
        // With no store, a package review means no package is open. For a lone video, either its
        // problem is known or its hash is still being read.
        Report(m_strLoneVideo.empty() ? QStringLiteral("Markers are kept for the videos of an open package.")
               : !m_strLoneProblem.empty()
                   ? QStringLiteral("Markers cannot be kept for this video: ") + Q(m_strLoneProblem)
                   : QStringLiteral("The video's SHA-256, which its markers are kept under, is still being "
                                    "read: mark again in a moment."));
        return;
    }
    QString strWhy;
    // Side by side, the cameras were told to stand still; their exact
    // frames follow.
    bool bWait = false;
    std::optional<OnScreen> shown = FrameOnScreen(strWhy, bWait);
    // m_nMarkTries counts down across the timer calls. The first waiting call sets it to 60 and
    // each waiting call takes one, so the 60th waiting call gives up. Zero means no retry is
    // running.
    if (!shown && bWait) {
        if (m_nMarkTries == 0)
            m_nMarkTries = kMarkTries;
        if (--m_nMarkTries > 0) {
            QTimer::singleShot(kMarkTickMs, this, [this, bRange] { Mark(bRange); });
            return;
        }
        strWhy = QStringLiteral("The cameras did not come to a stand on a frame: try again.");
    }
    // Reset so that the next Mark starts a fresh count.
    m_nMarkTries = 0;
    if (!shown) {
        Report(strWhy);
        return;
    }
    if (RelativePath(shown->strPath).empty()) {
        Report(QStringLiteral(
            "Markers are kept for the videos of the open package; this video lies outside it."));
        return;
    }
    MarkOn(*shown, bRange);
}

QString CMarkerDesk::KeptReviewerName()
{
    return QSettings().value(QLatin1String(SettingsKeys::kReviewerName)).toString().trimmed();
}

void CMarkerDesk::SetReviewerName(const QString& strName)
{
    // Only a nonblank name is kept, and it is kept trimmed. A blank name leaves the kept one as it
    // was.
    if (!strName.trimmed().isEmpty())
        QSettings().setValue(QLatin1String(SettingsKeys::kReviewerName), strName.trimmed());
}

// A kept name is used without asking. Otherwise the CurrentReviewerName is offered; an empty or
// cancelled answer uses the offered name without keeping it.
QString CMarkerDesk::ReviewerName()
{
    if (const QString strKept = KeptReviewerName(); !strKept.isEmpty())
        return strKept;
    const QString strOffered = Q(CurrentReviewerName());
    const std::optional<QString> answer = m_askReviewer(strOffered);
    if (!answer || answer->trimmed().isEmpty())
        return strOffered;
    SetReviewerName(*answer);
    return KeptReviewerName();
}

void CMarkerDesk::MarkOn(const OnScreen& shown, bool bRange)
{
    // The reviewer's name is settled here even on a range's first press, which keeps no marker.
    Marker marker = NewMarker(shown, ReviewerName());
    if (bRange) {
        // The first press marks the start; the second, on the same video,
        // the end (whichever of the two comes first is the start).
        if (!m_rangeStart || m_rangeStart->strPath != shown.strPath) {
            // A first press, or a press on another video, restarts the range from this moment.
            m_rangeStart = shown;
            emit StateText(
                QStringLiteral("Range starts at frame %1: Shift+M again at its end").arg(shown.moment.frame));
            return;
        }
        MarkerMoment first = m_rangeStart->moment;
        MarkerMoment last = shown.moment;
        // Whole moments are swapped, so each frame keeps its media and clock time. Marking frame
        // 40 and then frame 12 gives start 12 and end 40.
        if (last.frame < first.frame)
            std::swap(first, last);
        marker.start = first;
        marker.end = last;
        m_rangeStart.reset();
    }
    const auto named = m_ask(WhereText(marker), QString(), QString());
    if (!named)
        return; // Esc: no marker
    // An empty title becomes "Frame N", where N is the start frame.
    marker.title = named->first.isEmpty() ? QStringLiteral("Frame %1").arg(marker.start.frame).toStdString()
                                          : named->first.toStdString();
    marker.note = named->second.toStdString();
    Keep(std::move(marker));
}

// Gives the first folder of a relative path that has more than one piece. "E1/cam/v.ts" gives
// "E1"; "v.ts" alone gives empty.
std::string CMarkerDesk::EventOf(const std::string& strRelative)
{
    const std::filesystem::path path(strRelative);
    return std::distance(path.begin(), path.end()) > 1 ? path.begin()->string() : std::string();
}

std::optional<std::int64_t> CMarkerDesk::MomentOf(const Marker& marker, const MarkerMoment& moment,
                                                  const CShownFrame& shown) const
{
    // Gives the marker's moment on the time line shown, in ms, or nothing when the marker has no
    // place on it.
    const std::string strShown = RelativePath(shown.strPath);
    if (strShown.empty())
        return std::nullopt;
    // For one video this is the media time, and only for a marker of that very file.
    if (!shown.bShared)
        return marker.file == strShown ? std::optional<std::int64_t>(moment.mediaTimeMs) : std::nullopt;
    // The cameras' clock is the time of day, and the marker is of their
    // event.
    const std::string strEvent = EventOf(strShown);
    if (!shown.bTimeOfDay || !moment.clockTimeUs || strEvent.empty() || EventOf(marker.file) != strEvent)
        return std::nullopt;
    // Side by side, a clock time of 1 500 000 µs gives 1500 ms, on the same scale as the cameras'
    // shared clock.
    return *moment.clockTimeUs / 1000;
}

void CMarkerDesk::Keep(Marker marker)
{
    const std::string strId = marker.id;
    // When Add fails, the store's error is shown and nothing is selected.
    if (!m_pStore->Add(std::move(marker))) {
        Report(QStringLiteral("The marker could not be kept: ") + Q(m_pStore->Error()));
        return;
    }
    Refresh();
    // The new row can be selected only after Refresh has put it on the page.
    m_windows.pPage->SelectId(Q(strId));
    if (const Marker* pKept = m_pStore->Find(strId))
        emit StateText(QStringLiteral("Marker kept: ") + Q(pKept->title) + QStringLiteral(", frame ") +
                       FrameText(*pKept));
    // The marked file's hash may not be known yet, so it is requested in the background.
    HashMarkedFilesLater();
}

void CMarkerDesk::GoTo(const QString& strId)
{
    const Marker* pMarker = m_pStore ? m_pStore->Find(strId.toStdString()) : nullptr;
    if (pMarker == nullptr)
        return;
    // Side by side, a marker of the event shown is its clock moment on
    // every camera, paused.
    CTransport& transport = Transport();
    const CShownFrame shown = transport.Shown();
    // The side-by-side path is used only when MomentOf finds a moment; otherwise the marker's own
    // file is played.
    if (shown.bShared)
        if (const std::optional<std::int64_t> nMoment = MomentOf(*pMarker, pMarker->start, shown)) {
            transport.GoToTime(*nMoment);
            return;
        }
    const std::string strPath = m_strPackageDir + "/" + pMarker->file;
    // An imported marker may name any path: only a file inside the package
    // is played.
    if (const PlacedFile placed = PlaceInPackage(m_strPackageDir, strPath);
        placed.place != PackagePlace::inside) {
        // The reason distinguishes a path leading out of the package from a file that is not in
        // it.
        Report(Q(pMarker->file) + QStringLiteral(": ") +
               (placed.place == PackagePlace::outside ? QString::fromLatin1(kLeadsOutOfPackageText)
                                                      : QStringLiteral("the file is not in the package")));
        return;
    }
    // A frame stored counting from 1 is requested counting from 0. The request waits until the
    // transport shows that file with a picture; TryPendingGoTo then serves it, here or from
    // OnFrameShown.
    m_pendingGoTo = PendingGoTo{strPath, static_cast<int>(pMarker->start.frame - 1)};
    // Another video, or this one stopped or at its end: it is played, and
    // the frame shown once its frames are numbered.
    if (shown.strPath != strPath || !shown.bLoaded) {
        m_play(CPlayItem::FromFile(strPath));
        return;
    }
    TryPendingGoTo();
}

void CMarkerDesk::UseAsClipRange(const QString& strId)
{
    const Marker* pMarker = m_pStore ? m_pStore->Find(strId.toStdString()) : nullptr;
    if (pMarker == nullptr || !pMarker->end)
        return;
    const Marker& marker = *pMarker;
    // Side by side, a range of the event shown is its clock moments.
    const CShownFrame shown = Transport().Shown();
    if (shown.bShared) {
        // Both ends must map to the shared clock; otherwise the frame route below is tried.
        const std::optional<std::int64_t> nFrom = MomentOf(marker, marker.start, shown);
        const std::optional<std::int64_t> nTo = MomentOf(marker, *marker.end, shown);
        if (nFrom && nTo) {
            emit ClipMomentsWanted(*nFrom, *nTo);
            return;
        }
    }
    // Else its frames, of its own video on screen (the same file, as many
    // frames as when it was marked).
    if (shown.bShared || RelativePath(shown.strPath) != marker.file || shown.nFrameCount <= 0 ||
        shown.nFrameCount != marker.frameCount) {
        // Frame numbers mean the same frames only on the same file with the same frame count. A
        // marker made on 300 frames is refused while a video of 299 frames is shown.
        Report(QStringLiteral("The range is a clip's In and Out in its own video: play %1 first (a double "
                              "click on the marker), then use it again.")
                   .arg(Q(marker.file)));
        return;
    }
    // The clip gets the frames counted from 0, with the frame count of the video on screen.
    emit ClipFramesWanted(static_cast<int>(marker.start.frame - 1), static_cast<int>(marker.end->frame - 1),
                          shown.nFrameCount);
}

void CMarkerDesk::OnFrameShown()
{
    TryPendingGoTo();
    RefreshSlider();
}

void CMarkerDesk::TryPendingGoTo()
{
    if (!m_pendingGoTo)
        return;
    CTransport& transport = Transport();
    const CShownFrame shown = transport.Shown();
    if (shown.strPath != m_pendingGoTo->strPath)
        return;
    // The go-to stays pending if GoToFrame fails, so the next shown frame tries again.
    if (shown.nFrameCount > 0 && shown.bPictureShown && transport.GoToFrame(m_pendingGoTo->nFrame))
        m_pendingGoTo.reset();
}

void CMarkerDesk::Step(int nDirection)
{
    if (!m_pStore)
        return;
    // By the moments of the time line shown: the frames of the video on
    // screen, or side by side the clock moments of the event shown.
    const CShownFrame shown = Transport().Shown();
    // Side by side, the position is compared with clock moments; otherwise nMomentMs is compared
    // with media times, so both sides are in the same unit.
    const std::int64_t nNow = shown.bShared ? shown.nPositionMs : shown.nMomentMs;
    const Marker* pBest = nullptr;
    std::int64_t nBest = 0;
    for (const Marker& marker : m_pStore->Markers()) {
        const std::optional<std::int64_t> nMoment = MomentOf(marker, marker.start, shown);
        // Only moments strictly after (or before) now count, so a marker under the current
        // position is skipped. At 1500 with markers at 1500 and 2300, a forward step goes to 2300.
        if (!nMoment || (nDirection > 0 ? *nMoment <= nNow : *nMoment >= nNow))
            continue;
        // Keeps the nearest moment. On a tie the first marker in store order wins.
        if (pBest == nullptr || (nDirection > 0 ? *nMoment < nBest : *nMoment > nBest)) {
            pBest = &marker;
            nBest = *nMoment;
        }
    }
    if (pBest == nullptr) {
        const QString strWhere = shown.bShared ? QStringLiteral("moment") : QStringLiteral("frame");
        emit StateText((nDirection > 0 ? QStringLiteral("No marker after this ")
                                       : QStringLiteral("No marker before this ")) +
                       strWhere);
        return;
    }
    const QString strId = Q(pBest->id);
    m_windows.pPage->SelectId(strId);
    GoTo(strId);
}

void CMarkerDesk::Edit(const QString& strId)
{
    const Marker* pMarker = m_pStore ? m_pStore->Find(strId.toStdString()) : nullptr;
    if (pMarker == nullptr)
        return;
    Marker marker = *pMarker;
    const auto named = m_ask(WhereText(marker), Q(marker.title), Q(marker.note));
    if (!named)
        return;
    // An emptied title keeps the old one, while the note may be emptied.
    marker.title = named->first.isEmpty() ? marker.title : named->first.toStdString();
    marker.note = named->second.toStdString();
    if (!m_pStore->Replace(marker))
        Report(QStringLiteral("The marker could not be changed: ") + Q(m_pStore->Error()));
    Refresh();
}

void CMarkerDesk::Delete(const QString& strId)
{
    if (!m_pStore || m_pStore->Find(strId.toStdString()) == nullptr)
        return;
    if (!m_pStore->Remove(strId.toStdString()))
        Report(QStringLiteral("The marker could not be deleted: ") + Q(m_pStore->Error()));
    Refresh();
}

QString CMarkerDesk::ExportTo(const QString& strPath, bool bCsv)
{
    if (!m_pStore)
        return QStringLiteral("No package is open.");
    std::vector<Marker> markers = m_pStore->Markers();
    // The markers are sorted by clock for the output; the sort is stable, so equal moments keep
    // store order. JSON output writes the whole review instead.
    std::stable_sort(markers.begin(), markers.end(), MarkerClockLess);
    const std::string strContent = bCsv ? MarkersToCsv(markers) : ReviewToJson(m_pStore->Review());
    // An empty reason means the file was written, and only then is a markers disclosure queued.
    const std::string strWhy = WriteReviewOutput(strPath.toStdString(), strContent, m_strPackageDir);
    if (strWhy.empty()) {
        DisclosureRequest request =
            ReviewReportDisclosure(m_strPackageDir, strPath.toStdString(), markers, {}, "qvvplayer");
        request.kind = DisclosureKind::markers;
        QueueDisclosure(std::move(request));
    }
    return Q(strWhy);
}

QString CMarkerDesk::ImportFrom(const QString& strPath)
{
    if (!m_pStore)
        return QStringLiteral("No package is open.");
    std::string strText;
    if (const std::string strWhy = ReadReviewText(strPath.toStdString(), strText, true); !strWhy.empty())
        return strPath + QStringLiteral(" cannot be read: ") + Q(strWhy);
    CReviewStore::ImportCount count;
    if (!m_pStore->Import(strText, count))
        return strPath + QStringLiteral(": ") + Q(m_pStore->Error());
    Refresh();
    // Marker counts come from the store's import; Refresh has already shown the added markers.
    return QStringLiteral("%1 markers added, %2 already here.").arg(count.added).arg(count.duplicates);
}

void CMarkerDesk::ChooseExport()
{
    if (!m_pStore) {
        Report(QStringLiteral("No package is open."));
        return;
    }
    const QString strJson = QStringLiteral("Markers as JSON (*.json)");
    const QString strCsv = QStringLiteral("Markers for a spreadsheet (*.csv)");
    QString strFilter = strJson;
    const QString strProposal =
        QDir::home().filePath(Q(m_pStore->Review().packageName) + QStringLiteral("-markers.json"));
    const QString strPath =
        QFileDialog::getSaveFileName(m_windows.pDialogOwner, QStringLiteral("Export Markers"), strProposal,
                                     strJson + QStringLiteral(";;") + strCsv, &strFilter);
    if (strPath.isEmpty())
        return;
    // A name ending in .csv chooses CSV even when the JSON filter was left selected.
    const bool bCsv = strFilter == strCsv || strPath.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (const QString strWhy = ExportTo(strPath, bCsv); !strWhy.isEmpty())
        Report(strWhy);
    else
        emit StateText(QStringLiteral("Markers exported to ") + strPath);
}

void CMarkerDesk::ChooseImport()
{
    if (!m_pStore) {
        Report(QStringLiteral("No package is open."));
        return;
    }
    const QString strPath =
        QFileDialog::getOpenFileName(m_windows.pDialogOwner, QStringLiteral("Import Markers"),
                                     QDir::homePath(), QStringLiteral("Markers (*.json)"));
    if (!strPath.isEmpty())
        Report(ImportFrom(strPath));
}

ReviewReportContent CMarkerDesk::ReportContent(const QString& strReviewer) const
{
    // Expects a store to be open, as both callers check before calling.
    ReviewReportContent content = MakeReviewReportContent(
        m_strPackageDir, m_pStore->Markers(),
        m_pStore->Review().packageIdentity + " (" + m_pStore->Review().identitySource + ")", strReviewer);
    // The snapshots callback is optional; each picture comes with its two texts.
    if (m_snapshots)
        for (auto& [picture, texts] : m_snapshots())
            content.snapshots.push_back({picture, texts.first, texts.second});
    return content;
}

QString CMarkerDesk::PrintTo(const QString& strPdf, const QString& strReviewer)
{
    if (!m_pStore)
        return QStringLiteral("No package is open.");
    const std::string strPath = QFile::encodeName(strPdf).toStdString();
    // Places the review output refuses are checked before the report is built.
    if (const std::string strWhy = ReviewOutputRefusal(strPath, m_strPackageDir); !strWhy.empty())
        return Q(strWhy);
    const ReviewReportContent content = ReportContent(strReviewer);
    // The file's name is replaced whole: a link there is replaced, never
    // followed, and a FIFO or a device is refused.
    CFileReplacement replacement(strPath, NewFileMode());
    QFile file;
    if (!replacement.IsOpen() ||
        !file.open(replacement.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return strPdf + QStringLiteral(" cannot be written: ") + Q(replacement.Error());
    // The page is A4 portrait with no margins; the report is laid out at kReviewDotsPerInch.
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    const bool bWritten = WriteReviewReportPdf(file, content, m_strPackageDir, layout, kReviewDotsPerInch) &&
                          file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    // The replacement is committed only when the PDF was written and flushed without a file error.
    if (!bWritten || !replacement.Commit())
        return strPdf + QStringLiteral(" could not be written") +
               (replacement.Error().empty() ? QString() : QStringLiteral(": ") + Q(replacement.Error()));
    QueueDisclosure(ReviewReportDisclosure(m_strPackageDir, strPath, m_pStore->Markers(),
                                           strReviewer.toStdString(), "qvvplayer"));
    return {};
}

void CMarkerDesk::ChoosePrint()
{
    if (!m_pStore) {
        Report(QStringLiteral("No package is open."));
        return;
    }
    bool bOk = false;
    const QString strKept = KeptReviewerName();
    const QString strReviewer = QInputDialog::getText(
        m_windows.pDialogOwner, QStringLiteral("Print Review"), QStringLiteral("Reviewer:"),
        QLineEdit::Normal, strKept.isEmpty() ? Q(CurrentReviewerName()) : strKept, &bOk);
    if (!bOk)
        return;
    // The name given here is the reviewer's from now on.
    SetReviewerName(strReviewer);
    QPrinter printer(QPrinter::HighResolution);
    const QStringList arrEvidence{Q(m_strPackageDir)};
    COutputPrintDialog dialog(&printer, arrEvidence, m_windows.pDialogOwner);
    dialog.ProposeFileName(Q(m_pStore->Review().packageName) + QStringLiteral("-review.pdf"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString strWhy;
    // A PDF file chosen in the print dialog goes through PrintTo. Otherwise the review goes to the
    // printer, and the page count is recorded in the disclosure.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        strWhy = PrintTo(printer.outputFileName(), strReviewer);
    } else if (int nPages = 0;
               !PrintReviewReport(printer, ReportContent(strReviewer), m_strPackageDir, &nPages)) {
        strWhy = QStringLiteral("The review could not be printed.");
    } else {
        DisclosureRequest request = ReviewReportDisclosure(m_strPackageDir, {}, m_pStore->Markers(),
                                                           strReviewer.toStdString(), "qvvplayer");
        // A printer without a name is recorded as "printer".
        request.printer = printer.printerName().isEmpty() ? "printer" : printer.printerName().toStdString();
        request.pages = nPages;
        QueueDisclosure(std::move(request));
    }
    if (!strWhy.isEmpty())
        Report(strWhy);
    else
        emit StateText(QStringLiteral("Review printed"));
}

void CMarkerDesk::OnFileHashed(const QString& strPath, const QString& strSha256)
{
    if (!m_pStore)
        return;
    const std::string strFile = RelativePath(strPath.toStdString());
    const std::vector<Marker>& markers = m_pStore->Markers();
    // A file that no marker names is ignored, so hashes of unmarked videos are not kept.
    if (strFile.empty() || std::none_of(markers.begin(), markers.end(),
                                        [&](const Marker& marker) { return marker.file == strFile; }))
        return; // no marker names it
    // The loop below walks a copy of the markers, because Replace changes the store's list.
    m_currentHashes[strFile] = strSha256.toStdString();
    // A marker made before its file's hash was known takes the first one.
    for (const Marker& kept : std::vector<Marker>(m_pStore->Markers())) {
        if (kept.file != strFile || !kept.fileSha256.empty())
            continue;
        Marker marker = kept;
        marker.fileSha256 = strSha256.toStdString();
        m_pStore->Replace(marker);
    }
    Refresh();
}

void CMarkerDesk::Refresh()
{
    std::vector<CMarkersPage::Row> arrRows;
    if (m_pStore) {
        std::vector<const Marker*> markers;
        for (const Marker& marker : m_pStore->Markers())
            markers.push_back(&marker);
        std::stable_sort(markers.begin(), markers.end(),
                         [](const Marker* a, const Marker* b) { return MarkerClockLess(*a, *b); });
        arrRows.reserve(markers.size());
        for (const Marker* pMarker : markers) {
            const Marker& marker = *pMarker;
            CMarkersPage::Row row;
            row.strId = Q(marker.id);
            row.strCamera = marker.scope == MarkerScope::event
                                ? Q(marker.camera) + QStringLiteral(" (all cameras)")
                                : Q(marker.camera);
            row.strFile = Q(marker.file);
            row.strFrame = FrameText(marker);
            row.bRange = marker.end.has_value();
            row.strMediaTime = CClockPane::FormatMediaTime(marker.start.mediaTimeMs);
            row.strClockTime = ClockText(marker.start);
            row.strTitle = Q(marker.title);
            // A row is flagged when StateOfMarkedFile reports the file changed against its current
            // hash.
            if (StateOfMarkedFile(marker, CurrentSha256(marker.file)) == MarkedFileState::changed)
                row.strCheck = QString::fromLatin1(kFileChangedText);
            // The title first: the page is narrow, and the title column last.
            row.strTip = Q(marker.title) + QStringLiteral("\n\n") + Q(marker.note) +
                         QStringLiteral("\n\nby ") + Q(marker.author) + QStringLiteral(", ") +
                         Q(marker.created);
            arrRows.push_back(std::move(row));
        }
    }
    m_windows.pPage->SetRows(std::move(arrRows));
    // Clearing the key makes RefreshSlider draw the marks again for the new rows.
    m_strSliderFile.clear();
    RefreshSlider();
}

void CMarkerDesk::RefreshSlider()
{
    // Each marker of what is shown at its moment on the time line the
    // slider spans: the video's length, or the cameras' shared clock.
    const CShownFrame shown = Transport().Shown();
    const std::int64_t nBegin = shown.nBeginMs;
    const std::int64_t nSpan = shown.nEndMs - nBegin;
    // Drawn again only for another video or event, or another span (its
    // frames numbered, the cameras' lengths told).
    const std::string strKey =
        (shown.bShared ? "grid|" + EventOf(RelativePath(shown.strPath)) : shown.strPath) + "|" +
        std::to_string(nBegin) + "|" + std::to_string(nSpan);
    // The key joins the video path, or "grid|" and the event side by side, with begin and span.
    // For example, "grid|E1|0|60000" is drawn once until one of those changes.
    if (strKey == m_strSliderFile)
        return;
    m_strSliderFile = strKey;
    std::vector<CPositionSlider::Mark> arrMarks;
    // Clamped to 0..1. With begin 1000 and span 4000, a moment at 3000 gives 0.5, and one before
    // 1000 gives 0.
    const auto fraction = [&](std::int64_t nMoment) {
        return std::clamp(static_cast<double>(nMoment - nBegin) / static_cast<double>(nSpan), 0.0, 1.0);
    };
    // With no store, or a span that is not positive, no marks are drawn, so fraction never divides
    // by zero.
    for (const Marker& marker : m_pStore&& nSpan > 0 ? m_pStore->Markers() : std::vector<Marker>()) {
        const std::optional<std::int64_t> nFrom = MomentOf(marker, marker.start, shown);
        if (!nFrom)
            continue;
        const std::optional<std::int64_t> nTo = marker.end ? MomentOf(marker, *marker.end, shown) : nFrom;
        // A point marker, or a range whose end has no moment, is drawn from its start to its
        // start.
        arrMarks.push_back({fraction(*nFrom), fraction(nTo.value_or(*nFrom)), Q(marker.title)});
    }
    m_windows.pView->ShowMarkers(std::move(arrMarks));
}
