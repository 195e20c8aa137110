#pragma once

#include "review/Marker.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMarkersPage;
class CPackage;
class CQVVPlayerView;
class CReviewStore;
class CTransport;
struct CShownFrame;
struct ReviewIdentity;
struct CPlayItem;
class QWidget;

// The reviewer's markers in the window: the review of the open package (kept
// per user, outside it), made from the view's marks, listed on the Markers
// page and drawn on the position slider, gone to by a double click or
// Ctrl+. / Ctrl+, and shared by export and import. What is on screen it
// learns from the view's transport (CTransport::Shown), one video or the
// cameras side by side alike; the package (its folder, its identity and its
// files' hashes) it is handed. The switchboard connects the view, the page,
// the grid and the package's hashing to its slots.
class CMarkerDesk : public QObject {
    Q_OBJECT

  public:
    struct Windows {
        // Its transport tells what is on screen; its slider shows the marks.
        CQVVPlayerView* pView = nullptr;
        CMarkersPage* pPage = nullptr;
        QWidget* pDialogOwner = nullptr;
    };
    // play: loads a video into the view (through the switchboard).
    CMarkerDesk(Windows windows, std::function<void(const CPlayItem&)> play, QObject* pParent = nullptr);
    ~CMarkerDesk() override;

    // The package whose review is shown, as its owner hands it once its
    // identity is read: its review is read (a file that cannot be read is
    // kept aside and reported, once). A package whose identity is not known
    // yet shows none until it is handed again; null: no package. A marker
    // takes its file's SHA-256 from the package's checksum state, and is
    // flagged when the file now hashes otherwise. The package outlives the
    // desk.
    void OpenPackage(const CPackage* pPackage);
    // The markers follow the video on screen: one of the open package has
    // the package's review; one outside it (and outside any package) has a
    // review of its own, kept under the video's SHA-256, read off the
    // window's thread.
    void FollowVideo(const std::string& strVideoPath);
    // The video whose own review is open; empty while the package's is.
    const std::string& LoneVideo() const { return m_strLoneVideo; }
    // The review of the open package (or lone video); null without one, and
    // until its identity is read.
    const CReviewStore* Review() const { return m_pStore.get(); }
    const std::string& PackageDir() const { return m_strPackageDir; }

    // The view's M and Shift+M: a marker on the frame on screen (the start
    // or end of a range), named in the dialog. With the cameras side by
    // side it is the focused camera's frame, once they stand still, and the
    // marker belongs to that clock moment of the event: every camera shows
    // it.
    void Mark(bool bRange);
    // A new picture: it may be the frame a marker waits for, or of another
    // video whose markers the slider is to show.
    void OnFrameShown();
    // The slider's marks, drawn again when what it spans changed.
    void RefreshSlider();
    // The package's hashing read a file: its markers are flagged when it
    // now hashes otherwise.
    void OnFileHashed(const QString& strPath, const QString& strSha256);
    // Goes to the marker's frame, paused; loads its video first when another
    // is on screen.
    void GoTo(const QString& strId);
    // The next (1) or previous (-1) marker of the video on screen.
    void Step(int nDirection);
    void Edit(const QString& strId);
    void Delete(const QString& strId);
    // A range marker as a clip's In and Out: its frames in the video on
    // screen, or side by side its clock moments on every camera.
    void UseAsClipRange(const QString& strId);
    // The package's markers to a JSON (or CSV) file; empty, or why not.
    QString ExportTo(const QString& strPath, bool bCsv);
    // Another reviewer's markers of this package; a text for the reviewer.
    QString ImportFrom(const QString& strPath);
    // "Export Markers..." and "Import Markers...": the same after a file
    // dialog, the outcome in a message.
    void ChooseExport();
    void ChooseImport();
    // "Print Review...": the reviewer's name (editable), then a printer or a
    // PDF file outside the package.
    void ChoosePrint();
    // The printed review of the open package to a PDF file (never into the
    // package); empty, or why not.
    QString PrintTo(const QString& strPdf, const QString& strReviewer);
    // The snapshots of the run, for the printed review.
    using SnapshotSource = std::function<std::vector<std::pair<QImage, std::pair<QString, QString>>>()>;
    void SetSnapshotSource(SnapshotSource snapshots) { m_snapshots = std::move(snapshots); }

    // The line the marker dialog shows: camera, file, frame, media time and
    // clock time.
    static QString WhereText(const Marker& marker);

    // Seams for tests: what the dialog would give (nothing: dropped), and
    // where messages go.
    using AskMarker = std::function<std::optional<std::pair<QString, QString>>(
        const QString& strWhere, const QString& strTitle, const QString& strNote)>;
    void SetAsk(AskMarker ask) { m_ask = std::move(ask); }
    void SetReport(std::function<void(const QString&)> report) { m_report = std::move(report); }
    // How the reviewer's name is asked (given the name offered); nothing:
    // not answered.
    using AskReviewer = std::function<std::optional<QString>(const QString& strOffered)>;
    void SetAskReviewer(AskReviewer ask) { m_askReviewer = std::move(ask); }

    // The reviewer's name new markers carry: the one kept for this user, or,
    // the first time, the one asked for (the account's full name offered),
    // then kept. Not answered: the name offered, asked again next time.
    QString ReviewerName();
    // Changes the kept name; markers made before keep theirs.
    static void SetReviewerName(const QString& strName);
    static QString KeptReviewerName();

  signals:
    // A short text for the state pane.
    void StateText(const QString& strText);
    // A range marker taken as a clip's In and Out: frames of the video on
    // screen (from 0), or moments of the cameras' shared clock.
    void ClipFramesWanted(int nFirst, int nLast, int nFrameCount);
    void ClipMomentsWanted(qint64 nFrom, qint64 nTo);

  private:
    // The frame on screen as a marker's moment; none without a frame number.
    struct OnScreen {
        std::string strPath;
        MarkerMoment moment;
        long long nFrameCount = 0;
        // Side by side: the camera's name, and the marker is the event's.
        std::string strCamera;
        bool bEvent = false;
    };
    // The frame on screen as a marker's moment; none while it is still
    // coming to a stand on one (bWait), or without a frame number (why).
    std::optional<OnScreen> FrameOnScreen(QString& strWhy, bool& bWait) const;
    CTransport& Transport() const;
    // The event folder (relative) of a file of the package.
    static std::string EventOf(const std::string& strRelative);
    // A marker's moment on the time line of what is shown (CShownFrame):
    // on the shared clock of the cameras of its event, its clock time; in
    // its own video, its media time; none elsewhere.
    std::optional<std::int64_t> MomentOf(const Marker& marker, const MarkerMoment& moment,
                                         const CShownFrame& shown) const;
    void MarkOn(const OnScreen& shown, bool bRange);
    Marker NewMarker(const OnScreen& shown, const QString& strAuthor) const;
    std::string RelativePath(const std::string& strPath) const;
    std::string KnownSha256(const std::string& strRelative) const;
    void Keep(Marker marker);
    // Shows the review again: the page's rows and the slider's marks.
    void Refresh();
    // The frame of a marker of the file on screen: a pending move made
    // once its frames are numbered.
    void TryPendingGoTo();
    // Hashes the marked files whose hashes are not known yet, off the
    // window's thread; the answers come back by queued calls.
    void HashMarkedFilesLater();
    void OnIdentity(unsigned nGeneration, const std::string& strFolder, const ReviewIdentity& identity);
    // Forgets the review shown; a new generation begins.
    unsigned BeginReview(const std::string& strFilesDir);
    void OpenLoneVideo(const std::string& strVideoPath);
    void OnMarkedFilesHashed(unsigned nGeneration, const std::map<std::string, std::string>& hashes);
    // A marker's file as it hashes now: "", kFileGone or the SHA-256.
    std::string CurrentSha256(const std::string& strRelative) const;
    void Report(const QString& strText) const;
    struct ReviewReportContent ReportContent(const QString& strReviewer) const;

    Windows m_windows;
    std::function<void(const CPlayItem&)> m_play;
    AskMarker m_ask;
    AskReviewer m_askReviewer;
    std::function<void(const QString&)> m_report;
    SnapshotSource m_snapshots;
    // The folder the review's files are named from: the package's, or the
    // lone video's own folder.
    std::string m_strPackageDir;
    // The package handed last, and the video whose own review is open
    // instead of the package's (empty: none).
    const CPackage* m_pPackage = nullptr;
    std::string m_strLoneVideo;
    // Why the lone video's review could not be read (its hash), or empty.
    std::string m_strLoneProblem;
    std::unique_ptr<CReviewStore> m_pStore;
    // The start of a range marked with Shift+M, waiting for its end.
    std::optional<OnScreen> m_rangeStart;
    // A frame to go to once its video shows numbered frames.
    struct PendingGoTo {
        std::string strPath;
        int nFrame = 0; // from 0
    };
    std::optional<PendingGoTo> m_pendingGoTo;
    // A mark asked for while the cameras side by side were still coming
    // to a stand: the tries left.
    int m_nMarkTries = 0;
    // What the slider's markers were drawn for: the file or event and the
    // time line's span.
    std::string m_strSliderFile;
    // The marked files' hashes as they are now (relative path -> SHA-256,
    // or kFileGone), of this package; the files being hashed.
    std::map<std::string, std::string> m_currentHashes;
    std::map<std::string, bool> m_hashing;
    unsigned m_nGeneration = 0;
    // Last: its thread is stopped and waited for before the rest goes.
    std::atomic<bool> m_bStopHashing{false};
    QThreadPool m_hashThread;
};
