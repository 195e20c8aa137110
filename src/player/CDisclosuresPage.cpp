/*
 * Shows the entries of a package's disclosure record in a table and can check each recorded output
 * against the files as they are now. Loading and checking run on a pool of one thread. Start reads
 * the record there, then posts the entries, the checks in batches and a closing status back to the
 * UI thread through queued calls. Each run gets its own stop flag, and starting another run or
 * destroying the page sets the old flag, so the results of a replaced run are dropped when they
 * arrive. The model shows entries in reverse record order, with one check kept beside each entry.
 * Double-clicking a row asks for the entry's source video or for its output folder.
 */
#include "player/CDisclosuresPage.h"

#include "player/PageTable.h"

#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/ReviewIdentity.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>

namespace {

QString Q(const std::string& strText)
{
    return QString::fromStdString(strText);
}

// The first frame an entry names ("frames 101 to 250", "frame 17 of 24",
// "front frames 5 to 20; rear ..."), from 0; -1 when it names none.
int FirstFrameOf(const DisclosureEntry& entry)
{
    // This matches "frame" or "frames" only at the start or after white space. For example, "front
    // frames 5 to 20" gives 5, which is returned as 4. "frame 0", or no match at all, gives -1.
    static const QRegularExpression frame(QStringLiteral("(?:^|\\s)frames? (\\d{1,9})\\b"));
    const QRegularExpressionMatch match = frame.match(Q(entry.frames));
    const int nFrame = match.hasMatch() ? match.captured(1).toInt() : 0;
    return nFrame > 0 ? nFrame - 1 : -1;
}

// A source's file in the package, or empty for a name that would lead out
// of it (the record is a file of its own, which may have been edited).
QString SourceFile(const std::string& strPackageDir, const DisclosureEntry& entry)
{
    if (strPackageDir.empty() || entry.sources.empty())
        return {};
    const std::filesystem::path relative(entry.sources.front().file);
    if (relative.empty() || relative.is_absolute())
        return {};
    // Any ".." part refuses the path, even one that would still stay inside the package after
    // normalising.
    for (const std::filesystem::path& part : relative)
        if (part == "..")
            return {};
    return Q((std::filesystem::path(strPackageDir) / relative).lexically_normal().string());
}

} // namespace

class CDisclosuresPage::Model : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<DisclosureEntry> arrEntries)
    {
        // Resetting sets every check back to its default, so old checks never sit beside new
        // entries.
        beginResetModel();
        m_arrEntries = std::move(arrEntries);
        m_arrChecks.assign(m_arrEntries.size(), {});
        endResetModel();
    }
    // Checks of entries [nFirst, nFirst + size) in the order made.
    void SetChecks(std::size_t nFirst, const std::vector<DisclosureCheck>& arrChecks)
    {
        // A batch that would run past the entries is ignored, and so is an empty one.
        if (nFirst + arrChecks.size() > m_arrChecks.size() || arrChecks.empty())
            return;
        std::copy(arrChecks.begin(), arrChecks.end(),
                  m_arrChecks.begin() + static_cast<std::ptrdiff_t>(nFirst));
        // Rows run backwards, so the batch's first entry is its last row. With 10 entries and a
        // batch of 3 at nFirst 0, entries 0 to 2 are rows 9 to 7, and dataChanged covers rows 7 to
        // 9.
        const int nLastRow = RowOf(nFirst);
        const int nFirstRow = RowOf(nFirst + arrChecks.size() - 1);
        emit dataChanged(index(nFirstRow, State), index(nLastRow, State));
    }
    const std::vector<DisclosureEntry>& Entries() const { return m_arrEntries; }
    DisclosureCheck Check(int nRow) const { return m_arrChecks[EntryOf(nRow)]; }
    const DisclosureEntry& Entry(int nRow) const { return m_arrEntries[EntryOf(nRow)]; }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_arrEntries.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex& index, int nRole) const override
    {
        if (!index.isValid() || index.row() >= rowCount({}))
            return {};
        const DisclosureEntry& entry = Entry(index.row());
        const DisclosureCheck& check = m_arrChecks[EntryOf(index.row())];
        switch (nRole) {
        case Qt::DisplayRole:
            return Text(entry, check, index.column());
        case Qt::ToolTipRole: {
            // Paths and names as the plain text they are.
            QString strTip;
            for (const DisclosedFile& file : entry.files)
                strTip += Q(file.path) + QStringLiteral("\nSHA-256 ") + Q(file.sha256) + QStringLiteral("\n");
            for (const DisclosureSource& source : entry.sources)
                strTip += QStringLiteral("from ") + Q(source.file) + QStringLiteral(" (") +
                          Q(source.checksumList) + QStringLiteral(")\n");
            if (!check.detail.empty())
                strTip += Q(check.detail) + QStringLiteral("\n");
            strTip += Q(entry.program);
            return QStringLiteral("<p style='white-space:pre-wrap'>") + strTip.toHtmlEscaped() +
                   QStringLiteral("</p>");
        }
        case Qt::ForegroundRole:
            // Red is used for the same three states that Start counts as no longer as made.
            return check.state == DisclosureState::changed || check.state == DisclosureState::gone ||
                           check.state == DisclosureState::sourceChanged
                       ? QVariant(QBrush(QColor(180, 0, 0)))
                       : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override
    {
        if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole)
            return {};
        // One header per column, indexed by the column number. Vertical headers and other roles
        // get none.
        static const char* const kHeaders[ColumnCount] = {"When",   "Kind", "Output", "SHA-256",
                                                          "Frames", "By",   "State"};
        return QString::fromLatin1(kHeaders[nSection]);
    }

  private:
    // Row 0 is the last entry in the record: with 5 entries, row 0 is entry 4 and row 4 is entry
    // 0.
    std::size_t EntryOf(int nRow) const { return m_arrEntries.size() - 1 - static_cast<std::size_t>(nRow); }
    int RowOf(std::size_t nEntry) const { return static_cast<int>(m_arrEntries.size() - 1 - nEntry); }

    static QString Text(const DisclosureEntry& entry, const DisclosureCheck& check, int nColumn)
    {
        switch (nColumn) {
        case When:
            return Q(entry.when);
        case Kind:
            return QString::fromLatin1(DisclosureKindName(entry.kind));
        case Output:
            // An entry with no files is a print. With pages set to 1 it reads "printed on
            // <printer>, 1 page".
            if (entry.files.empty())
                return QStringLiteral("printed on %1, %2 %3")
                    .arg(Q(entry.printer))
                    .arg(entry.pages)
                    .arg(entry.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
            return QFileInfo(Q(entry.files.front().path)).fileName() +
                   (entry.files.size() > 1 ? QStringLiteral(" and %1 more").arg(entry.files.size() - 1)
                                           : QString());
        case Sha256:
            return entry.files.empty() ? QString() : Q(entry.files.front().sha256);
        case Frames:
            return Q(entry.frames) +
                   (entry.times.empty() ? QString() : QStringLiteral(", ") + Q(entry.times));
        case Who:
            return Q(entry.who);
        case State:
            return QString::fromLatin1(DisclosureStateText(check.state));
        default:
            return {};
        }
    }

    std::vector<DisclosureEntry> m_arrEntries;
    std::vector<DisclosureCheck> m_arrChecks;
};

CDisclosuresPage::CDisclosuresPage(QWidget* pParent)
    : QWidget(pParent), m_pModel(new Model(this)), m_pTable(new QTableView(this)),
      m_pCheck(new QPushButton(QStringLiteral("Check Again"), this)), m_pStatus(new QLabel(this)),
      m_pStop(std::make_shared<std::atomic<bool>>(false))
{
    // Runs go one at a time: a new run waits behind the one it replaced, and that run's stop flag
    // cuts it short.
    m_worker.setMaxThreadCount(1);
    m_pTable->setModel(m_pModel);
    SetUpPageTable(*m_pTable);
    m_pStatus->setTextFormat(Qt::PlainText);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pCheck);
    pButtons->addWidget(m_pStatus, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->addWidget(m_pTable, 1);
    pLayout->addLayout(pButtons);
    connect(m_pCheck, &QPushButton::clicked, this, &CDisclosuresPage::CheckAgain);
    connect(m_pTable, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { OnDoubleClick(index.row(), index.column()); });
}

CDisclosuresPage::~CDisclosuresPage()
{
    // The stop flag is set first so the running task ends early; the wait keeps the task from
    // outliving the page.
    m_pStop->store(true);
    m_worker.waitForDone();
}

void CDisclosuresPage::SetPackage(const std::string& strPackageDir)
{
    m_strPackageDir = strPackageDir;
    Reload();
}

void CDisclosuresPage::Reload()
{
    Start(false);
}

void CDisclosuresPage::CheckAgain()
{
    Start(true);
}

const std::vector<DisclosureEntry>& CDisclosuresPage::Entries() const
{
    return m_pModel->Entries();
}

DisclosureCheck CDisclosuresPage::RowCheck(int nRow) const
{
    return m_pModel->Check(nRow);
}

bool CDisclosuresPage::IsBusy() const
{
    return m_nRunning > 0;
}

void CDisclosuresPage::Start(bool bCheck)
{
    // A run begun before is stopped: its results no longer count.
    m_pStop->store(true);
    // Each flag is a shared pointer, so the old run keeps its own flag, now set, while the new run
    // gets a fresh one.
    m_pStop = std::make_shared<std::atomic<bool>>(false);
    // The count goes up once per run and down in that run's last post, even a stopped one, so
    // IsBusy stays true until every started run has reported back.
    ++m_nRunning;
    m_pStatus->setText(bCheck ? QStringLiteral("Checking...") : QStringLiteral("Reading the record..."));
    // These are copies for the worker, so a later SetPackage cannot change what this run reads.
    const std::string strPackageDir = m_strPackageDir;
    const std::string strFolder = CReviewStore::ReviewsFolder();
    m_worker.start([pThis = QPointer<CDisclosuresPage>(this), pStop = m_pStop, strPackageDir, strFolder,
                    bCheck] {
        std::vector<DisclosureEntry> arrEntries;
        std::string strProblem;
        // With no package, no reviews folder, or a package that has no identity hash, the list
        // stays empty and the page reports zero outputs.
        if (!strPackageDir.empty() && !strFolder.empty()) {
            const ReviewIdentity identity = PackageReviewIdentity(strPackageDir);
            if (!identity.sha256.empty()) {
                CDisclosureRecord record(strFolder, identity.sha256,
                                         std::filesystem::path(strPackageDir).filename().string());
                strProblem = record.TakeProblem();
                arrEntries = record.Entries();
            }
        }
        auto Post = [&](auto work) {
            QMetaObject::invokeMethod(pThis, std::move(work), Qt::QueuedConnection);
        };
        if (pStop->load())
            return Post([pThis] { --pThis->m_nRunning; });
        Post([pThis, pStop, arrEntries, strProblem] {
            // The flag is checked again on arrival, because a newer run may have started while
            // this post waited in the queue.
            if (pStop->load())
                return;
            pThis->m_pModel->SetEntries(arrEntries);
            if (!strProblem.empty())
                emit pThis->Problem(Q(strProblem));
            emit pThis->Loaded();
        });
        std::size_t nChanged = 0;
        if (bCheck) {
            SourceHashes sourceHashes;
            std::vector<DisclosureCheck> arrBatch;
            std::size_t nFirst = 0;
            for (std::size_t i = 0; i < arrEntries.size() && !pStop->load(); ++i) {
                // The source hashes are shared by all entries of this run. The stop flag is passed
                // in so that a long check can end early.
                arrBatch.push_back(CheckDisclosure(arrEntries[i], strPackageDir, sourceHashes, pStop.get()));
                const DisclosureState state = arrBatch.back().state;
                nChanged += state == DisclosureState::changed || state == DisclosureState::gone ||
                            state == DisclosureState::sourceChanged;
                // Checks go out every 256 entries and at the last one. For example, 600 entries
                // post batches at nFirst 0, 256 and 512, and the last batch holds 88.
                if (arrBatch.size() == 256 || i + 1 == arrEntries.size()) {
                    Post([pThis, pStop, nFirst, arrBatch] {
                        if (!pStop->load())
                            pThis->m_pModel->SetChecks(nFirst, arrBatch);
                    });
                    nFirst = i + 1;
                    arrBatch.clear();
                }
            }
        }
        const std::size_t nCount = arrEntries.size();
        // This is posted after the batches from the same thread, so the status appears only once
        // every check is in the table.
        Post([pThis, pStop, bCheck, nCount, nChanged] {
            --pThis->m_nRunning;
            if (pStop->load())
                return;
            pThis->m_pStatus->setText(
                bCheck ? QStringLiteral("%1 outputs checked: %2 no longer as made.").arg(nCount).arg(nChanged)
                       : QStringLiteral("%1 outputs recorded.").arg(nCount));
            if (bCheck)
                emit pThis->CheckFinished();
        });
    });
}

void CDisclosuresPage::OnDoubleClick(int nRow, int nColumn)
{
    if (nRow < 0 || nRow >= m_pModel->rowCount({}))
        return;
    const DisclosureEntry& entry = m_pModel->Entry(nRow);
    // A double-click on the output or SHA-256 column leads to the output's folder. Other columns
    // open the source when it resolves inside the package; otherwise they fall back to that
    // folder.
    const bool bOutput = nColumn == Output || nColumn == Sha256;
    if (const QString strSource = SourceFile(m_strPackageDir, entry); !bOutput && !strSource.isEmpty())
        emit SourceWanted(strSource, FirstFrameOf(entry));
    else if (!entry.files.empty())
        emit FolderWanted(QFileInfo(Q(entry.files.front().path)).absolutePath());
}
