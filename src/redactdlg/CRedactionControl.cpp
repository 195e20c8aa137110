/*
 * Connects the view's redaction commands to dialogs and to the redactions kept with the open
 * package's review. Each command first asks NotReady() whether one recording with a complete frame
 * index is on screen, then Kept() for its store; the package's review identity is cached per
 * package folder. Mute and Tone turn the In and Out marks into a millisecond range, write it into
 * the kept plan and refresh the slider's band. Redacted Copy proposes an output file, runs the
 * dialog, and gives the chosen request and a copy of the plan to a CClipExportRun. That run is
 * held in m_pRun, so no second copy starts while it runs, and its Finished signal goes to the
 * state pane, CopyFinished and a message box.
 */
#include "redactdlg/CRedactionControl.h"

#include "common/ProgramVersion.h"
#include "frames/CFrameIndex.h"
#include "integrity/CSha256.h"
#include "library/CJFile.h"
#include "library/CMetadataReader.h"
#include "library/CPackage.h"
#include "exportdlg/CClipExportRun.h"
#include "exportdlg/CClipMarks.h"
#include "playback/CFrameReview.h"
#include "playback/CPlayback.h"
#include "playback/CPlayerCommands.h"
#include "player/CQVVPlayerView.h"
#include "playback/CTransport.h"
#include "player/CTransportStrip.h"
#include "redact/CRedactionExport.h"
#include "redactdlg/CRedactedCopyDlg.h"
#include "redactdlg/CSoundRangeBand.h"
#include "redactdlg/RedactedCopyDisclosure.h"
#include "review/CKeptRedactions.h"
#include "review/CReviewStore.h"
#include "review/PackageReviewIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStandardPaths>

#include <filesystem>

namespace {

// "00:00:01.200 to 00:00:02.000"
QString SpanText(const SoundRange& range)
{
    // Both ends are given in the plan's time text; used in the state message after a range is
    // kept.
    return QStringLiteral("%1 to %2")
        .arg(QString::fromStdString(PlanTimeText(range.nFromMs)),
             QString::fromStdString(PlanTimeText(range.nToMs)));
}

// The regions the copy covers: a suggestion only once accepted.
std::vector<const CRedactionRegion*> CoveredRegions(const CRedactionPlan& plan)
{
    std::vector<const CRedactionRegion*> arrRegions;
    // A region drawn by hand is always covered, a suggested one only once accepted. The pointers
    // point into plan and hold only while that plan lives.
    for (const CRedactionRegion& region : plan.m_arrRegions)
        if (!region.m_bSuggested || region.m_bAccepted)
            arrRegions.push_back(&region);
    return arrRegions;
}

} // namespace

CRedactionControl::CRedactionControl(QWidget& window, CQVVPlayerView& view, const CPackage& package,
                                     CClipMarks& marks, std::function<void(const QString&)> showState)
    : QObject(&window), m_window(window), m_view(view), m_package(package), m_marks(marks),
      m_showState(std::move(showState)), m_pBand(new CSoundRangeBand(view.Strip().Position()))
{
    using Command = CPlayerCommands::Command;
    // Enabled on a recording with exact frames; the handler says what is
    // missing otherwise.
    view.Commands().Bind(Command::RedactedCopy, [this] { RedactedCopy(); });
    // Mute and Tone share one path and differ only in the effect kept.
    view.Commands().Bind(Command::MuteRange, [this] { ChooseSoundRange(SoundRange::Effect::mute); });
    view.Commands().Bind(Command::ToneRange, [this] { ChooseSoundRange(SoundRange::Effect::tone); });
}

CRedactionControl::~CRedactionControl() = default;

void CRedactionControl::EndRun()
{
    // Destroying the run ends it. Because m_pRun is then null, RedactedCopy() may start a new
    // copy.
    m_pRun.reset();
}

void CRedactionControl::Tell(const QString& strTitle, const QString& strText) const
{
    // Plain text, so the reasons are shown as written and never read as markup.
    QMessageBox box(QMessageBox::Information, strTitle, strText, QMessageBox::Ok, &m_window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString CRedactionControl::NotReady() const
{
    // Checked in this order: a side-by-side view is named as such before anything else. The index
    // must exist and hold exactly as many frames as the recording shown.
    const CShownFrame shown = m_view.Transport().Shown();
    if (shown.bShared)
        return QStringLiteral("Redaction works on one recording: show it alone, not side by side.");
    if (shown.strPath.empty())
        return QStringLiteral("Redaction needs a recording on screen.");
    const CFrameIndex* pIndex = m_view.Playback().Frames().Index();
    if (!shown.HasFrame() || pIndex == nullptr || pIndex->Count() != shown.nFrameCount)
        return QStringLiteral("Redaction needs the recording's exact frames, which are not known (yet).");
    return {};
}

std::unique_ptr<CKeptRedactions> CRedactionControl::Kept(const std::string& strRecording,
                                                         QString& strWhy) const
{
    // Only a recording that the open package holds has a place where its redactions are kept.
    const std::string& strPackage = m_package.Folder();
    if (strPackage.empty() || !m_package.Holds(strRecording)) {
        strWhy = QStringLiteral("Regions and sound ranges are kept with the open package's review: open the "
                                "package this recording belongs to.");
        return nullptr;
    }
    const std::string strFolder = CReviewStore::ReviewsFolder();
    if (strFolder.empty()) {
        strWhy =
            QStringLiteral("Regions and sound ranges cannot be kept: neither XDG_DATA_HOME nor HOME names "
                           "a folder.");
        return nullptr;
    }
    // The identity is worked out once per package folder and cached in m_arrIdentities, which is
    // mutable so this const method can fill it; an entry with an empty identity is read again.
    auto found = m_arrIdentities.find(strPackage);
    if (found == m_arrIdentities.end() || found->second.empty()) {
        // The checksum list's hash, or the list of the package's files.
        const ReviewIdentity identity = PackageReviewIdentity(strPackage);
        // An empty hash means the identity could not be read: the error goes into strWhy and
        // nothing is cached, so the next call tries again.
        if (identity.sha256.empty()) {
            strWhy = QStringLiteral("Regions and sound ranges cannot be kept for this package: ") +
                     QString::fromStdString(identity.error);
            return nullptr;
        }
        found = m_arrIdentities.insert_or_assign(strPackage, identity.sha256).first;
    }
    auto pKept = std::make_unique<CKeptRedactions>(
        strFolder, CKeptRedactions::RecordingIdentity(found->second, strPackage, strRecording));
    // A problem met while opening the store is only shown in the state pane; the store is still
    // returned to the caller.
    if (const std::string strProblem = pKept->TakeProblem(); !strProblem.empty())
        m_showState(QString::fromStdString(strProblem));
    return pKept;
}

QStringList CRedactionControl::ChannelChoices(const std::string& strRecording)
{
    CJFile files;
    CMetadataReader reader(files);
    // The labels are looked up by the recording's folder, not by its file.
    const std::optional<AudioLabels> labels =
        reader.NamedLabelsFor(std::filesystem::path(strRecording).parent_path().string());
    // Without names in the metadata, the channels by their side.
    const QString strLeft =
        labels ? QStringLiteral("Left microphone (%1)").arg(QString::fromStdString(labels->left))
               : QStringLiteral("left microphone");
    const QString strRight =
        labels ? QStringLiteral("Right microphone (%1)").arg(QString::fromStdString(labels->right))
               : QStringLiteral("right microphone");
    // The order must match SoundRange::Channels: ChooseSoundRange maps the chosen index onto it,
    // and AddSoundRange indexes this list by the enum's value.
    return {QStringLiteral("Both channels"), strLeft, strRight};
}

void CRedactionControl::ChooseSoundRange(SoundRange::Effect effect)
{
    const bool bMute = effect == SoundRange::Effect::mute;
    const QString strTitle = bMute ? QStringLiteral("Mute In to Out") : QStringLiteral("Tone In to Out");
    if (const QString strWhy = NotReady(); !strWhy.isEmpty()) {
        m_showState(strWhy);
        return;
    }
    // Checked here as well as in AddSoundRange, so no dialog opens without marks.
    if (!m_marks.IsComplete()) {
        m_showState(QStringLiteral("Set In and Out first: show the range's first frame and press I, then its "
                                   "last frame and press O."));
        return;
    }
    QInputDialog dialog(&m_window);
    dialog.setWindowTitle(strTitle);
    const QString strFrames =
        QStringLiteral("frames %1 to %2 (In to Out)").arg(m_marks.In() + 1).arg(m_marks.Out() + 1);
    dialog.setLabelText(
        bMute ? QStringLiteral("Mute %1 in the redacted copy on:").arg(strFrames)
              : QStringLiteral("Cover %1 with a 1 kHz tone in the redacted copy on:").arg(strFrames));
    dialog.setComboBoxItems(ChannelChoices(m_view.Transport().Shown().strPath));
    dialog.setComboBoxEditable(false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The index of the chosen item: 1 is left, 2 is right, and anything else, -1 included, falls
    // to both channels.
    const int nChoice = dialog.comboBoxItems().indexOf(dialog.textValue());
    const SoundRange::Channels channels = nChoice == 1   ? SoundRange::Channels::left
                                          : nChoice == 2 ? SoundRange::Channels::right
                                                         : SoundRange::Channels::both;
    AddSoundRange(effect, channels);
}

bool CRedactionControl::AddSoundRange(SoundRange::Effect effect, SoundRange::Channels channels)
{
    if (const QString strWhy = NotReady(); !strWhy.isEmpty()) {
        m_showState(strWhy);
        return false;
    }
    const CFrameIndex& index = *m_view.Playback().Frames().Index();
    // Marks set against another frame count are treated as unset, because both ends are frame
    // numbers into this index.
    if (!m_marks.IsComplete() || m_marks.FrameCount() != index.Count()) {
        m_showState(QStringLiteral("Set In and Out first: show the range's first frame and press I, then its "
                                   "last frame and press O."));
        return false;
    }
    const std::string strRecording = m_view.Transport().Shown().strPath;
    QString strWhy;
    std::unique_ptr<CKeptRedactions> pKept = Kept(strRecording, strWhy);
    if (!pKept) {
        m_showState(strWhy);
        return false;
    }
    // From In's time to the end of Out's frame.
    SoundRange range;
    range.nFromMs = index.MediaMs(m_marks.In());
    // The start of frame Out+1 is the end of Out's frame. The last frame has no next frame, so the
    // index's duration closes the range; e.g. with Out 99 of 100 frames, nToMs is DurationMs().
    range.nToMs = m_marks.Out() + 1 < index.Count() ? index.MediaMs(m_marks.Out() + 1) : index.DurationMs();
    range.channels = channels;
    range.effect = effect;
    // The plan is a copy: it is changed here and written back whole through Keep().
    CRedactionPlan plan = pKept->Plan();
    // The same span on the same channels takes the new effect.
    std::erase_if(plan.m_arrSound, [&range](const SoundRange& kept) {
        return kept.nFromMs == range.nFromMs && kept.nToMs == range.nToMs && kept.channels == range.channels;
    });
    // A span that differs by a single millisecond, or the same span on other channels, is kept
    // beside the old range, not in its place.
    plan.m_arrSound.push_back(range);
    if (!pKept->Keep(std::move(plan))) {
        m_showState(QStringLiteral("The sound range was not kept: ") +
                    QString::fromStdString(pKept->Error()));
        return false;
    }
    // "both channels", "the left microphone (Officer Mic)"
    const QString strChoice = ChannelChoices(strRecording).at(static_cast<int>(channels));
    const QString strOn = channels == SoundRange::Channels::both
                              ? QStringLiteral("both channels")
                              : QStringLiteral("the ") + strChoice.at(0).toLower() + strChoice.mid(1);
    m_showState(
        QStringLiteral("%1 %2 in the redacted copy, on %3")
            .arg(effect == SoundRange::Effect::mute ? QStringLiteral("Muted") : QStringLiteral("Tone over"),
                 SpanText(range), strOn));
    m_strBandRecording.clear();
    // The band reads the plan from the store again, so it shows the range just written.
    ShowSoundRanges();
    return true;
}

void CRedactionControl::OnFrameShown()
{
    const CShownFrame shown = m_view.Transport().Shown();
    // The frame count is compared as well as the path, so the same recording shown with another
    // count is read again.
    if (shown.strPath != m_strBandRecording || shown.nFrameCount != m_nBandFrames)
        ShowSoundRanges();
}

void CRedactionControl::ShowSoundRanges()
{
    const CShownFrame shown = m_view.Transport().Shown();
    // Remembered before any early return, so a recording without ranges is not read again on every
    // frame.
    m_strBandRecording = shown.strPath;
    m_nBandFrames = shown.nFrameCount;
    const CFrameIndex* pIndex = m_view.Playback().Frames().Index();
    QString strWhy;
    std::unique_ptr<CKeptRedactions> pKept;
    // Unlike NotReady(), this gives no message: a recording that cannot take redactions just shows
    // an empty band. The frame count must also be positive.
    if (!shown.bShared && pIndex != nullptr && pIndex->Count() == shown.nFrameCount && shown.nFrameCount > 0)
        pKept = Kept(shown.strPath, strWhy);
    if (!pKept) {
        m_pBand->SetRanges({}, 0);
        return;
    }
    // Positions are shares of the index's duration, the same length that AddSoundRange measures
    // against.
    m_pBand->SetRanges(pKept->Plan().m_arrSound, pIndex->DurationMs());
}

void CRedactionControl::RedactedCopy()
{
    const QString strTitle = QStringLiteral("Redacted Copy");
    // While a copy is being made the command does nothing; a finished run stays in m_pRun until
    // the next copy replaces it.
    if (m_pRun && m_pRun->IsRunning())
        return;
    if (const QString strWhy = NotReady(); !strWhy.isEmpty()) {
        Tell(strTitle, strWhy);
        return;
    }
    const CShownFrame shown = m_view.Transport().Shown();
    QString strWhy;
    const std::unique_ptr<CKeptRedactions> pKept = Kept(shown.strPath, strWhy);
    if (!pKept) {
        Tell(strTitle, strWhy);
        return;
    }
    const CFrameIndex& index = *m_view.Playback().Frames().Index();
    CRedactionExport::Request request;
    request.strSource = shown.strPath;
    request.strPackageDir = m_package.Folder();
    request.strPlan = pKept->FilePath();
    request.strProgram = std::string("QVV Player ") + kProgramVersion;
    // Proposed in the documents folder (or the home folder), never beside
    // the recording.
    QString strFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        strFolder = QDir::homePath();
    const QString strStem =
        QFileInfo(QString::fromStdString(shown.strPath)).completeBaseName() + QStringLiteral("_redacted");
    QString strOut = QDir(strFolder).filePath(strStem + QStringLiteral(".mp4"));
    // The first free name among stem.mp4, stem_2.mp4 … stem_999.mp4. If all of them exist,
    // stem_999.mp4 is proposed anyway and the dialog's checks decide.
    for (int nCopy = 2; QFileInfo::exists(strOut) && nCopy < 1000; ++nCopy)
        strOut = QDir(strFolder).filePath(QStringLiteral("%1_%2.mp4").arg(strStem).arg(nCopy));
    request.strOut = strOut.toStdString();

    // One copy of the plan is read here; the summary, the gap check and the export all use it, so
    // regions kept later do not reach this copy.
    const CRedactionPlan plan = pKept->Plan();
    const std::vector<const CRedactionRegion*> arrCovered = CoveredRegions(plan);
    // The regions left out are the suggestions not accepted: 5 regions with 2 pending read "3
    // region(s) covered" and "2 suggestion(s) not accepted".
    const std::size_t nLeftOut = plan.m_arrRegions.size() - arrCovered.size();
    QString strSummary = QStringLiteral("%1 region(s) covered, %2 sound range(s)")
                             .arg(arrCovered.size())
                             .arg(plan.m_arrSound.size());
    if (nLeftOut > 0)
        strSummary += QStringLiteral("; %1 suggestion(s) not accepted are left out").arg(nLeftOut);
    // Holds pointers into plan, which outlives the dialog's exec() that calls this.
    const auto gaps = [arrCovered](int nFirst, int nLast) {
        std::vector<std::string> arrGaps;
        for (const CRedactionRegion* pRegion : arrCovered)
            for (const FrameSpan& gap : pRegion->Gaps(nFirst, nLast))
                arrGaps.push_back(pRegion->GapText(gap));
        return arrGaps;
    };
    // The marks belong to this recording only when their frame count matches the index; otherwise
    // -1 disables In to Out in the dialog.
    const bool bInOut = m_marks.IsComplete() && m_marks.FrameCount() == index.Count();
    CRedactedCopyDlg dialog(std::move(request), bInOut ? m_marks.In() : -1, bInOut ? m_marks.Out() : -1,
                            index.Count(), gaps, strSummary, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CRedactionExport::Request chosen = dialog.Request();
    // The start times of the first and of the last chosen frame, for the disclosure record. They
    // are read here from the index, because the run gets only copied values.
    const long long nFirstMs = index.MediaMs(chosen.nFirst);
    const long long nLastMs = index.MediaMs(chosen.nLast);
    m_pRun = std::make_unique<CClipExportRun>(
        strTitle, QStringLiteral("Making the redacted copy..."),
        QStringLiteral("The redacted copy was not made: "),
        [chosen, plan, nFirstMs, nLastMs](const std::atomic<bool>& stop,
                                          const std::function<void(double)>& progress, std::string& strText) {
            CRedactionExport::Outcome outcome;
            if (!CRedactionExport::Run(chosen, plan, stop, progress, outcome, strText)) {
                // Frames without a box are named, each on its line.
                for (auto it = outcome.arrGaps.rbegin(); it != outcome.arrGaps.rend(); ++it)
                    strText = *it + "\n" + strText;
                return false;
            }
            QueueRedactedCopyDisclosure(chosen, outcome, nFirstMs, nLastMs);
            // On success the text holds the copy, its log and its checksum file, one per line, and
            // then the copy's SHA-256.
            strText = outcome.strCopy + "\n" + outcome.strLog + "\n" + outcome.strChecksum + "\nSHA-256 " +
                      outcome.strCopySha256;
            return true;
        },
        &m_window);
    connect(m_pRun.get(), &CClipExportRun::Finished, this,
            [this, strTitle, strCopy = QString::fromStdString(chosen.strOut)](bool bMade,
                                                                              const QString& strText) {
                // The state pane first, then the signal, then the modal box, so listeners hear the
                // result before the box is dismissed.
                m_showState(bMade ? QStringLiteral("Redacted copy written to ") + strCopy
                                  : QStringLiteral("Redacted copy not made"));
                emit CopyFinished(bMade, strText);
                QMessageBox box(
                    bMade ? QMessageBox::Information : QMessageBox::Warning, strTitle,
                    bMade ? QStringLiteral("The redacted copy, its redaction log and its checksum were "
                                           "written:\n%1")
                                .arg(strText)
                          : strText,
                    QMessageBox::Ok, &m_window);
                box.setTextFormat(Qt::PlainText);
                box.exec();
            });
}
