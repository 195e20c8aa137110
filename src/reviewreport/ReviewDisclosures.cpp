/*
 * Reads the package's disclosure record from the user's reviews folder. It then turns the record,
 * with a timeline check of each marked file, into the lines of the review's Disclosures section.
 * ReadPackageDisclosures is meant to run once. ReviewDisclosureLines then checks every entry again
 * through CheckDisclosure, sharing sourceHashes so sources hashed earlier are not read again. A
 * record that cannot be read becomes a single strProblem line instead of entries.
 */
#include "reviewreport/ReviewDisclosures.h"

#include "frames/CTimelineCheck.h"
#include "integrity/CPackageManifest.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/DisclosureOutput.h"
#include "review/PackageReviewIdentity.h"

#include <atomic>
#include <filesystem>
#include <set>

namespace {

// Unlike the redacted-copy page's helper, this decodes without cutting long texts.
QString Q(const std::string& strText)
{
    return QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size()));
}

// Writes either the problem line, the no-output line, or a count followed by one block per entry,
// each block opened by an empty line.
void AddOutputs(const std::string& strPackageDir, const PackageDisclosures& disclosures,
                SourceHashes& sourceHashes, std::vector<QString>& lines)
{
    if (!disclosures.strProblem.isEmpty()) {
        lines.push_back(disclosures.strProblem);
        return;
    }
    const DisclosureDocument& record = disclosures.record;
    if (record.entries.empty()) {
        lines.push_back(QStringLiteral("No output made from this package is recorded."));
        return;
    }
    lines.push_back(
        QStringLiteral("Outputs made from this package: %1, each checked as this report was made.")
            .arg(record.entries.size()));
    for (std::size_t i = 0; i < record.entries.size(); ++i) {
        const DisclosureEntry& entry = record.entries[i];
        const DisclosureCheck check = CheckDisclosure(entry, strPackageDir, sourceHashes);
        lines.push_back({});
        // An entry with no files is named as a print, e.g. "printed on X, 1 page" or "3 pages".
        // Otherwise it takes its first file's name, with " and 2 more" added when it has three
        // files.
        QString strName =
            entry.files.empty()
                ? QStringLiteral("printed on ") + Q(entry.printer) +
                      QStringLiteral(", %1 %2")
                          .arg(entry.pages)
                          .arg(entry.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                : Q(std::filesystem::path(entry.files.front().path).filename().string());
        if (entry.files.size() > 1)
            strName += QStringLiteral(" and %1 more").arg(entry.files.size() - 1);
        lines.push_back(
            QStringLiteral("%1. %2: ").arg(i + 1).arg(QString::fromLatin1(DisclosureKindName(entry.kind))) +
            strName);
        // A file's name follows its hash only when there are several, so each hash can be told
        // apart.
        for (const DisclosedFile& file : entry.files)
            lines.push_back(QStringLiteral("SHA-256 ") + Q(file.sha256) +
                            (entry.files.size() > 1
                                 ? QStringLiteral(" (") +
                                       Q(std::filesystem::path(file.path).filename().string()) +
                                       QStringLiteral(")")
                                 : QString()));
        // The frames and times are joined with ", " only when both are present.
        if (!entry.frames.empty() || !entry.times.empty())
            lines.push_back(Q(entry.frames) +
                            (entry.frames.empty() || entry.times.empty() ? QString() : QStringLiteral(", ")) +
                            Q(entry.times));
        lines.push_back(QStringLiteral("Made by ") + Q(entry.who) + QStringLiteral(", ") + Q(entry.when) +
                        QStringLiteral(" (") + Q(entry.program) + QStringLiteral(")"));
        lines.push_back(QStringLiteral("State: ") + QString::fromLatin1(DisclosureStateText(check.state)) +
                        (check.detail.empty()
                             ? QString()
                             : QStringLiteral(" (") + Q(check.detail) + QStringLiteral(")")));
    }
}

} // namespace

// The record file is found by the package's identity hash within the reviews folder.
PackageDisclosures ReadPackageDisclosures(const std::string& strPackageDir)
{
    PackageDisclosures disclosures;
    const ReviewIdentity identity = PackageReviewIdentity(strPackageDir);
    const std::string strFolder = CReviewStore::ReviewsFolder();
    // An unknown identity or folder means no path can be formed, which is reported as a problem
    // rather than as "nothing recorded".
    if (identity.sha256.empty() || strFolder.empty()) {
        disclosures.strProblem = QStringLiteral("The disclosure record could not be found.");
        return disclosures;
    }
    const std::string strPath = CDisclosureRecord::PathFor(strFolder, identity.sha256);
    std::error_code error;
    // No record file is not a problem: the empty record prints "No output made from this package
    // is recorded."
    if (!std::filesystem::exists(std::filesystem::symlink_status(strPath, error)))
        return disclosures;
    std::string strText;
    std::string strWhy = ReadDisclosureText(strPath, strText);
    // The identity comparison runs only after the text is read and parsed. A record naming another
    // package is refused, even if stored under this package's path.
    if (strWhy.empty() && DisclosuresFromJson(strText, disclosures.record, strWhy) &&
        disclosures.record.packageIdentity != identity.sha256)
        strWhy = "it is the record of another package";
    // On any failure the record is cleared, so no entry parsed before the failure is shown.
    if (!strWhy.empty()) {
        disclosures.record = {};
        disclosures.strProblem = QStringLiteral("The disclosure record ") + Q(strPath) +
                                 QStringLiteral(" cannot be read: ") + Q(strWhy);
    }
    return disclosures;
}

std::vector<QString> ReviewDisclosureLines(const std::string& strPackageDir,
                                           const PackageDisclosures& disclosures,
                                           const std::vector<Marker>& markers, SourceHashes& sourceHashes)
{
    std::vector<QString> lines;
    AddOutputs(strPackageDir, disclosures, sourceHashes, lines);
    lines.push_back({});
    lines.push_back(QStringLiteral("Timeline of the marked files:"));
    // The std::set drops duplicate file names and sorts them, so each marked file is checked once,
    // in name order.
    std::set<std::string> files;
    for (const Marker& marker : markers)
        files.insert(marker.file);
    if (files.empty())
        lines.push_back(QStringLiteral("No file is marked."));
    // The flag is never set, so the timeline check is never cancelled here.
    const std::atomic<bool> stop{false};
    std::error_code error;
    // If canonical fails, the path is empty, and every file is reported as not lying inside the
    // package.
    const std::string strRealDir = std::filesystem::canonical(strPackageDir, error).string();
    for (const std::string& strFile : files) {
        lines.push_back({});
        lines.push_back(Q(strFile));
        // Read only where it lies inside the package.
        std::string strError;
        std::optional<CTimelineCheck::Result> result;
        // The file is made relative to the package, then resolved inside the package's real
        // folder. bMissing tells a file that is gone from one that lies outside.
        const std::string strRelative = PackageRelativePath(strPackageDir, strPackageDir + "/" + strFile);
        std::string strResolved;
        bool bMissing = false;
        if (strRelative.empty() || strRealDir.empty() ||
            !ResolveInsidePackage(strRealDir, strRelative, strResolved, bMissing))
            strError = bMissing ? "it is no longer in the package" : "it does not lie inside the package";
        else
            result = CTimelineCheck::OfFile(strResolved, stop, strError);
        // ReportLines gets either a result or the error text, and turns either into lines.
        for (const std::string& strLine : CTimelineCheck::ReportLines(result, strError))
            lines.push_back(Q(strLine));
    }
    return lines;
}
