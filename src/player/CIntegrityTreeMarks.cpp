#include "player/CIntegrityTreeMarks.h"

#include "engine/StartupTimeline.h"
#include "gui/PackageText.h"
#include "library/CAsxPlaylist.h"
#include "library/CVideoDirectory.h"
#include "library/CVideoFile.h"
#include "library/ParentFolder.h"
#include "playback/LoadRefusal.h"
#include "player/CPackageIntegrity.h"
#include "player/CPlayListTreeCtrl.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QStringList>
#include <QTreeWidget>

namespace {

const QColor kDiffersColour(200, 0, 0);
const QColor kVerifiedColour(0, 128, 0);

template <typename T> T* ItemObject(const QTreeWidgetItem* pItem)
{
    return reinterpret_cast<T*>(pItem->data(0, CPlayListTreeCtrl::ItemObjectRole).value<quintptr>());
}

int KindOf(const QTreeWidgetItem* pItem)
{
    return pItem->data(0, CPlayListTreeCtrl::ItemKindRole).toInt();
}

QString FromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sized to its contents, the mark column is measured over the rows again
// after each change of one item: a run of changes has it measured once, at
// the end of the run.
class MarkColumnMeasuredAfter {
  public:
    explicit MarkColumnMeasuredAfter(QTreeWidget& tree) : m_header(*tree.header())
    {
        m_header.setSectionResizeMode(CIntegrityTreeMarks::kMarkColumn, QHeaderView::Fixed);
    }
    ~MarkColumnMeasuredAfter()
    {
        m_header.setSectionResizeMode(CIntegrityTreeMarks::kMarkColumn, QHeaderView::ResizeToContents);
    }
    MarkColumnMeasuredAfter(const MarkColumnMeasuredAfter&) = delete;
    MarkColumnMeasuredAfter& operator=(const MarkColumnMeasuredAfter&) = delete;

  private:
    QHeaderView& m_header;
};

// Each write to an item is announced to the view, even when it changes
// nothing. The first marking of a package finds most rows unmarked and
// stays so: written anyway, 80,000 videos took over a second of the
// start-up announcing nothing.
void SetMark(QTreeWidgetItem& item, const QString& text)
{
    if (item.text(CIntegrityTreeMarks::kMarkColumn) != text)
        item.setText(CIntegrityTreeMarks::kMarkColumn, text);
}

void SetToolTip(QTreeWidgetItem& item, int column, const QString& text)
{
    if (item.toolTip(column) != text)
        item.setToolTip(column, text);
}

// Each entry of a playlist and what comes of it: the package's file it
// plays, or why it is not opened.
QString PlaylistNote(const std::string& path, const std::string& packageDir)
{
    constexpr std::size_t kShownEntries = 20;
    CAsxPlaylist playlist;
    if (!playlist.Read(path, packageDir))
        return QStringLiteral("Playlist not played: ") + FromStd(playlist.Error());
    QStringList lines{QStringLiteral("Playlist of %1 entries:").arg(playlist.Entries().size())};
    for (std::size_t i = 0; i < playlist.Entries().size() && i < kShownEntries; ++i) {
        const CAsxPlaylist::Entry& entry = playlist.Entries()[i];
        // A file the playback refuses on loading is skipped, for the reason
        // the playback gives.
        QString outcome = entry.path.empty() ? FromStd(entry.refusal) : LoadRefusal(entry.path);
        if (!entry.path.empty())
            outcome = outcome.isEmpty() ? QStringLiteral("played") : outcome + QStringLiteral(", skipped");
        lines << QStringLiteral("%1. %2: %3").arg(i + 1).arg(FromStd(entry.reference), outcome);
    }
    if (playlist.Entries().size() > kShownEntries)
        lines << QStringLiteral("...");
    return lines.join(QLatin1Char('\n'));
}

void SetForeground(QTreeWidgetItem& item, int column, const QBrush& brush)
{
    if (item.foreground(column) != brush)
        item.setForeground(column, brush);
}

} // namespace

CIntegrityTreeMarks::CIntegrityTreeMarks(QTreeWidget& tree, CPackageIntegrity& integrity)
    : QObject(&tree), m_tree(tree), m_integrity(integrity)
{
    m_tree.setColumnCount(kMarkColumn + 1);
    m_tree.header()->setStretchLastSection(false);
    m_tree.header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree.header()->setSectionResizeMode(kMarkColumn, QHeaderView::ResizeToContents);
    m_tree.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pCurrent, QTreeWidgetItem*) { OnCurrentItemChanged(pCurrent); });
    connect(&m_tree, &QWidget::customContextMenuRequested, this, &CIntegrityTreeMarks::ShowMenu);
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(0);
    connect(&m_applyTimer, &QTimer::timeout, this, &CIntegrityTreeMarks::ApplyChangedRows);
    // The items go when the tree is emptied, before the library they show.
    connect(m_tree.model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_videoItems.clear();
        m_arrRows.clear();
        m_changedRows.clear();
        m_integrity.OpenPackage({}, {});
    });
    connect(&m_integrity, &CPackageIntegrity::FileStateChanged, this,
            &CIntegrityTreeMarks::OnFileStateChanged);
    connect(&m_integrity, &CPackageIntegrity::ManifestRead, this, &CIntegrityTreeMarks::UpdateAll);
}

ParentFolder* CIntegrityTreeMarks::EventOf(const QTreeWidgetItem* pItem)
{
    if (pItem == nullptr)
        return nullptr;
    switch (KindOf(pItem)) {
    case CPlayListTreeCtrl::kEvent:
        return ItemObject<ParentFolder>(pItem);
    case CPlayListTreeCtrl::kCamera:
        return ItemObject<CVideoDirectory>(pItem)->m_pParent;
    case CPlayListTreeCtrl::kVideo: {
        const CVideoDirectory* pDirectory = ItemObject<CVideoFile>(pItem)->m_pParent;
        return pDirectory != nullptr ? pDirectory->m_pParent : nullptr;
    }
    default:
        return nullptr;
    }
}

void CIntegrityTreeMarks::OnTreeFilled(const std::string& packageDir)
{
    m_videoItems.clear();
    m_arrRows.clear();
    m_changedRows.clear();
    m_playlistNotes.clear();
    std::vector<EventPaths> events;
    for (int e = 0; e < m_tree.topLevelItemCount(); ++e) {
        QTreeWidgetItem* pEvent = m_tree.topLevelItem(e);
        if (const ParentFolder* pFolder = EventOf(pEvent))
            events.push_back(PathsOf(*pFolder));
        for (int c = 0; c < pEvent->childCount(); ++c)
            for (int v = 0; v < pEvent->child(c)->childCount(); ++v) {
                QTreeWidgetItem* pVideo = pEvent->child(c)->child(v);
                const std::string& path = ItemObject<CVideoFile>(pVideo)->GetFullPath();
                if (m_videoItems.try_emplace(std::string_view(path), VideoRow{pVideo, m_arrRows.size()})
                        .second)
                    m_arrRows.emplace_back(pVideo, std::string_view(path));
                if (CAsxPlaylist::IsPlaylist(path))
                    m_playlistNotes[std::string_view(path)] = PlaylistNote(path, packageDir);
            }
    }
    m_integrity.OpenPackage(packageDir, std::move(events));
    for (const auto& [path, note] : m_playlistNotes)
        UpdateVideo(m_videoItems[path].pItem, std::string(path));
    NoteStartupStep("integrity package opened");
    // Nothing to mark yet: the rows were made by this fill and the package
    // just opened knows no file's state and no list. The marks come with
    // the states (the current event's files next) and the list once read.
    OnCurrentItemChanged(m_tree.currentItem());
    NoteStartupStep("integrity marks set");
}

void CIntegrityTreeMarks::OnCurrentItemChanged(QTreeWidgetItem* pItem)
{
    // Each of the event's files is marked as waiting, in the batches of
    // changed rows.
    if (const ParentFolder* pEvent = EventOf(pItem))
        m_integrity.RequestEvent(PathsOf(*pEvent));
}

void CIntegrityTreeMarks::OnFileStateChanged(const QString& path)
{
    const std::string key = path.toStdString();
    const auto found = m_videoItems.find(std::string_view(key));
    if (found == m_videoItems.end())
        return;
    m_changedRows.insert(found->second.nOrder);
    if (!m_applyTimer.isActive())
        m_applyTimer.start();
}

void CIntegrityTreeMarks::ApplyChangedRows()
{
    // A batch's time: well inside what the window may be held up for, with
    // room for the column's one measuring at its end, and for the other
    // work of the same turn (the hashes' news, the files asked for).
    constexpr qint64 kBatchMs = 8;
    QElapsedTimer spent;
    spent.start();
    const MarkColumnMeasuredAfter measured(m_tree);
    // In the tree's order, as UpdateAll writes them.
    while (!m_changedRows.empty()) {
        const auto& [pItem, path] = m_arrRows[*m_changedRows.begin()];
        m_changedRows.erase(m_changedRows.begin());
        UpdateVideo(pItem, std::string(path));
        if (spent.elapsed() >= kBatchMs)
            break;
    }
    if (!m_changedRows.empty())
        m_applyTimer.start();
}

QString CIntegrityTreeMarks::MarkOf(const std::string& path) const
{
    return MarkOf(m_integrity.StateOf(path));
}

QString CIntegrityTreeMarks::MarkOf(const CPackageIntegrity::FileState& state)
{
    using Phase = CPackageIntegrity::FileState::Phase;
    switch (state.phase) {
    case Phase::unknown:
        return {};
    case Phase::queued:
        return QStringLiteral("…");
    case Phase::hashing:
        return state.total > 0 ? QStringLiteral("%1%").arg(state.done * 100 / state.total)
                               : QStringLiteral("…");
    case Phase::done:
        break;
    }
    switch (state.check.verification) {
    case Verification::verified:
        return QStringLiteral("✓");
    case Verification::differs:
        return QStringLiteral("✗");
    case Verification::notListed:
        return QStringLiteral("?");
    case Verification::noManifest:
        return QStringLiteral("#");
    case Verification::notHashed:
        break;
    }
    return QStringLiteral("!");
}

QString CIntegrityTreeMarks::ToolTipOf(const std::string& path) const
{
    return ToolTipOf(path, m_integrity.StateOf(path));
}

QString CIntegrityTreeMarks::ToolTipOf(const std::string& path,
                                       const CPackageIntegrity::FileState& state) const
{
    QString tip = HashToolTipOf(path, state);
    if (const QString timeline = m_integrity.TimelineOf(path); !timeline.isEmpty() && !tip.isEmpty())
        tip += QStringLiteral("\nTimeline: ") + timeline;
    return tip;
}

QString CIntegrityTreeMarks::HashToolTipOf(const std::string& path,
                                           const CPackageIntegrity::FileState& state) const
{
    using Phase = CPackageIntegrity::FileState::Phase;
    const QString name = FromStd(path);
    switch (state.phase) {
    case Phase::unknown:
        return {};
    case Phase::queued:
        return name + QStringLiteral("\nWaiting to be hashed");
    case Phase::hashing:
        return name + QStringLiteral("\nBeing hashed: %1 of %2 MB")
                          .arg(static_cast<double>(state.done) / 1e6, 0, 'f', 1)
                          .arg(static_cast<double>(state.total) / 1e6, 0, 'f', 1);
    case Phase::done:
        break;
    }
    const FileCheck& check = state.check;
    const QString verdict = FromStd(VerificationText(check, m_integrity.ManifestName()));
    if (check.verification == Verification::notHashed)
        return name + QStringLiteral("\nNo SHA-256: ") + verdict;
    if (check.verification == Verification::differs)
        return name + QStringLiteral("\n") + verdict + QStringLiteral("\nListed SHA-256: ") +
               FromStd(check.expected) + QStringLiteral("\nFound SHA-256:  ") + FromStd(check.hash.sha256);
    return name + QStringLiteral("\nSHA-256: ") + FromStd(check.hash.sha256) + QStringLiteral("\n") + verdict;
}

void CIntegrityTreeMarks::UpdateVideo(QTreeWidgetItem* pItem, const std::string& path)
{
    const CPackageIntegrity::FileState state = m_integrity.StateOf(path);
    const bool differs = state.phase == CPackageIntegrity::FileState::Phase::done &&
                         state.check.verification == Verification::differs;
    const bool verified = state.phase == CPackageIntegrity::FileState::Phase::done &&
                          state.check.verification == Verification::verified;
    SetMark(*pItem, MarkOf(state));
    QString tip = ToolTipOf(path, state);
    if (const auto note = m_playlistNotes.find(std::string_view(path)); note != m_playlistNotes.end())
        tip = tip.isEmpty() ? FromStd(path) + QStringLiteral("\n") + note->second
                            : tip + QStringLiteral("\n") + note->second;
    const QString shown = tip.isEmpty() ? QString() : PlainToolTip(tip);
    SetToolTip(*pItem, 0, shown);
    SetToolTip(*pItem, kMarkColumn, shown);
    const QBrush text = differs ? QBrush(kDiffersColour) : QBrush();
    SetForeground(*pItem, 0, text);
    SetForeground(*pItem, kMarkColumn, differs ? text : verified ? QBrush(kVerifiedColour) : QBrush());
}

void CIntegrityTreeMarks::UpdateEvents()
{
    // What the list lacks or gets wrong concerns the whole package: every
    // event says it.
    const QString problems = m_integrity.ManifestProblems();
    for (int e = 0; e < m_tree.topLevelItemCount(); ++e) {
        QTreeWidgetItem* pEvent = m_tree.topLevelItem(e);
        SetMark(*pEvent, problems.isEmpty() ? QString() : QStringLiteral("!"));
        SetToolTip(*pEvent, kMarkColumn, problems.isEmpty() ? QString() : PlainToolTip(problems));
        SetForeground(*pEvent, kMarkColumn, problems.isEmpty() ? QBrush() : QBrush(kDiffersColour));
    }
}

void CIntegrityTreeMarks::UpdateAll()
{
    // Measured after each change of one item, the mark column took minutes
    // of the start-up on a package of 80,000 videos.
    const MarkColumnMeasuredAfter measured(m_tree);
    // In the tree's order: the view finds a changed row by searching from
    // the one changed before, so rows in a scattered order cost a search
    // through the whole tree each.
    for (int e = 0; e < m_tree.topLevelItemCount(); ++e) {
        QTreeWidgetItem* pEvent = m_tree.topLevelItem(e);
        for (int c = 0; c < pEvent->childCount(); ++c)
            for (int v = 0; v < pEvent->child(c)->childCount(); ++v) {
                QTreeWidgetItem* pVideo = pEvent->child(c)->child(v);
                const std::string& path = ItemObject<CVideoFile>(pVideo)->GetFullPath();
                if (m_videoItems.count(std::string_view(path)) != 0)
                    UpdateVideo(pVideo, path);
            }
    }
    UpdateEvents();
}

void CIntegrityTreeMarks::ShowMenu(const QPoint& where)
{
    QMenu menu(&m_tree);
    QAction* pAll = menu.addAction(QStringLiteral("Hash Every File of the Package"));
    pAll->setEnabled(!m_integrity.PackageDir().empty());
    if (menu.exec(m_tree.viewport()->mapToGlobal(where)) == pAll)
        m_integrity.RequestAll();
}
