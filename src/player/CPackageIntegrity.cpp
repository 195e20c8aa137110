#include "player/CPackageIntegrity.h"

#include "auditdlg/EventTimelines.h"
#include "frames/CTimelineCheck.h"
#include "frames/CTimelineQueue.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace {

QString FromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CPackageIntegrity::CPackageIntegrity(QObject* pParent) : QObject(pParent)
{
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(0);
    connect(&m_requestTimer, &QTimer::timeout, this, &CPackageIntegrity::TakeInRequests);
    m_newsTimer.setSingleShot(true);
    m_newsTimer.setInterval(0);
    connect(&m_newsTimer, &QTimer::timeout, this, &CPackageIntegrity::TakeInNews);
    // Called on the hashing threads: the news waits for this object's
    // thread, which a queued call wakes when the first arrives (Qt drops the
    // call should this object be gone).
    m_pScheduler = std::make_unique<CHashScheduler>([this](HashNews news) {
        bool bFirst = false;
        {
            const std::lock_guard lock(m_newsMutex);
            bFirst = m_newsInbox.empty();
            m_newsInbox.push_back(std::move(news));
        }
        if (bFirst)
            QMetaObject::invokeMethod(this, &CPackageIntegrity::TakeInNews, Qt::QueuedConnection);
    });
    m_pTimelines = std::make_unique<CTimelineQueue>([this](CTimelineQueue::Outcome outcome) {
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)]() mutable { OnTimelineChecked(std::move(outcome)); },
            Qt::QueuedConnection);
    });
    m_listThread = std::thread([this] { ListEvents(); });
}

CPackageIntegrity::~CPackageIntegrity()
{
    StopLister();
    m_pTimelines.reset(); // breaks off the check under way and joins its thread
    StopManifestThread();
    m_pScheduler.reset(); // joins the hashing threads before this object goes
}

void CPackageIntegrity::StopLister()
{
    {
        const std::lock_guard lock(m_listMutex);
        m_bStopLister = true;
        m_listJobs.clear();
    }
    m_listWake.notify_all();
    if (m_listThread.joinable())
        m_listThread.join();
}

void CPackageIntegrity::ListEvents()
{
    std::unique_lock lock(m_listMutex);
    for (;;) {
        m_listWake.wait(lock, [this] { return m_bStopLister || !m_listJobs.empty(); });
        if (m_bStopLister)
            return;
        ListJob job = std::move(m_listJobs.front());
        m_listJobs.pop_front();
        lock.unlock();
        std::vector<EventFile> files = ListEventFiles(job.event);
        // Dropped by Qt should this object be gone meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, nGeneration = job.nGeneration, files = std::move(files), urgent = job.bUrgent]() mutable {
                OnEventListed(nGeneration, std::move(files), urgent);
            },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void CPackageIntegrity::AskForList(EventPaths event, bool urgent)
{
    {
        const std::lock_guard lock(m_listMutex);
        const auto same = std::find_if(m_listJobs.begin(), m_listJobs.end(), [&event](const ListJob& job) {
            return job.event.videos == event.videos && job.event.auditLog == event.auditLog;
        });
        if (same != m_listJobs.end()) {
            // Asked for again before it was listed: listed once, first when
            // asked for urgently.
            if (!urgent)
                return;
            m_listJobs.erase(same);
            --m_nListing;
        }
        if (urgent) {
            // An event asked for before and not yet listed gives way: its
            // files are hashed after those queued already.
            for (ListJob& job : m_listJobs)
                job.bUrgent = false;
            m_listJobs.push_front({std::move(event), true, m_nGeneration});
        } else {
            m_listJobs.push_back({std::move(event), false, m_nGeneration});
        }
    }
    ++m_nListing;
    m_listWake.notify_one();
}

void CPackageIntegrity::OnEventListed(unsigned nGeneration, std::vector<EventFile> files, bool urgent)
{
    --m_nListing;
    if (nGeneration == m_nGeneration)
        Request(std::move(files), urgent);
}

void CPackageIntegrity::StopManifestThread()
{
    // A list of any size may still be read: it is told to stop, and its
    // result is dropped (by the generation) should it arrive.
    m_bStopManifest = true;
    if (m_manifestThread.joinable())
        m_manifestThread.join();
    m_bStopManifest = false;
}

void CPackageIntegrity::OpenPackage(const std::string& packageDir, std::vector<EventPaths> events)
{
    m_pScheduler->ClearQueue();
    m_pending.clear();
    m_requestTimer.stop();
    {
        // A list under way comes back with the old generation, and is dropped.
        const std::lock_guard lock(m_listMutex);
        m_nListing -= static_cast<int>(m_listJobs.size());
        m_listJobs.clear();
    }
    StopManifestThread();
    ++m_nGeneration;
    m_strPackageDir = packageDir;
    m_pScheduler->SetPackageDir(packageDir);
    m_pEvents = std::make_shared<const std::vector<EventPaths>>(std::move(events));
    m_pManifest.reset();
    m_currentEvent = {};
    m_files.clear();
    m_states.clear();
    m_pTimelines->Clear();
    m_timelines.clear();
    if (packageDir.empty())
        return;
    // The list's entries are kept only for the event files, so the thread
    // works out which those are from its own copy of their paths.
    m_manifestThread = std::thread([this, nGeneration = m_nGeneration, packageDir, pEvents = m_pEvents] {
        std::unique_ptr<CPackageManifest> pManifest;
        const std::string path = CPackageManifest::FindManifest(packageDir);
        if (!path.empty()) {
            std::unordered_set<std::string> wanted;
            for (const EventPaths& event : *pEvents)
                for (const EventFile& file : ListEventFiles(event))
                    wanted.insert(PackageRelativePath(packageDir, file.path));
            pManifest = std::make_unique<CPackageManifest>();
            pManifest->Load(path, packageDir, wanted, &m_bStopManifest);
        }
        // The list read goes to this object's thread, as the hashes' news.
        QMetaObject::invokeMethod(
            this,
            [this, nGeneration, pRead = std::move(pManifest)]() mutable {
                OnManifestRead(nGeneration, std::move(pRead));
            },
            Qt::QueuedConnection);
    });
}

FileCheck CPackageIntegrity::MakeCheck(const EventFile& file, FileHashResult hash) const
{
    return CheckFile(file, m_strPackageDir, m_pManifest.get(), std::move(hash));
}

void CPackageIntegrity::Request(std::vector<EventFile> files, bool urgent)
{
    // Files are hashed as files of the open package only: before one is
    // open (while the tree is filled anew, say) nothing is read.
    if (m_strPackageDir.empty())
        return;
    const auto sameFiles = [&files](const PendingRequest& request) {
        return std::equal(files.begin(), files.end(), request.files.begin(), request.files.end(),
                          [](const EventFile& a, const EventFile& b) { return a.path == b.path; });
    };
    if (!urgent) {
        m_pending.push_back({std::move(files), 0, false, {}});
    } else if (const auto same = std::find_if(m_pending.begin(), m_pending.end(), sameFiles);
               same != m_pending.end() && same->bUrgent) {
        // The same event asked for again (another of its rows selected)
        // while it is taken in: it goes on from where it is, first.
        PendingRequest request = std::move(*same);
        m_pending.erase(same);
        m_pending.push_front(std::move(request));
    } else {
        // An event asked for before and not yet taken in whole gives way:
        // its files are hashed after those queued already.
        for (PendingRequest& request : m_pending)
            request.bUrgent = false;
        m_pending.push_front({std::move(files), 0, true, {}});
    }
    if (!m_requestTimer.isActive())
        m_requestTimer.start();
}

void CPackageIntegrity::TakeInRequests()
{
    // A slice's time: well inside what the window may be held up for.
    constexpr qint64 kSliceMs = 8;
    constexpr std::size_t kFilesBetweenLooks = 16;
    QElapsedTimer spent;
    spent.start();
    while (!m_pending.empty()) {
        PendingRequest& request = m_pending.front();
        while (request.nNext < request.files.size()) {
            TakeIn(request.files[request.nNext++], request.toHash);
            if (request.nNext % kFilesBetweenLooks == 0 && spent.elapsed() >= kSliceMs) {
                m_requestTimer.start();
                return;
            }
        }
        const std::vector<std::string> toHash = std::move(request.toHash);
        const bool urgent = request.bUrgent;
        m_pending.pop_front();
        m_pScheduler->Request(toHash, urgent);
        if (spent.elapsed() >= kSliceMs)
            break;
    }
    if (!m_pending.empty())
        m_requestTimer.start();
}

void CPackageIntegrity::TakeIn(const EventFile& file, std::vector<std::string>& toHash)
{
    m_files[file.path] = file;
    FileState& state = m_states[file.path];
    if (const std::optional<FileHashResult> known = m_pScheduler->Known(file.path)) {
        const bool changed = state.phase != FileState::Phase::done;
        state.phase = FileState::Phase::done;
        state.check = MakeCheck(file, *known);
        if (changed)
            emit FileStateChanged(FromStd(file.path));
        if (file.kind == EventFileKind::video && state.check.hash.outcome == HashOutcome::hashed)
            RequestTimeline(file.path);
        return;
    }
    if (state.phase == FileState::Phase::unknown || state.phase == FileState::Phase::done) {
        state.phase = FileState::Phase::queued;
        emit FileStateChanged(FromStd(file.path));
    }
    toHash.push_back(file.path);
}

void CPackageIntegrity::RequestEvent(const EventPaths& event)
{
    if (m_strPackageDir.empty())
        return;
    m_currentEvent = event;
    AskForList(event, true);
}

ReportEventFiles CPackageIntegrity::CurrentEventFilesNow()
{
    ReportEventFiles files{CheckEventNow(m_currentEvent), ManifestName(), {}};
    files.unlisted = m_currentEvent.unlisted;
    files.packageDir = m_strPackageDir;
    // Each video's timeline, read now as its hash is, for the printed pages.
    ReadEventTimelines(files);
    return files;
}

void CPackageIntegrity::RequestAll()
{
    for (const EventPaths& event : *m_pEvents)
        AskForList(event, false);
}

void CPackageIntegrity::RequestTimeline(const std::string& path)
{
    // Asked once: the summary stays empty until the check is done.
    if (m_timelines.emplace(path, QString()).second)
        m_pTimelines->Request(path, m_nGeneration);
}

QString CPackageIntegrity::TimelineOf(const std::string& path) const
{
    const auto found = m_timelines.find(path);
    return found != m_timelines.end() ? found->second : QString();
}

CPackageIntegrity::FileState CPackageIntegrity::StateOf(const std::string& path) const
{
    const auto found = m_states.find(path);
    return found != m_states.end() ? found->second : FileState{};
}

QString CPackageIntegrity::KnownSha256(const QString& path) const
{
    const std::optional<FileHashResult> known = m_pScheduler->Known(path.toStdString());
    return known ? FromStd(known->sha256) : QString();
}

std::string CPackageIntegrity::KnownSha256(const std::string& strPath) const
{
    const std::optional<FileHashResult> known = m_pScheduler->Known(strPath);
    return known ? known->sha256 : std::string();
}

std::vector<FileCheck> CPackageIntegrity::CheckEventNow(const EventPaths& event)
{
    std::vector<FileCheck> checks;
    for (const EventFile& file : ListEventFiles(event)) {
        std::optional<FileHashResult> known = m_pScheduler->Known(file.path);
        HashControl control;
        control.packageDir = m_strPackageDir;
        checks.push_back(MakeCheck(file, known ? std::move(*known) : HashFile(file.path, control)));
    }
    return checks;
}

std::string CPackageIntegrity::ManifestName() const
{
    return m_pManifest ? m_pManifest->GetName() : std::string();
}

QString CPackageIntegrity::ManifestProblems() const
{
    if (!m_pManifest)
        return {};
    QStringList lines;
    const QString name = FromStd(m_pManifest->GetName());
    if (m_pManifest->GetError() != 0)
        lines << QStringLiteral("%1 could not be read completely.").arg(name);
    if (m_pManifest->GetMissingCount() > 0) {
        lines << QStringLiteral("%1 lists %2 file(s) missing from the package:")
                     .arg(name)
                     .arg(m_pManifest->GetMissingCount());
        constexpr std::size_t kShown = 10;
        for (std::size_t i = 0; i < m_pManifest->GetMissing().size() && i < kShown; ++i)
            lines << QStringLiteral("  ") + FromStd(m_pManifest->GetMissing()[i]);
        if (m_pManifest->GetMissingCount() > kShown)
            lines << QStringLiteral("  ...");
    }
    if (m_pManifest->GetBadLineCount() > 0) {
        QStringList numbers;
        for (std::size_t i = 0; i < m_pManifest->GetBadLines().size() && i < 10; ++i)
            numbers << QString::number(m_pManifest->GetBadLines()[i].lineNumber);
        lines << QStringLiteral("%1 has %2 bad line(s): %3%4")
                     .arg(name)
                     .arg(m_pManifest->GetBadLineCount())
                     .arg(numbers.join(QStringLiteral(", ")))
                     .arg(m_pManifest->GetBadLineCount() > 10 ? QStringLiteral(", ...") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

void CPackageIntegrity::OnManifestRead(unsigned nGeneration, std::unique_ptr<CPackageManifest> pManifest)
{
    if (nGeneration != m_nGeneration)
        return; // the list of a package no longer open
    if (m_manifestThread.joinable())
        m_manifestThread.join();
    m_pManifest = std::move(pManifest);
    // Every result so far is put against the list now read.
    for (auto& [path, state] : m_states)
        if (state.phase == FileState::Phase::done)
            state.check = MakeCheck(m_files[path], state.check.hash);
    emit ManifestRead();
}

void CPackageIntegrity::OnTimelineChecked(CTimelineQueue::Outcome outcome)
{
    const auto found = m_timelines.find(outcome.strPath);
    if (outcome.nTag != m_nGeneration || found == m_timelines.end() || !outcome.result)
        return; // a file of a package no longer open, or one whose frames cannot be read
    found->second = FromStd(CTimelineCheck::Summary(*outcome.result));
    emit FileStateChanged(FromStd(outcome.strPath));
}

void CPackageIntegrity::TakeInNews()
{
    {
        const std::lock_guard lock(m_newsMutex);
        std::move(m_newsInbox.begin(), m_newsInbox.end(), std::back_inserter(m_news));
        m_newsInbox.clear();
    }
    // A turn's time: well inside what the window may be held up for.
    constexpr qint64 kTurnMs = 8;
    QElapsedTimer spent;
    spent.start();
    while (!m_news.empty() && spent.elapsed() < kTurnMs) {
        HashNews news = std::move(m_news.front());
        m_news.pop_front();
        OnHashNews(std::move(news));
    }
    if (!m_news.empty() && !m_newsTimer.isActive())
        m_newsTimer.start();
}

void CPackageIntegrity::OnHashNews(HashNews news)
{
    const auto file = m_files.find(news.path);
    if (file == m_files.end())
        return; // a file of a package no longer open
    FileState& state = m_states[news.path];
    if (news.kind == HashNews::Kind::progress) {
        state.phase = FileState::Phase::hashing;
        state.done = news.done;
        state.total = news.total;
    } else {
        // A hash made before the file last changed is not the file's: it is
        // hashed again, and what it was is not shown meanwhile.
        FileIdentity now;
        if (news.result.outcome == HashOutcome::hashed && ReadFileIdentity(news.path, now) &&
            !(now == news.result.identity)) {
            state.phase = FileState::Phase::queued;
            m_pScheduler->Request({news.path}, false);
            emit FileStateChanged(FromStd(news.path));
            return;
        }
        state.phase = FileState::Phase::done;
        state.check = MakeCheck(file->second, std::move(news.result));
        if (state.check.hash.outcome == HashOutcome::hashed) {
            emit FileHashed(FromStd(news.path), FromStd(state.check.hash.sha256));
            if (file->second.kind == EventFileKind::video)
                RequestTimeline(news.path);
        }
    }
    emit FileStateChanged(FromStd(news.path));
}
