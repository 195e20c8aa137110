#include "playback/CFrameReview.h"

#include "frames/CFrameIndexer.h"
#include "frames/CFrameWorker.h"
#include "frames/CPictureAtTime.h"
#include "picture/CFrameLabel.h"

#include <QMetaObject>

// The decoder and the flag that stops it, kept alive by whichever of the
// review and a running task holds them longer.
struct CFrameReview::TimedPictures {
    std::atomic<bool> stop{false};
    CPictureAtTime pictures;
    explicit TimedPictures(const std::string& strPath) : pictures(strPath, &stop) {}
};

CFrameReview::CFrameReview(CFrameLabel& label, QObject* pParent) : QObject(pParent), m_label(label) {}

CFrameReview::~CFrameReview()
{
    if (m_pTimed)
        m_pTimed->stop = true;
    // The threads end before anything they post to goes.
    m_pWorker.reset();
    m_pIndexer.reset();
}

void CFrameReview::Load(const std::string& strPath)
{
    Unload();
    m_strPath = strPath;
    const std::uint64_t nLoad = m_nLoad;
    m_indexState = IndexState::Building;
    // The indexer's thread: a queued call, dropped with the review.
    m_pIndexer = std::make_unique<CFrameIndexer>(strPath, [this, nLoad] {
        QMetaObject::invokeMethod(
            this,
            [this, nLoad] {
                if (nLoad == m_nLoad)
                    OnIndexed();
            },
            Qt::QueuedConnection);
    });
    emit IndexStateChanged(m_indexState);
}

void CFrameReview::Unload()
{
    Leave();
    // Whatever the threads of this load still post is dropped; the index
    // under way is abandoned, not waited for.
    ++m_nLoad;
    m_pWorker.reset();
    m_pIndexer.reset();
    m_pIndex.reset();
    m_pTimeline.reset();
    if (m_pTimed)
        m_pTimed->stop = true;
    m_pTimed.reset();
    m_bTimedFailed = false;
    m_indexState = IndexState::None;
    m_strIndexError.clear();
    m_bIndexRefused = false;
}

bool CFrameReview::Show(int nFrame)
{
    if (!m_pWorker || nFrame < 0 || nFrame >= m_pIndex->Count())
        return false;
    m_bActive = true;
    m_nWanted = nFrame;
    m_pWorker->Request(nFrame, ++m_nTag);
    return true;
}

bool CFrameReview::CanShowAtTime() const
{
    return m_indexState == IndexState::Failed && !m_bIndexRefused && !m_bTimedFailed && !m_strPath.empty();
}

bool CFrameReview::ShowAtTime(std::int64_t nMediaMs)
{
    if (!CanShowAtTime())
        return false;
    if (!m_pTimed)
        m_pTimed = std::make_shared<TimedPictures>(m_strPath);
    RequestTimed(false, nMediaMs);
    return true;
}

bool CFrameReview::ShowNextPicture()
{
    if (!CanShowAtTime() || !m_pTimed || !Picture())
        return false;
    RequestTimed(true, 0);
    return true;
}

void CFrameReview::RequestTimed(bool bNext, std::int64_t nMediaMs)
{
    m_bActive = true;
    m_nWanted = -1;
    const std::uint64_t nTag = ++m_nTag;
    const std::uint64_t nLoad = m_nLoad;
    m_timedTask.Run([this, pTimed = m_pTimed, bNext, nMediaMs, nTag, nLoad] {
        std::shared_ptr<const CFramePicture> pPicture =
            bNext ? pTimed->pictures.Next() : pTimed->pictures.At(nMediaMs);
        const QString strWhy = QString::fromStdString(pTimed->pictures.Error());
        QMetaObject::invokeMethod(
            this,
            [this, pPicture = std::move(pPicture), strWhy, nTag, nLoad] {
                if (nLoad == m_nLoad)
                    OnTimedPicture(pPicture, strWhy, nTag);
            },
            Qt::QueuedConnection);
    });
}

void CFrameReview::OnTimedPicture(std::shared_ptr<const CFramePicture> pPicture, const QString& strWhy,
                                  std::uint64_t nTag)
{
    if (!m_bActive || nTag <= m_nTagShown)
        return;
    m_nTagShown = nTag;
    if (pPicture) {
        Display(std::move(pPicture));
        return;
    }
    // The next picture after the last one is no failure of the video; a
    // picture at a time that cannot be had is, for this load.
    if (!Picture()) {
        m_bTimedFailed = true;
        Leave();
        emit PictureAtTimeFailed(strWhy);
    }
}

void CFrameReview::Display(std::shared_ptr<const CFramePicture> pPicture)
{
    const int nFrame = pPicture->nFrame;
    m_label.SetPicture(std::move(pPicture));
    m_label.show();
    m_label.raise();
    emit FrameDisplayed(nFrame, m_label.Picture()->nMediaMs);
}

void CFrameReview::Leave()
{
    m_bActive = false;
    m_nWanted = -1;
    // Answers on their way are older than any later Show.
    m_nTagShown = m_nTag;
    m_label.hide();
    m_label.SetPicture(nullptr);
}

int CFrameReview::FrameShown() const
{
    return m_bActive && m_label.Picture() ? m_label.Picture()->nFrame : -1;
}

std::shared_ptr<const CFramePicture> CFrameReview::Picture() const
{
    return m_bActive ? m_label.Picture() : nullptr;
}

void CFrameReview::OnIndexed()
{
    if (!m_pIndexer)
        return;
    if (m_pIndexer->GetState() == CFrameIndexer::State::Ready) {
        m_pIndex = m_pIndexer->Index();
        const std::uint64_t nLoad = m_nLoad;
        m_pWorker = std::make_unique<CFrameWorker>(
            m_strPath, m_pIndex,
            [this, nLoad](std::shared_ptr<const CFramePicture> pPicture, int nFrame, std::uint64_t nTag) {
                // The decoder's thread: the picture goes with a queued call.
                QMetaObject::invokeMethod(
                    this,
                    [this, nLoad, pPicture = std::move(pPicture), nFrame, nTag] {
                        if (nLoad == m_nLoad)
                            OnDecoded(pPicture, nFrame, nTag);
                    },
                    Qt::QueuedConnection);
            });
        m_indexState = IndexState::Ready;
        // The check reads the index alone, never on the UI thread.
        m_checker.Run([this, nLoad, pIndex = m_pIndex] {
            auto pResult = std::make_shared<const CTimelineCheck::Result>(CTimelineCheck::OfIndex(*pIndex));
            QMetaObject::invokeMethod(
                this,
                [this, nLoad, pResult] {
                    if (nLoad != m_nLoad)
                        return;
                    m_pTimeline = std::make_unique<const CTimelineCheck::Result>(*pResult);
                    emit TimelineChecked();
                },
                Qt::QueuedConnection);
        });
    } else {
        m_strIndexError = QString::fromStdString(m_pIndexer->Error());
        m_bIndexRefused = m_pIndexer->Refused();
        m_indexState = IndexState::Failed;
    }
    emit IndexStateChanged(m_indexState);
}

void CFrameReview::OnDecoded(std::shared_ptr<const CFramePicture> pPicture, int nFrame, std::uint64_t nTag)
{
    // An answer to an older request than the picture on screen, or one
    // that came after the screen went back to the engine, is not shown.
    if (!m_bActive || nTag <= m_nTagShown)
        return;
    m_nTagShown = nTag;
    if (!pPicture && m_pWorker && m_pWorker->IndexContradicted()) {
        // The decoder gave the video's frames in another order than the
        // index: its numbers are wrong, so none is shown from now on.
        Leave();
        m_pWorker.reset();
        m_pIndex.reset();
        m_strIndexError =
            QStringLiteral("the decoder shows the frames in another order than the frame index");
        m_indexState = IndexState::Failed;
        emit IndexStateChanged(m_indexState);
        emit FrameFailed(nFrame, QStringLiteral("Frame numbers not available"));
        return;
    }
    if (!pPicture) {
        emit FrameFailed(nFrame, QStringLiteral("Frame %1 cannot be decoded").arg(nFrame + 1));
        return;
    }
    Display(std::move(pPicture));
}
