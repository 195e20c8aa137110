/*
 * Collects a video's presentation times and judges them in Finish. The times come either from a
 * frame index taken over whole or from packets fed one at a time through Add. Add splits the
 * packets into runs wherever the decoding time goes back. It also queues Pending findings
 * (reversals, size and rate changes, stretches outside the edit), keyed by run and time, because
 * frame numbers are known only once each run is sorted. Judge sorts the runs, samples the usual
 * step, sets the break threshold, places the pending findings, then walks each run for repeats,
 * breaks and gaps while summing the span. Finish frees the stored times.
 */
#include "frames/CTimelineCheck.h"

#include "frames/CFrameIndex.h"
#include "frames/CMovieSampleTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Wide enough for any two 64-bit times' difference times a time base's
// numerator and a million.
__extension__ typedef __int128 Wide;

// Steps either side of a step that make its neighbourhood: the step itself
// and eight either way, so a change of rate is met by as many steps of the
// new rate as of the old before it counts as usual.
constexpr std::size_t kNeighbours = 8;
// A step this many times the usual one is a gap.
constexpr double kGapFactor = 1.5;
// Steps sampled for the recording's usual rate.
constexpr std::size_t kRateSamples = 10001;
// Frames closer than the usual step over this share their time.
constexpr std::uint64_t kRepeatDivisor = 10;

// How many ticks a later time lies after an earlier one: exact for any two
// 64-bit times, which may lie further apart than a signed number holds.
std::uint64_t Apart(std::int64_t nEarlier, std::int64_t nLater)
{
    // Unsigned subtraction wraps modulo 2^64, so the result is exact whenever nLater is not before
    // nEarlier, even from the lowest 64-bit time to the highest.
    return static_cast<std::uint64_t>(nLater) - static_cast<std::uint64_t>(nEarlier);
}

std::int64_t Saturated(Wide n)
{
    constexpr std::int64_t nMost = std::numeric_limits<std::int64_t>::max();
    // The lower bound is minus the maximum, not the minimum, so any result can be negated, as
    // MediaTimeText does.
    return n > nMost ? nMost : n < -nMost ? -nMost : static_cast<std::int64_t>(n);
}

std::int64_t TicksToUs(Wide nTicks, int nTimeBaseNum, int nTimeBaseDen)
{
    // Multiplying before dividing keeps small ticks from rounding to zero: 3003 ticks at 1/90000 s
    // give 3003000000 / 90000 = 33366 us, truncated toward zero.
    return Saturated(nTicks * nTimeBaseNum * 1000000 / nTimeBaseDen);
}

// Whether a step is no step: frames closer than a tenth of the usual step.
bool IsRepeat(std::uint64_t nStep, std::uint64_t nUsual)
{
    // Widened so that ten times a huge step cannot wrap round to look small; with a usual step of
    // 3003 ticks, steps up to 300 are repeats.
    return nStep == 0 || static_cast<Wide>(nStep) * kRepeatDivisor < nUsual;
}

// The frame number (from 1) of the first frame of a run at or after nPts.
template <typename Times>
int FrameOf(const Times& arrPts, std::size_t nBegin, std::size_t nEnd, std::int64_t nPts)
{
    // Searches only the run, which Judge has sorted. A time past the run's last frame lands on the
    // next run's first index, and one past the whole array is held to the last frame.
    const auto it = std::lower_bound(arrPts.begin() + static_cast<std::ptrdiff_t>(nBegin),
                                     arrPts.begin() + static_cast<std::ptrdiff_t>(nEnd), nPts);
    const std::size_t nAt = std::min(static_cast<std::size_t>(it - arrPts.begin()), arrPts.size() - 1);
    return static_cast<int>(nAt) + 1;
}

// The usual step at step i (between frames i and i + 1 of one run).
template <typename Times>
std::uint64_t UsualStep(const Times& arrPts, std::size_t i, std::size_t nRunBegin, std::size_t nRunEnd,
                        std::uint64_t nUsual, std::uint64_t nBreak)
{
    // Steps j (from frame j to j + 1) of the run around step i, those
    // between frames of one time and breaks left out.
    std::uint64_t arrSteps[2 * kNeighbours + 1];
    std::size_t nSteps = 0;
    // The window is clipped to the run, whose last step lies between frames nRunEnd - 2 and
    // nRunEnd - 1; at most 17 steps fit.
    const std::size_t nFirst = i >= nRunBegin + kNeighbours ? i - kNeighbours : nRunBegin;
    const std::size_t nLast = std::min(i + kNeighbours, nRunEnd - 2);
    for (std::size_t j = nFirst; j <= nLast; ++j) {
        const std::uint64_t nStep = Apart(arrPts[j], arrPts[j + 1]);
        // An nBreak of 0 means no threshold, so every step that is not a repeat is kept.
        if (!IsRepeat(nStep, nUsual) && (nBreak == 0 || nStep <= nBreak))
            arrSteps[nSteps++] = nStep;
    }
    if (nSteps == 0)
        return 0;
    // The even case takes low plus half the difference, so it cannot overflow: 40 and 41 give 40.
    std::sort(arrSteps, arrSteps + nSteps);
    // The middle one, or the mean of the middle two.
    return nSteps % 2 == 1 ? arrSteps[nSteps / 2]
                           : arrSteps[nSteps / 2 - 1] + (arrSteps[nSteps / 2] - arrSteps[nSteps / 2 - 1]) / 2;
}

std::string Millis(std::int64_t nUs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(nUs) / 1000.0);
    return text;
}

} // namespace

// The names begin each finding's line in Text; the closing empty string answers only a value
// outside the enum.
const char* CTimelineCheck::Finding::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Gap:
        return "gap";
    case Kind::Repeat:
        return "repeated time";
    case Kind::Reversal:
        return "time goes back";
    case Kind::OutsideEdit:
        return "outside the edit";
    case Kind::RateChange:
        return "frame rate changes";
    case Kind::SizeChange:
        return "picture size changes";
    case Kind::NoTime:
        return "no time";
    case Kind::Break:
        return "times jump";
    }
    return "";
}

std::string CTimelineCheck::Finding::Text() const
{
    // A break shows no length or media time; its detail already begins with "by" or "back by".
    if (kind == Kind::Break)
        return "times jump " + strDetail + " between frames " + std::to_string(nFirstFrame) + " and " +
               std::to_string(nLastFrame);
    std::string text = std::string(KindName(kind)) + ": ";
    text += nFirstFrame == nLastFrame
                ? "frame " + std::to_string(nFirstFrame)
                : "frames " + std::to_string(nFirstFrame) + " to " + std::to_string(nLastFrame);
    text += " at " + MediaTimeText(nMediaUs);
    // A gap's detail already carries its length, so it is not added again.
    if (kind == Kind::Gap)
        return text + ": " + strDetail;
    if (nLengthUs != 0)
        text += ", " + LengthText(nLengthUs);
    if (!strDetail.empty())
        text += " (" + strDetail + ")";
    return text;
}

std::string CTimelineCheck::MediaTimeText(std::int64_t nUs)
{
    const bool bBefore = nUs < 0;
    // The sign is split off and the magnitude formatted; hours do not wrap at 24, so 90061000000
    // us gives 25:01:01.000.
    const std::int64_t nMs = (bBefore ? -nUs : nUs) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld.%03lld", bBefore ? "-" : "",
                  static_cast<long long>(nMs / 3600000), static_cast<long long>(nMs / 60000 % 60),
                  static_cast<long long>(nMs / 1000 % 60), static_cast<long long>(nMs % 1000));
    return text;
}

std::string CTimelineCheck::LengthText(std::int64_t nUs)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(nUs) / 1e6);
    return text;
}

std::string CTimelineCheck::JumpText(std::uint64_t nTicks, int nTimeBaseNum, int nTimeBaseDen)
{
    // In whole milliseconds first: any 64-bit span of ticks fits them.
    const Wide nMs = Wide(nTicks) * nTimeBaseNum * 1000 / nTimeBaseDen;
    constexpr Wide nDayMs = Wide(86400) * 1000;
    if (nMs >= nDayMs) {
        // Whole days, their thousands set apart.
        const Wide nDays = std::min<Wide>(nMs / nDayMs, std::numeric_limits<unsigned long long>::max());
        std::string strDays = std::to_string(static_cast<unsigned long long>(nDays));
        // Commas go in from the right, three digits apart: 53375 becomes 53,375.
        for (std::size_t nAt = strDays.size(); nAt > 3; nAt -= 3)
            strDays.insert(nAt - 3, ",");
        return strDays + (nDays == 1 ? " day" : " days");
    }
    char text[48];
    // From an hour up the jump is shown in tenths of hours: 95400000 ms gives 26.5 hours.
    if (nMs >= Wide(3600) * 1000) {
        std::snprintf(text, sizeof text, "%.1f hours", static_cast<double>(nMs) / 3.6e6);
        return text;
    }
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(nMs) / 1e3);
    return text;
}

std::string CTimelineCheck::Summary(const Result& result)
{
    const std::size_t nFindings = result.arrFindings.size();
    // Counts findings of every kind, so "no gaps" means no findings at all.
    return std::to_string(result.nFrames) + " frames, " +
           (nFindings == 0 ? std::string("no gaps")
                           : std::to_string(nFindings) + (nFindings == 1 ? " finding" : " findings"));
}

std::vector<std::string> CTimelineCheck::ReportLines(const std::optional<Result>& result,
                                                     const std::string& strError)
{
    if (!result)
        return {"Timeline: not checked, the file cannot be read (" + strError + ")"};
    char text[160];
    std::snprintf(text, sizeof text, "Frames: %d    Length: %.3f s    Usual rate: %.3f frames a second",
                  result->nFrames, static_cast<double>(result->nLengthUs) / 1e6, result->fUsualRate);
    std::vector<std::string> lines = {text};
    if (result->arrFindings.empty()) {
        lines.push_back("Timeline: no gaps");
        return lines;
    }
    lines.push_back("Timeline: " + std::to_string(result->arrFindings.size()) +
                    (result->arrFindings.size() == 1 ? " finding" : " findings"));
    for (const Finding& finding : result->arrFindings)
        lines.push_back("    " + finding.Text());
    return lines;
}

// A numerator or denominator of zero or less becomes 1, so TicksToUs never divides by zero and
// rates stay positive.
CTimelineCheck::CTimelineCheck(int nTimeBaseNum, int nTimeBaseDen)
    : m_nTimeBaseNum(nTimeBaseNum > 0 ? nTimeBaseNum : 1), m_nTimeBaseDen(nTimeBaseDen > 0 ? nTimeBaseDen : 1)
{
}

std::int64_t CTimelineCheck::ToUs(std::int64_t nTicks) const
{
    return TicksToUs(nTicks, m_nTimeBaseNum, m_nTimeBaseDen);
}

// Takes spans as unsigned, so one above the largest signed value widens exactly instead of going
// negative.
std::int64_t CTimelineCheck::ToUs(std::uint64_t nTicks) const
{
    return TicksToUs(nTicks, m_nTimeBaseNum, m_nTimeBaseDen);
}

CTimelineCheck::Finding CTimelineCheck::BackFinding(Finding finding, std::uint64_t nBackBy) const
{
    // A reversal past the threshold is reported as a break with no length; while the threshold is
    // 0 every one stays a reversal. OfIndex calls this only after Finish has set the threshold.
    if (m_nBreakTicks > 0 && nBackBy > m_nBreakTicks) {
        finding.kind = Kind::Break;
        finding.nLengthUs = 0;
        finding.strDetail = "back by " + JumpText(nBackBy, m_nTimeBaseNum, m_nTimeBaseDen);
        return finding;
    }
    finding.kind = Kind::Reversal;
    finding.nLengthUs = ToUs(nBackBy);
    return finding;
}

void CTimelineCheck::FlushOutside()
{
    // Called before every packet inside the edit or without a time, and from Finish, so each
    // unbroken stretch of outside packets yields one finding.
    if (m_nOutside == 0)
        return;
    Pending pending;
    pending.finding.kind = Kind::OutsideEdit;
    // Widened so the span between extreme times cannot overflow before it is converted.
    pending.finding.nLengthUs =
        TicksToUs(Wide(m_nOutsideLast) - m_nOutsideFirst, m_nTimeBaseNum, m_nTimeBaseDen);
    pending.finding.strDetail = std::to_string(m_nOutside) + " packets decoded but never shown";
    // Tied to the current run and to the stretch's first time; Judge numbers it as the first frame
    // at or after that time.
    pending.nRun = m_arrRuns.size() - 1;
    pending.nPts = m_nOutsideFirst;
    m_arrPending.push_back(pending);
    m_nOutside = 0;
}

void CTimelineCheck::Add(const CVideoPackets::Packet& packet)
{
    const std::int64_t nTime = packet.nPts != CVideoPackets::kNoTime ? packet.nPts : packet.nDts;
    // Outside packets are counted but never stored as frames; one with no time falls through to
    // the timeless count instead.
    if (packet.bOutsideEdit && nTime != CVideoPackets::kNoTime) {
        // The post-increment tests the count before it rises, so the first packet of a stretch
        // sets its start.
        if (m_nOutside++ == 0)
            m_nOutsideFirst = nTime;
        m_nOutsideLast = nTime;
        return;
    }
    FlushOutside();
    if (nTime == CVideoPackets::kNoTime) {
        ++m_nNoTime;
        return;
    }
    // Decoding times only rise; one that goes back begins a new run.
    if (packet.nDts != CVideoPackets::kNoTime) {
        // A reversal met before any time is stored opens no run and is not reported, since run 0
        // is still empty.
        if (m_nLastDts != CVideoPackets::kNoTime && packet.nDts < m_nLastDts && !m_arrPacketPts.empty()) {
            // The new run begins at the index the next stored time will take; the reversal is
            // placed at this packet's time.
            m_arrRuns.push_back(m_arrPacketPts.size());
            Pending pending;
            pending.finding.kind = Kind::Reversal;
            pending.nBackBy = Apart(packet.nDts, m_nLastDts);
            pending.nRun = m_arrRuns.size() - 1;
            pending.nPts = nTime;
            m_arrPending.push_back(pending);
        }
        m_nLastDts = packet.nDts;
    }
    const auto change = [&](Kind kind, std::string strDetail) {
        Pending pending;
        pending.finding.kind = kind;
        pending.finding.strDetail = std::move(strDetail);
        pending.nRun = m_arrRuns.size() - 1;
        pending.nPts = nTime;
        m_arrPending.push_back(pending);
    };
    if (packet.nWidth > 0 && packet.nHeight > 0) {
        // The first size or rate seen only sets the baseline, and packets that give none leave it
        // unchanged.
        if (m_nWidth > 0 && (packet.nWidth != m_nWidth || packet.nHeight != m_nHeight))
            change(Kind::SizeChange, std::to_string(m_nWidth) + "x" + std::to_string(m_nHeight) + " to " +
                                         std::to_string(packet.nWidth) + "x" +
                                         std::to_string(packet.nHeight));
        m_nWidth = packet.nWidth;
        m_nHeight = packet.nHeight;
    }
    if (packet.nRateNum > 0 && packet.nRateDen > 0) {
        // Rates are compared cross-multiplied in 64 bits, so 30000/1001 and 60000/2002 count as
        // equal.
        if (m_nRateNum > 0 && static_cast<std::int64_t>(packet.nRateNum) * m_nRateDen !=
                                  static_cast<std::int64_t>(m_nRateNum) * packet.nRateDen) {
            char text[80];
            std::snprintf(text, sizeof text, "%.3f to %.3f frames a second",
                          static_cast<double>(m_nRateNum) / m_nRateDen,
                          static_cast<double>(packet.nRateNum) / packet.nRateDen);
            change(Kind::RateChange, text);
        }
        m_nRateNum = packet.nRateNum;
        m_nRateDen = packet.nRateDen;
    }
    m_arrPacketPts.push_back(nTime);
}

// Works alike on an index's vector and on the packets' deque; each run is sorted in place, so the
// caller's times change.
template <typename Times> CTimelineCheck::Result CTimelineCheck::Judge(Times& arrPts)
{
    Result result;
    result.strSource = "packets";
    for (std::size_t nRun = 0; nRun < m_arrRuns.size(); ++nRun) {
        const std::size_t nEnd = nRun + 1 < m_arrRuns.size() ? m_arrRuns[nRun + 1] : arrPts.size();
        // An index's times come sorted: looked over, not sorted again.
        const auto first = arrPts.begin() + static_cast<std::ptrdiff_t>(m_arrRuns[nRun]);
        const auto last = arrPts.begin() + static_cast<std::ptrdiff_t>(nEnd);
        if (!std::is_sorted(first, last))
            std::sort(first, last);
    }
    // The frame count includes repeats; timeless and outside packets were never stored.
    result.nFrames = static_cast<int>(arrPts.size());
    if (arrPts.empty())
        return result;
    // After sorting this is the first run's earliest time, and media times count from it.
    const std::int64_t nZero = arrPts.front();
    const auto mediaUs = [&](std::int64_t nPts) {
        return TicksToUs(Wide(nPts) - nZero, m_nTimeBaseNum, m_nTimeBaseDen);
    };
    const auto runEnd = [&](std::size_t nRun) {
        return nRun + 1 < m_arrRuns.size() ? m_arrRuns[nRun + 1] : arrPts.size();
    };

    // The usual step of the whole recording: the median of steps taken
    // evenly along it (a bounded sample, so the memory stays with the times).
    std::vector<std::uint64_t> arrSample;
    // Every nStride-th step is sampled: 100000 frames give a stride of 9 and 11111 samples. Only
    // rising steps are taken, so repeats and the drop between runs are left out.
    const std::size_t nStride = std::max<std::size_t>(1, arrPts.size() / kRateSamples);
    for (std::size_t i = 0; i + 1 < arrPts.size(); i += nStride)
        if (arrPts[i + 1] > arrPts[i])
            arrSample.push_back(Apart(arrPts[i], arrPts[i + 1]));
    std::uint64_t nUsual = 0;
    if (!arrSample.empty()) {
        // Takes the upper median of an even count; the partial ordering of nth_element is enough
        // to find it.
        std::nth_element(arrSample.begin(),
                         arrSample.begin() + static_cast<std::ptrdiff_t>(arrSample.size() / 2),
                         arrSample.end());
        nUsual = arrSample[arrSample.size() / 2];
        // A time base of 1/90000 with a usual step of 3600 ticks gives 90000 / 3600 = 25 frames a
        // second.
        result.fUsualRate = static_cast<double>(m_nTimeBaseDen) /
                            (static_cast<double>(m_nTimeBaseNum) * static_cast<double>(nUsual));
    }
    // No recording holds more frames than an index does: a step longer than
    // that many usual steps is a break in the times, not a gap.
    const Wide nBreak = Wide(nUsual) * CFrameIndex::kMaxFrames;
    // An overflowing product, or a usual step of 0, leaves the threshold at 0, so nothing counts
    // as a break.
    m_nBreakTicks =
        nBreak > std::numeric_limits<std::uint64_t>::max() ? 0 : static_cast<std::uint64_t>(nBreak);
    const auto isBreak = [&](std::uint64_t nStep) { return m_nBreakTicks > 0 && nStep > m_nBreakTicks; };

    std::vector<Finding> arrFindings;
    // Pending findings get their frame numbers only here, now that the runs are sorted.
    for (const Pending& pending : m_arrPending) {
        Finding finding = pending.finding;
        const std::size_t nBegin = m_arrRuns[pending.nRun];
        finding.nFirstFrame = finding.nLastFrame =
            FrameOf(arrPts, nBegin, runEnd(pending.nRun), pending.nPts);
        finding.nMediaUs = mediaUs(pending.nPts);
        if (finding.kind == Kind::Reversal) {
            // A reversal is shown from the frame before its time's frame to that frame, never
            // below frame 1.
            finding.nFirstFrame = std::max(1, finding.nLastFrame - 1);
            finding = BackFinding(finding, pending.nBackBy);
        }
        arrFindings.push_back(finding);
    }
    if (m_nNoTime > 0) {
        Finding finding;
        finding.kind = Kind::NoTime;
        // Timeless packets have no place among the frames, so their finding sits at the last
        // frame.
        finding.nFirstFrame = finding.nLastFrame = result.nFrames;
        finding.strDetail = std::to_string(m_nNoTime) + " packets carry no time and are not counted";
        arrFindings.push_back(finding);
    }

    // The frames' span: each stretch between breaks (and each run) up to
    // the end of its last frame, at the step before it.
    Wide nSpan = 0;
    // The span runs from nFirst's time to nLast's, plus one more step: the stretch's last step, or
    // the usual one when that is 0. Frames at 0, 40 and 80 give 80 + 40 = 120.
    const auto addStretch = [&](std::size_t nFirst, std::size_t nLast) {
        const std::uint64_t nLastStep = nLast > nFirst ? Apart(arrPts[nLast - 1], arrPts[nLast]) : 0;
        nSpan += Wide(Apart(arrPts[nFirst], arrPts[nLast])) + (nLastStep > 0 ? nLastStep : nUsual);
    };
    for (std::size_t nRun = 0; nRun < m_arrRuns.size(); ++nRun) {
        const std::size_t nBegin = m_arrRuns[nRun];
        const std::size_t nEnd = runEnd(nRun);
        // addStretch needs at least one frame in the run.
        if (nBegin >= nEnd)
            continue;
        // The usual step around a step is the median of steps none shorter
        // than the run's shortest: a step within 1.5 times that is no gap,
        // and its neighbourhood need not be looked at.
        std::uint64_t nShortest = 0;
        for (std::size_t i = nBegin; i + 1 < nEnd; ++i) {
            const std::uint64_t nStep = Apart(arrPts[i], arrPts[i + 1]);
            if (!IsRepeat(nStep, nUsual) && (nShortest == 0 || nStep < nShortest))
                nShortest = nStep;
        }
        std::size_t nStretch = nBegin;
        for (std::size_t i = nBegin; i + 1 < nEnd; ++i) {
            const std::uint64_t nStep = Apart(arrPts[i], arrPts[i + 1]);
            if (IsRepeat(nStep, nUsual)) {
                // Frames of one time (or a tick or so apart), gathered.
                std::size_t nLast = i + 1;
                // Each frame is measured from frame i, not from the one before it, so a chain of
                // one-tick bumps ends once it drifts a tenth of the usual step away.
                while (nLast + 1 < nEnd && IsRepeat(Apart(arrPts[i], arrPts[nLast + 1]), nUsual))
                    ++nLast;
                Finding finding;
                finding.kind = Kind::Repeat;
                finding.nFirstFrame = static_cast<int>(i) + 1;
                finding.nLastFrame = static_cast<int>(nLast) + 1;
                finding.nMediaUs = mediaUs(arrPts[i]);
                const std::uint64_t nWithin = Apart(arrPts[i], arrPts[nLast]);
                finding.strDetail =
                    std::to_string(nLast - i + 1) +
                    (nWithin == 0 ? " frames of one time" : " frames within " + Millis(ToUs(nWithin)));
                arrFindings.push_back(finding);
                // The loop's ++i lands on nLast, so the step out of the last repeat is judged
                // next; repeats do not split the stretch.
                i = nLast - 1;
                continue;
            }
            if (isBreak(nStep)) {
                Finding finding;
                finding.kind = Kind::Break;
                finding.nFirstFrame = static_cast<int>(i) + 1;
                finding.nLastFrame = static_cast<int>(i) + 2;
                finding.nMediaUs = mediaUs(arrPts[i]);
                finding.strDetail = "by " + JumpText(nStep, m_nTimeBaseNum, m_nTimeBaseDen);
                arrFindings.push_back(finding);
                // The stretch ends at frame i and the next begins at i + 1, so the jump adds
                // nothing to the length.
                addStretch(nStretch, i);
                nStretch = i + 1;
                continue;
            }
            if (static_cast<double>(nStep) <= kGapFactor * static_cast<double>(nShortest))
                continue;
            const std::uint64_t nUsualHere = UsualStep(arrPts, i, nBegin, nEnd, nUsual, m_nBreakTicks);
            // nUsualHere is 0 when every step in the window is a repeat or a break, and then no
            // gap is reported.
            if (nUsualHere > 0 && static_cast<double>(nStep) > kGapFactor * static_cast<double>(nUsualHere)) {
                Finding finding;
                finding.kind = Kind::Gap;
                finding.nFirstFrame = static_cast<int>(i) + 1;
                finding.nLastFrame = static_cast<int>(i) + 2;
                finding.nMediaUs = mediaUs(arrPts[i]);
                finding.nLengthUs = ToUs(nStep);
                // What is missing: the step less the one step the frames
                // around it keep, as frames at the rate there.
                const std::uint64_t nMissing = nStep - nUsualHere;
                const long long nFrames =
                    std::llround(static_cast<double>(nMissing) / static_cast<double>(nUsualHere));
                char rate[48];
                std::snprintf(rate, sizeof rate, "%.3f",
                              1e6 / static_cast<double>(std::max<std::int64_t>(1, ToUs(nUsualHere))));
                finding.strDetail =
                    "missing " + LengthText(ToUs(nMissing)) + ", about " + std::to_string(nFrames) +
                    (nFrames == 1 ? " frame" : " frames") + " at " + rate + " frames a second (a step of " +
                    LengthText(finding.nLengthUs) + ", " +
                    std::to_string(
                        std::llround(static_cast<double>(nStep) / static_cast<double>(nUsualHere))) +
                    " steps of " + Millis(ToUs(nUsualHere)) + ")";
                arrFindings.push_back(finding);
            }
        }
        // The run's last stretch ends at its last frame.
        addStretch(nStretch, nEnd - 1);
    }
    // The stable sort keeps findings in the order they were added when they share a first frame:
    // pending ones first, then the no-time one, then those found walking the runs.
    std::stable_sort(arrFindings.begin(), arrFindings.end(),
                     [](const Finding& a, const Finding& b) { return a.nFirstFrame < b.nFirstFrame; });
    result.arrFindings = std::move(arrFindings);
    result.nLengthUs = TicksToUs(nSpan, m_nTimeBaseNum, m_nTimeBaseDen);
    return result;
}

CTimelineCheck::Result CTimelineCheck::Finish()
{
    // Records a stretch of outside packets that ended the stream.
    FlushOutside();
    Result result = m_arrIndexPts.empty() ? Judge(m_arrPacketPts) : Judge(m_arrIndexPts);
    // Swapping with empty containers frees their memory, which clear would keep.
    std::vector<std::int64_t>().swap(m_arrIndexPts);
    std::deque<std::int64_t>().swap(m_arrPacketPts);
    return result;
}

CTimelineCheck::Result CTimelineCheck::OfIndex(const CFrameIndex& index)
{
    // The index's times form a single run, so Judge finds no reversals in them. The index's
    // recorded reversals are added after Finish, which sets the break threshold that BackFinding
    // uses.
    CTimelineCheck check(index.TimeBaseNum(), index.TimeBaseDen());
    check.m_arrIndexPts.reserve(static_cast<std::size_t>(index.Count()));
    for (int i = 0; i < index.Count(); ++i)
        check.m_arrIndexPts.push_back(index.Pts(i));
    Result result = check.Finish();
    if (index.IsEmpty() || index.Reversals().empty())
        return result;
    for (const CFrameIndex::Reversal& reversal : index.Reversals()) {
        const int nFrame = index.FrameOfPts(reversal.nPts);
        // A reversal whose time the index cannot place is dropped.
        if (nFrame < 0)
            continue;
        Finding finding;
        finding.nFirstFrame = finding.nLastFrame = nFrame + 1;
        finding.nMediaUs =
            TicksToUs(Wide(reversal.nPts) - index.Pts(0), check.m_nTimeBaseNum, check.m_nTimeBaseDen);
        result.arrFindings.push_back(check.BackFinding(
            finding, static_cast<std::uint64_t>(std::max<std::int64_t>(0, reversal.nBackBy))));
    }
    // Sorted again so the added reversals fall in frame order among the rest.
    std::stable_sort(result.arrFindings.begin(), result.arrFindings.end(),
                     [](const Finding& a, const Finding& b) { return a.nFirstFrame < b.nFirstFrame; });
    return result;
}

std::optional<CTimelineCheck::Result>
CTimelineCheck::OfFile(const std::string& strPath, const std::atomic<bool>& stop, std::string& strError)
{
    CVideoPackets::Stream stream;
    {
        std::string strWhyNot;
        // Starts as ReadPackets, and only Refused or TooLarge stops the check here.
        CMovieSampleTables::Verdict verdict = CMovieSampleTables::Verdict::ReadPackets;
        std::optional<CFrameIndex> index = CMovieSampleTables::Read(strPath, strWhyNot, &verdict, &stop);
        // A header that lies, or claims more frames than an index holds, is
        // not handed to the demuxer either.
        if (verdict == CMovieSampleTables::Verdict::Refused ||
            verdict == CMovieSampleTables::Verdict::TooLarge) {
            strError = strWhyNot;
            return std::nullopt;
        }
        if (index) {
            // The index's times, taken over rather than copied.
            CTimelineCheck check(index->TimeBaseNum(), index->TimeBaseDen());
            check.m_arrIndexPts = std::move(*index).TakePts();
            // The rest of the index is dropped before judging, so it and the work in Finish do not
            // hold memory together.
            index.reset();
            Result result = check.Finish();
            result.strSource = "movie header";
            return result;
        }
    }
    // Built at the first packet, using the time base that stream holds by then.
    std::optional<CTimelineCheck> check;
    const bool bRead = CVideoPackets::Read(
        strPath, stop, stream,
        [&](const CVideoPackets::Packet& packet) {
            if (!check)
                check.emplace(stream.nTimeBaseNum, stream.nTimeBaseDen);
            check->Add(packet);
        },
        strError, [&] { check.reset(); });
    if (!bRead)
        return std::nullopt;
    // Packets that were all timeless or outside the edit count as no video frames.
    if (!check || check->m_arrPacketPts.empty()) {
        strError = "no video frames";
        return std::nullopt;
    }
    return check->Finish();
}
