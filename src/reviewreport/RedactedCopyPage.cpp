/*
 * Builds the printed-review page for one redacted-copy entry of the disclosure record.
 * DescribeRedactedCopy picks the copy and its log from the entry's files and reads the log. It
 * then fills the page's facts and contents through a PageWriter, flagging as warnings whatever no
 * longer holds. The copy is hashed now and compared with the record's SHA-256 and with the log's.
 * The source is hashed through SourceNow, whose cache sourceHashes the caller shares across
 * entries, so a source is hashed once per report. The regions on the busiest frame are moved into
 * the page for its picture, and strNoPicture keeps the first reason no picture can be drawn.
 */
#include "reviewreport/RedactedCopyPage.h"

#include "integrity/FileHash.h"
#include "redact/CRedactionLog.h"
#include "review/MarkedFiles.h"

#include <filesystem>
#include <string_view>

namespace {

// Longer texts from a log are cut: a label or a path has no business being
// pages long.
constexpr qsizetype kLongestText = 1000;

// Decodes UTF-8 and cuts any text longer than kLongestText UTF-16 units. A 1500-unit label keeps
// its first 1000 units and gets the cut marker appended, so what is printed is at most 1000 units
// plus the marker.
QString Q(const std::string& strText)
{
    QString text = QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size()));
    if (text.size() > kLongestText)
        text = text.left(kLongestText) + QStringLiteral("… (cut)");
    return text;
}

// Checks the length before taking the tail, so substr never starts before the text. For example,
// "a.sha256" against ".sha256" is 8 >= 7, and substr(1) equals the end. An empty end always
// matches.
bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The SHA-256 of a source inside the package now, as the disclosure check
// keeps it: kFileGone when missing, "" when it cannot be read.
const std::string& SourceNow(const std::string& strPackageDir, const std::string& strRelative,
                             SourceHashes& sourceHashes)
{
    // A hit returns the stored result without touching the file again, and the gone or unreadable
    // results are cached too.
    auto found = sourceHashes.find(strRelative);
    if (found == sourceHashes.end()) {
        HashControl control;
        // The package folder goes into the control, so the source is hashed inside the package, as
        // the header states.
        control.packageDir = strPackageDir;
        const FileHashResult result = HashFile(strPackageDir + "/" + strRelative, control);
        // Three outcomes are folded into one string: hashed gives the digest, missing gives
        // kFileGone, and every other outcome gives the empty string. Callers tell these apart only
        // by comparing with kFileGone and by testing empty().
        found = sourceHashes
                    .emplace(strRelative, result.outcome == HashOutcome::hashed    ? result.sha256
                                          : result.outcome == HashOutcome::missing ? std::string(kFileGone)
                                                                                   : std::string())
                    .first;
    }
    // The returned reference points into sourceHashes, so it must not be kept beyond the cache's
    // life.
    return found->second;
}

// Appends lines to the one page it was made for: Fact goes above the picture, and Heading and
// Content go below it. It holds a reference, so the page must outlive the writer.
class PageWriter {
  public:
    explicit PageWriter(RedactedCopyPage& page) : m_page(page) {}
    void Fact(const QString& strText, bool bWarning = false) { m_page.facts.push_back({strText, bWarning}); }
    void Heading(const QString& strText) { m_page.contents.push_back({strText, false, true}); }
    void Content(const QString& strText) { m_page.contents.push_back({strText}); }

  private:
    RedactedCopyPage& m_page;
};

// The copy's SHA-256 read from it now, against the one its log states and
// the one the record kept when the copy was made: which of the three no
// longer agrees tells a changed copy from a log that is not its own.
void DescribeCopy(const std::string& strCopy, const std::string& strRecorded, const std::string* pLogged,
                  PageWriter& writer)
{
    HashControl control;
    control.refuseLinks = true;
    const FileHashResult now = HashFile(strCopy, control);
    // Both outcomes count as the copy being gone: anything at that path that is not a regular file
    // is not the copy.
    if (now.outcome == HashOutcome::missing || now.outcome == HashOutcome::notRegular) {
        writer.Fact(QStringLiteral("The copy is no longer there: it was moved, renamed or removed."), true);
        return;
    }
    // Any outcome other than hashed is printed through HashOutcomeText, and no comparison is made.
    if (now.outcome != HashOutcome::hashed) {
        writer.Fact(QStringLiteral("The copy cannot be read: ") + Q(HashOutcomeText(now)), true);
        return;
    }
    const QString strNow = QStringLiteral("SHA-256 of the copy now: ") + Q(now.sha256);
    const bool bAsRecorded = now.sha256 == strRecorded;
    // Without a log, only the SHA-256 the record kept can be compared.
    if (pLogged == nullptr) {
        if (bAsRecorded) {
            writer.Fact(strNow + QStringLiteral(", as recorded when it was made"));
        } else {
            writer.Fact(strNow, true);
            writer.Fact(QStringLiteral("The copy no longer matches the SHA-256 recorded when it was made, ") +
                            Q(strRecorded) + QStringLiteral(": it changed after it was made."),
                        true);
        }
        return;
    }
    const bool bAsLogged = now.sha256 == *pLogged;
    // Traced through the cases. If now equals both, one plain fact is written. If now equals
    // recorded but not logged, the log is not this copy's. If now equals logged but not recorded,
    // the copy and log were both replaced. If now differs from both, the copy changed. That last
    // case also covers recorded equal to logged.
    if (bAsLogged && bAsRecorded) {
        writer.Fact(strNow + QStringLiteral(", as the log states"));
        return;
    }
    writer.Fact(strNow, true);
    if (bAsRecorded)
        writer.Fact(
            QStringLiteral("The log states SHA-256 ") + Q(*pLogged) +
                QStringLiteral(" for the copy, which is as recorded when it was made: the log does not "
                               "describe this copy."),
            true);
    else if (bAsLogged)
        writer.Fact(QStringLiteral("The copy and its log are not those recorded when the copy was made, "
                                   "whose SHA-256 was ") +
                        Q(strRecorded) + QStringLiteral("."),
                    true);
    else
        writer.Fact(QStringLiteral("The copy no longer matches the log, which states ") + Q(*pLogged) +
                        QStringLiteral(": it changed after it was made."),
                    true);
}

// States the log's source, hash and checksum list, then checks only the first source the record
// names against the log's SHA-256. strSource is set even when the check fails. A gone, unreadable
// or changed source sets strNoPicture, because the picture is taken from the source.
void DescribeSource(const CRedactionLog& log, const DisclosureEntry& entry, const std::string& strPackageDir,
                    SourceHashes& sourceHashes, RedactedCopyPage& page, PageWriter& writer)
{
    writer.Fact(QStringLiteral("Source, as the log names it: ") + Q(log.m_strSourcePath));
    writer.Fact(QStringLiteral("Source SHA-256, as the log states it: ") + Q(log.m_strSourceSha256));
    writer.Fact(QStringLiteral("Checksum list, as the log states it: ") + Q(log.m_strChecksumList));
    if (entry.sources.empty()) {
        page.strNoPicture = QStringLiteral("the disclosure record names no source in the package");
        return;
    }
    const DisclosureSource& source = entry.sources.front();
    page.strSource = source.file;
    const std::string& strNow = SourceNow(strPackageDir, source.file, sourceHashes);
    // kFileGone and the empty string are tested before the comparison, so a missing or unreadable
    // source is not reported as a changed one.
    if (strNow == kFileGone) {
        writer.Fact(QStringLiteral("The source ") + Q(source.file) +
                        QStringLiteral(" is no longer in the package."),
                    true);
        page.strNoPicture = QStringLiteral("the source is no longer in the package");
    } else if (strNow.empty()) {
        writer.Fact(QStringLiteral("The source ") + Q(source.file) + QStringLiteral(" cannot be read."),
                    true);
        page.strNoPicture = QStringLiteral("the source cannot be read");
    } else if (strNow != log.m_strSourceSha256) {
        writer.Fact(QStringLiteral("The source in the package, ") + Q(source.file) +
                        QStringLiteral(", now has SHA-256 ") + Q(strNow) +
                        QStringLiteral(": not the one the log states."),
                    true);
        page.strNoPicture = QStringLiteral("the source changed since the copy was made");
    } else {
        writer.Fact(QStringLiteral("The source in the package, ") + Q(source.file) +
                    QStringLiteral(", hashes as the log states."));
    }
}

void DescribeContents(const CRedactionLog& log, PageWriter& writer)
{
    // Regions are numbered from 1 and frames printed 1-based: m_nFrom 0 and m_nTo 24 print as
    // "frames 1 to 25". Who and when are appended only when the log has them.
    writer.Heading(QStringLiteral("Regions: %1").arg(log.m_arrRegions.size()));
    for (std::size_t i = 0; i < log.m_arrRegions.size(); ++i) {
        const CRedactionLog::Region& logged = log.m_arrRegions[i];
        const CRedactionRegion& region = logged.region;
        writer.Content(QStringLiteral("%1. '").arg(i + 1) + Q(region.m_strLabel) +
                       QStringLiteral("': frames %1 to %2, ").arg(region.m_nFrom + 1).arg(region.m_nTo + 1) +
                       QString::fromLatin1(EffectName(region.m_effect)) + QStringLiteral(", ") +
                       QString::fromLatin1(ShapeName(region.m_shape)) + QStringLiteral(", ") +
                       Q(logged.strSource) +
                       QStringLiteral("; %1 %2")
                           .arg(region.m_arrKeys.size())
                           .arg(region.m_arrKeys.size() == 1 ? QStringLiteral("keyframe")
                                                             : QStringLiteral("keyframes")) +
                       (region.m_strWho.empty() ? QString() : QStringLiteral("; by ") + Q(region.m_strWho)) +
                       (region.m_strWhen.empty() ? QString() : QStringLiteral(", ") + Q(region.m_strWhen)));
    }
    // The "both" channel value reads as "both channels", and any other value is named with "
    // channel", e.g. "left" gives "left channel". The as-given text is added in parentheses when
    // present.
    writer.Heading(QStringLiteral("Sound ranges: %1").arg(log.m_arrSound.size()));
    for (const CRedactionLog::Sound& sound : log.m_arrSound)
        writer.Content(Q(sound.strFrom) + QStringLiteral(" to ") + Q(sound.strTo) + QStringLiteral(", ") +
                       Q(sound.strEffect) + QStringLiteral(", ") +
                       (sound.strChannels == "both" ? QStringLiteral("both channels")
                                                    : Q(sound.strChannels) + QStringLiteral(" channel")) +
                       (sound.strAsGiven.empty()
                            ? QString()
                            : QStringLiteral(" (given as ") + Q(sound.strAsGiven) + QStringLiteral(")")));
    // Unlike the region and sound headings, which are written even with a count of 0, the notes
    // heading appears only when there are notes.
    if (!log.m_arrNotes.empty()) {
        writer.Heading(QStringLiteral("Notes of the log"));
        for (const std::string& strNote : log.m_arrNotes)
            writer.Content(Q(strNote));
    }
}

} // namespace

// Fills the page top-down: the copy and who made it, then the log, the copy's hash check, the
// source, the frames, and the contents. Every early return leaves strNoPicture set, so a page is
// always complete enough to print.
RedactedCopyPage DescribeRedactedCopy(const DisclosureEntry& entry, const std::string& strPackageDir,
                                      SourceHashes& sourceHashes)
{
    RedactedCopyPage page;
    PageWriter writer(page);
    // The copy with its log and its checksum beside it, as the record lists
    // them.
    const DisclosedFile* pCopy = nullptr;
    const DisclosedFile* pLog = nullptr;
    // The first file ending ".redaction.json" becomes the log, and the first that is neither a log
    // nor a ".sha256" becomes the copy. Later matches are ignored, so the order of entry.files
    // decides.
    for (const DisclosedFile& file : entry.files) {
        if (EndsWith(file.path, ".redaction.json"))
            pLog = pLog ? pLog : &file;
        else if (!EndsWith(file.path, ".sha256"))
            pCopy = pCopy ? pCopy : &file;
    }
    // Without a copy there is nothing to hash or picture, so the page holds only this warning.
    if (pCopy == nullptr) {
        page.strName = QStringLiteral("(no copy recorded)");
        writer.Fact(QStringLiteral("The disclosure record names no copy for this entry."), true);
        page.strNoPicture = QStringLiteral("no copy is recorded");
        return page;
    }
    page.strName = Q(std::filesystem::path(pCopy->path).filename().string());
    writer.Fact(QStringLiteral("Copy: ") + Q(pCopy->path));
    writer.Fact(QStringLiteral("Made by ") + Q(entry.who) + QStringLiteral(", ") + Q(entry.when) +
                QStringLiteral(" (") + Q(entry.program) + QStringLiteral(")"));

    std::optional<CRedactionLog> log;
    // Holds the reason for the no-log case. CRedactionLog::Read replaces it with its own reason
    // when it fails.
    std::string strWhy = "the disclosure record names no redaction log";
    if (pLog != nullptr) {
        writer.Fact(QStringLiteral("Redaction log: ") + Q(pLog->path));
        std::error_code error;
        // symlink_status with an error_code never throws. A dangling link still counts as present
        // and goes on to Read, while a status that cannot be learned counts as not there.
        if (!std::filesystem::exists(std::filesystem::symlink_status(pLog->path, error)))
            strWhy = "it is no longer there";
        else
            log = CRedactionLog::Read(pLog->path, strWhy);
    }
    // Without the log, the copy can only be compared with the record, and the record's sources are
    // listed instead of the log's. No region is known, so no picture is drawn.
    if (!log) {
        writer.Fact(QStringLiteral("The redaction log cannot be read: ") + Q(strWhy), true);
        DescribeCopy(pCopy->path, pCopy->sha256, nullptr, writer);
        // What the record kept of the source stands in for the log's word.
        for (const DisclosureSource& source : entry.sources)
            writer.Fact(QStringLiteral("Source, as the disclosure record names it: ") + Q(source.file) +
                        QStringLiteral("; SHA-256 ") +
                        (source.sha256.empty() ? QStringLiteral("not known") : Q(source.sha256)) +
                        QStringLiteral("; ") + Q(source.checksumList));
        page.strNoPicture = QStringLiteral("without its log the regions are not known");
        return page;
    }
    // The log's copy hash is passed so DescribeCopy can make the three-way comparison.
    DescribeCopy(pCopy->path, pCopy->sha256, &log->m_strCopySha256, writer);
    DescribeSource(*log, entry, strPackageDir, sourceHashes, page, writer);
    // The first and last frames print 1-based, as in the region lines, and the count is the log's
    // own.
    writer.Fact(QStringLiteral("Frames %1 to %2 of the source, %3 in the copy")
                    .arg(log->m_nFirst + 1)
                    .arg(log->m_nLast + 1)
                    .arg(log->m_nCount));
    // The line is written when either the video or the sound is known, with an empty sound printed
    // as "none".
    if (!log->m_strVideo.empty() || !log->m_strSound.empty())
        writer.Fact(QStringLiteral("Video: ") + Q(log->m_strVideo) + QStringLiteral("; sound: ") +
                    (log->m_strSound.empty() ? QStringLiteral("none") : Q(log->m_strSound)));
    DescribeContents(*log, writer);

    // These pointers point into log->m_arrRegions and are read by FindBusiestFrame before any
    // region is moved out below. Moving first would leave them pointing at emptied regions.
    std::vector<const CRedactionRegion*> arrRegions;
    for (const CRedactionLog::Region& logged : log->m_arrRegions)
        arrRegions.push_back(&logged.region);
    page.frame = FindBusiestFrame(arrRegions, log->m_nFirst, log->m_nLast);
    // A reason set earlier, such as a changed source, is kept rather than overwritten.
    if (!page.frame && page.strNoPicture.isEmpty())
        page.strNoPicture = QStringLiteral("no region has a box on any frame of the copy");
    // Only the regions on that frame are kept for its picture.
    for (std::size_t i = 0; i < log->m_arrRegions.size(); ++i)
        if (page.frame && log->m_arrRegions[i].region.BoxAt(page.frame->nFrame))
            page.arrRegions.push_back({i + 1, std::move(log->m_arrRegions[i].region)});
    return page;
}
