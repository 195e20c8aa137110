#pragma once

#include "library/VideoLibrary.h"
#include "player/CPlayListIcons.h"
#include "player/CPlayListRoles.h"

#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CAuditLog;
class CPlayListNameDelegate;
class CVideoFile;

// The tree of the "Videos" page: recording events, their camera folders and
// their videos. It also keeps the current event's audit log and the current
// video, and says when a video is activated (double click) and when the
// current event changes.
class CPlayListTreeCtrl : public QTreeWidget, public CPlayListRoles {
    Q_OBJECT

  public:
    explicit CPlayListTreeCtrl(QWidget* pParent = nullptr);
    ~CPlayListTreeCtrl() override;

    // The item pictures: a strip of 16 x 16 pictures, pure red transparent.
    void SetImageStrip(const QPixmap& strip);
    // The picture a row shows for its two indexes (the second while the row
    // is selected); null when the strip has no such picture.
    const QIcon* ItemIcon(int nImage, int nSelectedImage) const;
    // Loads the background picture; without it the tree paints plain.
    void LoadBackground();

    // The library the tree shows; it outlives the tree.
    void SetLibrary(const VideoLibrary* pLibrary) { m_pLibrary = pLibrary; }

    // Rebuilds every item from the library, here and now.
    void Populate();
    // The same on a worker thread that hands the items to this thread in
    // batches; the first video is selected when the last batch arrived.
    void PopulateInBackground();
    bool IsFilling() const { return m_bFilling; }
    // What the empty tree says: how to open a package.
    static QString EmptyText();
    // Stops a fill, removes every item and forgets the current event, log
    // and video: called before the library they point into is deleted.
    void ClearReferences();

    // The current recording event (null when none), its log, whether that
    // log was read whole, and the current video.
    const ParentFolder* CurrentEvent() const { return m_pCurrentEvent; }
    const CAuditLog* CurrentLog() const { return m_pCurrentLog; }
    bool IsLogAvailable() const { return m_bLogAvailable; }
    CVideoFile* CurrentVideo() const { return m_pCurrentVideo; }

    // The row of the video that plays is the one selected: the video of the
    // library at this path (made current, as a click would), or, for a file
    // not in the tree, none. Returns that video, or null.
    CVideoFile* ShowPlaying(const std::string& strPath);
    // The video of the library at this path, or null; nothing changes.
    CVideoFile* FindVideo(const std::string& strPath) const;
    // Each video's file name beside its label (off at start).
    void ShowFileNames(bool bShown);
    bool FileNamesShown() const;

    // The picture index an item shows, and the one it shows when selected.
    static int ItemImage(const QTreeWidgetItem* pItem);
    static int ItemSelectedImage(const QTreeWidgetItem* pItem);

  signals:
    // A fill ended: every item is in the tree and the first video selected.
    void FillFinished();
    // A video was activated (double clicked) to be played.
    void VideoActivated(const CVideoFile* pVideo);
    // The current event changed: its audit log, and whether that log was
    // read whole (null and false: no current event).
    void CurrentEventChanged(const CAuditLog* pLog, bool bAvailable);

  protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    struct FillBatch;
    class FillBatchEvent;

    void StopFill();
    QTreeWidgetItem* FindVideoItem(const std::string& strPath) const;
    void AddBatch(std::vector<QTreeWidgetItem*>& arrItems);
    void FinishFill();
    void SetItemImages(QTreeWidgetItem* pItem, int nImage, int nSelectedImage);
    void OnSelChanged(QTreeWidgetItem* pItem);
    void OnDoubleClick(QTreeWidgetItem* pItem);
    void OnItemExpanded();

    ParentFolder* m_pCurrentEvent = nullptr;
    const CAuditLog* m_pCurrentLog = nullptr;
    CVideoFile* m_pCurrentVideo = nullptr;
    bool m_bLogAvailable = false;
    const VideoLibrary* m_pLibrary = nullptr;
    CPlayListIcons m_icons;
    CPlayListNameDelegate* m_pNameDelegate = nullptr;
    QPixmap m_background;
    std::thread m_fillThread;
    std::atomic<bool> m_bStopFill{false};
    // Batches from an older fill are dropped when they arrive.
    unsigned m_nFillGeneration = 0;
    bool m_bFilling = false;
    bool m_bExpandingAll = false;
};
