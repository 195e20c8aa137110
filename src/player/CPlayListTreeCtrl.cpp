#include "player/CPlayListTreeCtrl.h"

#include "engine/StartupTimeline.h"
#include "gui/PackageText.h"
#include "gui/Pictures.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"
#include "player/CPlayListItem.h"
#include "player/CPlayListNameDelegate.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <filesystem>

namespace {

// Events per batch handed from the fill thread to the tree: large enough
// that the hand-overs cost nothing next to the items, small enough that the
// window stays responsive while a large package fills.
constexpr int kEventsPerBatch = 250;

const QEvent::Type kFillBatchType = static_cast<QEvent::Type>(QEvent::registerEventType());

template <typename T> quintptr ObjectData(T* pObject)
{
    return reinterpret_cast<quintptr>(pObject);
}

template <typename T> T* ItemObject(const QTreeWidgetItem* pItem)
{
    return reinterpret_cast<T*>(pItem->data(0, CPlayListTreeCtrl::ItemObjectRole).value<quintptr>());
}

QTreeWidgetItem* MakeItem(const CPlayListIcons* pIcons, const QString& strText, int nKind, quintptr nObject,
                          int nImage, int nSelectedImage)
{
    return new CPlayListItem(pIcons, strText, nKind, nObject, nImage, nSelectedImage);
}

// The items of events [nFrom, nTo) with everything below them, not yet in
// any tree: safe to make on any thread.
std::vector<QTreeWidgetItem*> MakeEventItems(const CPlayListIcons* pIcons, const VideoLibrary& arrFolders,
                                             int nFrom, int nTo)
{
    std::vector<QTreeWidgetItem*> arrItems;
    arrItems.reserve(static_cast<std::size_t>(std::max(0, nTo - nFrom)));
    for (int i = nFrom; i < nTo; ++i) {
        ParentFolder* pEvent = arrFolders[i].get();
        QTreeWidgetItem* pEventItem = MakeItem(pIcons, EventDisplayName(pEvent->m_strName),
                                               CPlayListTreeCtrl::kEvent, ObjectData(pEvent), 1, 0);
        for (const auto& pDirectory : pEvent->m_arrDirectories) {
            QTreeWidgetItem* pCameraItem =
                MakeItem(pIcons, QString::fromStdString(pDirectory->GetCameraLabel()),
                         CPlayListTreeCtrl::kCamera, ObjectData(pDirectory.get()), 2, 2);
            for (const auto& pFile : pDirectory->m_arrFiles)
                pCameraItem->addChild(MakeItem(pIcons, QString::fromStdString(pFile->m_strLabel),
                                               CPlayListTreeCtrl::kVideo, ObjectData(pFile.get()), 2, 2));
            pEventItem->addChild(pCameraItem);
        }
        arrItems.push_back(pEventItem);
    }
    return arrItems;
}

// A path as two names of one file compare: absolute, without "." or "..".
std::string ComparablePath(const std::string& strPath)
{
    if (strPath.empty())
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(strPath, error);
    return error ? std::string() : absolute.lexically_normal().string();
}

} // namespace

// A batch of event items from the fill thread. The items belong to the
// event until the tree takes them.
class CPlayListTreeCtrl::FillBatchEvent : public QEvent {
  public:
    FillBatchEvent(unsigned nGeneration, std::vector<QTreeWidgetItem*> arrItems, bool bLast)
        : QEvent(kFillBatchType), m_nGeneration(nGeneration), m_arrItems(std::move(arrItems)), m_bLast(bLast)
    {
    }
    ~FillBatchEvent() override
    {
        for (QTreeWidgetItem* pItem : m_arrItems)
            delete pItem;
    }
    FillBatchEvent(const FillBatchEvent&) = delete;
    FillBatchEvent& operator=(const FillBatchEvent&) = delete;

    unsigned m_nGeneration;
    std::vector<QTreeWidgetItem*> m_arrItems;
    bool m_bLast;
};

CPlayListTreeCtrl::CPlayListTreeCtrl(QWidget* pParent) : QTreeWidget(pParent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(CPlayListIcons::kPictureSize, CPlayListIcons::kPictureSize));
    setUniformRowHeights(true);
    setFrameShape(QFrame::NoFrame);
    m_pNameDelegate = new CPlayListNameDelegate(this);
    setItemDelegateForColumn(0, m_pNameDelegate);
    // An inactive window still shows which item is current.
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    setPalette(palette);

    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pCurrent, QTreeWidgetItem*) { OnSelChanged(pCurrent); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* pItem, int) { OnDoubleClick(pItem); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem*) { OnItemExpanded(); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem*) { OnItemExpanded(); });
}

CPlayListTreeCtrl::~CPlayListTreeCtrl()
{
    StopFill();
}

void CPlayListTreeCtrl::SetImageStrip(const QPixmap& strip)
{
    m_icons.SetStrip(strip);
    viewport()->update();
}

const QIcon* CPlayListTreeCtrl::ItemIcon(int nImage, int nSelectedImage) const
{
    return m_icons.Icon(nImage, nSelectedImage);
}

void CPlayListTreeCtrl::LoadBackground()
{
    m_background = QPixmap(PicturePath(Picture::PlayListBackground));
    // The picture is painted behind the items in place of the plain fill.
    viewport()->setAutoFillBackground(m_background.isNull());
    viewport()->update();
}

int CPlayListTreeCtrl::ItemImage(const QTreeWidgetItem* pItem)
{
    return pItem->data(0, ImageRole).toInt();
}

int CPlayListTreeCtrl::ItemSelectedImage(const QTreeWidgetItem* pItem)
{
    return pItem->data(0, SelectedImageRole).toInt();
}

void CPlayListTreeCtrl::SetItemImages(QTreeWidgetItem* pItem, int nImage, int nSelectedImage)
{
    // The row draws the picture of these indexes (CPlayListItem).
    pItem->setData(0, ImageRole, nImage);
    pItem->setData(0, SelectedImageRole, nSelectedImage);
}

void CPlayListTreeCtrl::StopFill()
{
    m_bStopFill = true;
    if (m_fillThread.joinable())
        m_fillThread.join();
    ++m_nFillGeneration;
    m_bFilling = false;
}

void CPlayListTreeCtrl::ClearReferences()
{
    StopFill();
    clear();
    m_pCurrentEvent = nullptr;
    m_pCurrentLog = nullptr;
    m_pCurrentVideo = nullptr;
    m_bLogAvailable = false;
    emit CurrentEventChanged(nullptr, false);
}

void CPlayListTreeCtrl::Populate()
{
    StopFill();
    clear();
    if (m_pLibrary != nullptr) {
        std::vector<QTreeWidgetItem*> arrItems =
            MakeEventItems(&m_icons, *m_pLibrary, 0, m_pLibrary->GetSize());
        AddBatch(arrItems);
    }
    FinishFill();
}

void CPlayListTreeCtrl::PopulateInBackground()
{
    StopFill();
    clear();
    if (m_pLibrary == nullptr) {
        FinishFill();
        return;
    }
    // The library is complete and is rebuilt only on this thread, which
    // stops this fill first (ClearReferences), so the worker reads it freely.
    m_bStopFill = false;
    m_bFilling = true;
    const unsigned nGeneration = m_nFillGeneration;
    const VideoLibrary* pLibrary = m_pLibrary;
    // The thread only hands the icons' address on to the rows; they are read
    // on the window's thread when a row is drawn.
    const CPlayListIcons* pIcons = &m_icons;
    m_fillThread = std::thread([this, nGeneration, pLibrary, pIcons] {
        const int nEvents = pLibrary->GetSize();
        for (int nFrom = 0; nFrom < nEvents && !m_bStopFill; nFrom += kEventsPerBatch) {
            const int nTo = std::min(nEvents, nFrom + kEventsPerBatch);
            QCoreApplication::postEvent(
                this, new FillBatchEvent(nGeneration, MakeEventItems(pIcons, *pLibrary, nFrom, nTo), false));
        }
        QCoreApplication::postEvent(this, new FillBatchEvent(nGeneration, {}, true));
    });
}

bool CPlayListTreeCtrl::event(QEvent* pEvent)
{
    if (pEvent->type() != kFillBatchType)
        return QTreeWidget::event(pEvent);
    auto* pBatch = static_cast<FillBatchEvent*>(pEvent);
    if (pBatch->m_nGeneration != m_nFillGeneration)
        return true; // from a fill that was stopped; the event deletes its items
    AddBatch(pBatch->m_arrItems);
    if (pBatch->m_bLast) {
        if (m_fillThread.joinable())
            m_fillThread.join();
        m_bFilling = false;
        FinishFill();
    }
    return true;
}

void CPlayListTreeCtrl::AddBatch(std::vector<QTreeWidgetItem*>& arrItems)
{
    // The items came with their picture indexes; they draw their pictures
    // from this tree once in it.
    QList<QTreeWidgetItem*> list(arrItems.begin(), arrItems.end());
    arrItems.clear();
    addTopLevelItems(list);
}

void CPlayListTreeCtrl::FinishFill()
{
    // Opened by the fill, not by the user: the pictures stay as filled.
    NoteStartupStep("play list items added");
    m_bExpandingAll = true;
    expandAll();
    m_bExpandingAll = false;
    NoteStartupStep("play list expanded");
    QTreeWidgetItem* pEvent = topLevelItem(0);
    if (pEvent == nullptr) {
        // Nothing is left that could refer to the library that was replaced.
        m_pCurrentLog = nullptr;
        m_pCurrentVideo = nullptr;
        m_bLogAvailable = false;
        emit CurrentEventChanged(nullptr, false);
    } else if (QTreeWidgetItem* pCamera = pEvent->child(0)) {
        setCurrentItem(pCamera->child(0));
    }
    emit FillFinished();
}

void CPlayListTreeCtrl::OnSelChanged(QTreeWidgetItem* pItem)
{
    m_pCurrentVideo = nullptr;
    if (pItem == nullptr)
        return;
    ParentFolder* pEvent = nullptr;
    CVideoFile* pSelectedVideo = nullptr;
    switch (pItem->data(0, ItemKindRole).toInt()) {
    case kEvent:
        pEvent = ItemObject<ParentFolder>(pItem);
        break;
    case kCamera:
        pEvent = ItemObject<CVideoDirectory>(pItem)->m_pParent;
        break;
    case kVideo:
        pSelectedVideo = ItemObject<CVideoFile>(pItem);
        if (pSelectedVideo->m_pParent != nullptr)
            pEvent = pSelectedVideo->m_pParent->m_pParent;
        break;
    default:
        break;
    }
    if (pEvent == nullptr)
        return;

    m_pCurrentEvent = pEvent;
    m_pCurrentLog = &pEvent->m_auditLogFile.m_log;
    m_bLogAvailable = m_pCurrentLog->IsLoaded();
    emit CurrentEventChanged(m_pCurrentLog, m_bLogAvailable);

    if (pEvent->m_arrDirectories.GetSize() > 0) {
        if (pSelectedVideo != nullptr) {
            m_pCurrentVideo = pSelectedVideo;
        } else {
            const CVideoDirectory& first = *pEvent->m_arrDirectories[0];
            m_pCurrentVideo = first.m_arrFiles.GetSize() > 0 ? first.m_arrFiles[0].get() : nullptr;
        }
    }
}

QTreeWidgetItem* CPlayListTreeCtrl::FindVideoItem(const std::string& strPath) const
{
    const std::string strWanted = ComparablePath(strPath);
    if (strWanted.empty())
        return nullptr;
    // Only a row of the same file name is looked at closer.
    const std::string strName = std::filesystem::path(strWanted).filename().string();
    for (QTreeWidgetItemIterator it(const_cast<CPlayListTreeCtrl*>(this)); *it != nullptr; ++it) {
        if ((*it)->data(0, ItemKindRole).toInt() != kVideo)
            continue;
        const std::string& strFull = ItemObject<CVideoFile>(*it)->GetFullPath();
        if (strFull.ends_with(strName) && ComparablePath(strFull) == strWanted)
            return *it;
    }
    return nullptr;
}

CVideoFile* CPlayListTreeCtrl::FindVideo(const std::string& strPath) const
{
    const QTreeWidgetItem* pItem = FindVideoItem(strPath);
    return pItem != nullptr ? ItemObject<CVideoFile>(pItem) : nullptr;
}

CVideoFile* CPlayListTreeCtrl::ShowPlaying(const std::string& strPath)
{
    QTreeWidgetItem* pFound = FindVideoItem(strPath);
    if (pFound == nullptr) {
        // Nothing of the tree plays: no row looks as if it did. The current
        // event stays what it was.
        clearSelection();
        return nullptr;
    }
    if (currentItem() != pFound)
        setCurrentItem(pFound);
    pFound->setSelected(true);
    scrollToItem(pFound);
    return ItemObject<CVideoFile>(pFound);
}

void CPlayListTreeCtrl::ShowFileNames(bool bShown)
{
    if (bShown == m_pNameDelegate->FileNamesShown())
        return;
    m_pNameDelegate->SetFileNamesShown(bShown);
    // The rows are as wide as their text: measured again.
    doItemsLayout();
    viewport()->update();
}

bool CPlayListTreeCtrl::FileNamesShown() const
{
    return m_pNameDelegate->FileNamesShown();
}

void CPlayListTreeCtrl::OnDoubleClick(QTreeWidgetItem* /*pItem*/)
{
    // The tree's own handling (expanding or collapsing) has run already.
    QTreeWidgetItem* pSelected = currentItem();
    if (pSelected == nullptr || pSelected->data(0, ItemKindRole).toInt() != kVideo)
        return;
    emit VideoActivated(ItemObject<CVideoFile>(pSelected));
}

void CPlayListTreeCtrl::OnItemExpanded()
{
    if (m_bExpandingAll)
        return;
    // Every visible item that is not a video shows whether it is open.
    std::vector<QTreeWidgetItem*> arrPending;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        arrPending.push_back(topLevelItem(i));
    while (!arrPending.empty()) {
        QTreeWidgetItem* pItem = arrPending.back();
        arrPending.pop_back();
        const bool bExpanded = pItem->isExpanded();
        if (!pItem->text(0).startsWith(QStringLiteral("Video"))) {
            const int nImage = bExpanded ? 0 : 1;
            if (ItemImage(pItem) != nImage || ItemSelectedImage(pItem) != nImage)
                SetItemImages(pItem, nImage, nImage);
        }
        if (bExpanded)
            for (int c = pItem->childCount() - 1; c >= 0; --c)
                arrPending.push_back(pItem->child(c));
    }
}

void CPlayListTreeCtrl::paintEvent(QPaintEvent* pEvent)
{
    if (!m_background.isNull()) {
        // The picture stays at the window's top-left corner; the items are
        // drawn over it and only their own colours cover it.
        QPainter painter(viewport());
        painter.fillRect(pEvent->rect(), palette().brush(QPalette::Base));
        painter.drawPixmap(0, 0, m_background);
    }
    QTreeWidget::paintEvent(pEvent);
    if (topLevelItemCount() == 0 && !m_bFilling) {
        // Nothing open: say how to open something where the videos would be.
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(viewport()->rect().adjusted(12, 24, -12, -12),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, EmptyText());
    }
}

QString CPlayListTreeCtrl::EmptyText()
{
    return QStringLiteral("No package is open.\n\nOpen one with Ctrl+O, or drop a package folder, a .qvplayer "
                          "file or a video on the window.");
}

void CPlayListTreeCtrl::scrollContentsBy(int dx, int dy)
{
    QTreeWidget::scrollContentsBy(dx, dy);
    // The picture does not scroll with the items.
    if (!m_background.isNull())
        viewport()->update();
}
