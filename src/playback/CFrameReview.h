#pragma once

#include "common/CLatestTask.h"
#include "frames/CFrameIndex.h"
#include "frames/CFramePicture.h"
#include "frames/CTimelineCheck.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class CFrameIndexer;
class CFrameLabel;
class CFrameWorker;

// The exact frames of the video the view plays: its frame index, built on a
// thread of its own when the video loads, and the project's own decoder,
// which puts an exact frame on screen (in the frame label, over the
// engine's picture) while the view is paused. Which frame is on screen is
// known here and only here. Lives on the UI thread; the indexer's and the
// decoder's threads only post to it.
class CFrameReview : public QObject {
    Q_OBJECT

  public:
    enum class IndexState { None, Building, Ready, Failed };

    // The label is the view's; it is shown and hidden from here.
    explicit CFrameReview(CFrameLabel& label, QObject* pParent = nullptr);
    ~CFrameReview() override;

    // Starts the index of a newly loaded video; whatever was on screen of
    // the one before is left.
    void Load(const std::string& strPath);
    void Unload();

    IndexState GetIndexState() const { return m_indexState; }
    // The index once Ready, else null.
    const CFrameIndex* Index() const { return m_pIndex.get(); }
    // Why there is no index, once Failed.
    const QString& IndexError() const { return m_strIndexError; }
    // Once Failed: the video's header claims more frames than the file
    // holds, and the video is not to be played.
    bool IndexRefused() const { return m_bIndexRefused; }
    // The timeline check of the index, once made (after the index, on a
    // thread of its own), else null.
    const CTimelineCheck::Result* Timeline() const { return m_pTimeline.get(); }

    // Puts the frame on screen (0 is the first), replacing the engine's
    // picture once it is decoded; repeated calls before that keep only the
    // newest. False without an index or for a frame the video lacks.
    bool Show(int nFrame);
    // Without an index: puts the picture on screen at the media time, decoded
    // with its own time and no number, replacing the engine's picture once
    // it is decoded. False with an index, or once the video was found to
    // give no such picture (PictureAtTimeFailed said why).
    bool ShowAtTime(std::int64_t nMediaMs);
    bool CanShowAtTime() const;
    // Without an index, the picture after the one on screen; false when
    // none is on screen.
    bool ShowNextPicture();
    // Gives the screen back to the engine's picture.
    void Leave();
    // Whether an own picture is wanted or shown (from the first Show to Leave).
    bool IsActive() const { return m_bActive; }
    // The frame last asked for and the one on screen now (-1: none, or a
    // picture without a number).
    int FrameWanted() const { return m_nWanted; }
    int FrameShown() const;
    std::shared_ptr<const CFramePicture> Picture() const;

  signals:
    // The label shows this frame now.
    void FrameDisplayed(int nFrame, qint64 nMediaMs);
    void FrameFailed(int nFrame, const QString& strWhy);
    // Without an index, the picture at a time cannot be had from this video:
    // the engine's picture stays, with the engine's time.
    void PictureAtTimeFailed(const QString& strWhy);
    void IndexStateChanged(CFrameReview::IndexState state);
    // The timeline of the loaded video was checked (see Timeline()).
    void TimelineChecked();

  private:
    void OnIndexed();
    void OnDecoded(std::shared_ptr<const CFramePicture> pPicture, int nFrame, std::uint64_t nTag);
    // Runs on the picture thread: At (bNext false) or Next, then posts.
    void RequestTimed(bool bNext, std::int64_t nMediaMs);
    void OnTimedPicture(std::shared_ptr<const CFramePicture> pPicture, const QString& strWhy, std::uint64_t nTag);
    void Display(std::shared_ptr<const CFramePicture> pPicture);
    struct TimedPictures;

    CFrameLabel& m_label;
    std::string m_strPath;
    // Counts loads; what the threads post carries the load it was made for.
    std::uint64_t m_nLoad = 0;
    std::unique_ptr<CFrameIndexer> m_pIndexer;
    std::shared_ptr<const CFrameIndex> m_pIndex;
    // After the indexer: decoding needs the index.
    std::unique_ptr<CFrameWorker> m_pWorker;
    IndexState m_indexState = IndexState::None;
    QString m_strIndexError;
    bool m_bIndexRefused = false;
    bool m_bActive = false;
    int m_nWanted = -1;
    // Each Show is tagged; an answer older than the one on screen is dropped.
    std::uint64_t m_nTag = 0;
    std::uint64_t m_nTagShown = 0;
    std::unique_ptr<const CTimelineCheck::Result> m_pTimeline;
    // Without an index: the decoder of pictures at a time (made on the first
    // request, shared with the task that runs it, so a load that goes leaves
    // it to end there), and whether it failed for this load.
    std::shared_ptr<TimedPictures> m_pTimed;
    bool m_bTimedFailed = false;
    // Decodes pictures at a time, the newest request winning.
    CLatestTask m_timedTask;
    // Checks the timeline of each index made; the newest wins. Last, so its
    // thread ends before the rest goes.
    CLatestTask m_checker;
};
