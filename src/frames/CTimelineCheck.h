#pragma once

#include "frames/CVideoPackets.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class CFrameIndex;

// Whether a video's frames account for its whole timeline, from their times
// alone: steps between frames longer than the recording's usual step (the
// median of the steps around them, so a recording whose rate varies is not
// flagged where nothing is missing), frames that share a time, times that go
// back, packets outside the container's edit, and a picture size or frame
// rate that the stream's headers change partway. Frames closer than a tenth
// of the usual step share their time (a muxer's one-tick bump of a repeated
// time). A jump longer than the recording could hold (more than a frame
// index's frames at the usual step) is a break in the times: never counted
// as a length, a gap or a number of steps.
//
// Frames are numbered from 1 in the order they are shown, as the window
// numbers them; media times count from the first frame. A stream whose
// times go back is shown run by run: each run (up to a time that goes back)
// in the order of its times, the runs in the order the file holds them.
//
// Holds the frames' presentation times (8 bytes a frame) until Finish:
// those of packets gathered in blocks, so they grow without being copied.
class CTimelineCheck {
  public:
    enum class Kind { Gap, Repeat, Reversal, OutsideEdit, RateChange, SizeChange, NoTime, Break };

    struct Finding {
        Kind kind = Kind::Gap;
        int nFirstFrame = 0;       // the frame before the gap, the first of the repeats, ...
        int nLastFrame = 0;        // the frame after it, the last of them, ...
        std::int64_t nMediaUs = 0; // media time of the first frame
        // Gap: the time between the two frames; reversal: how far the time
        // goes back; outside the edit: the span of those packets; else 0
        // (a break's jump is no length).
        std::int64_t nLengthUs = 0;
        // "51 steps of 40.000 ms: missing 2.000 s, about 50 frames at 25.000
        // frames a second", "640x480 to 320x240", "by 53,375 days", ...
        std::string strDetail;

        // "gap: frames 100 to 101 at 00:00:03.960, 2.040 s (51 steps of ...)";
        // a break: "times jump by 53,375 days between frames 25 and 26".
        std::string Text() const;
        static const char* KindName(Kind kind);
    };

    struct Result {
        int nFrames = 0;
        // The frames' span, each stretch between breaks and reversals
        // counted on its own, up to the end of its last frame.
        std::int64_t nLengthUs = 0;
        // Frames a second at the usual step (0 with fewer than two frames).
        double fUsualRate = 0.0;
        std::vector<Finding> arrFindings;
        // Where the times came from: "movie header" or "packets".
        std::string strSource;
    };

    // The times of the stream's time base, nTimeBaseNum / nTimeBaseDen s.
    CTimelineCheck(int nTimeBaseNum, int nTimeBaseDen);

    // The stream's packets in the order the file holds them.
    void Add(const CVideoPackets::Packet& packet);
    // The findings; the check is spent after it.
    Result Finish();

    // The check of an index already in display order (the movie header's
    // tables, or packets sorted by their times): its gaps and repeated
    // times, and where the file's times went back (frames numbered as the
    // index numbers them).
    static Result OfIndex(const CFrameIndex& index);

    // Reads the video at strPath: from its movie header's tables when they
    // make the frames plain, else from its packets. None with the reason
    // when it cannot be read.
    static std::optional<Result> OfFile(const std::string& strPath, const std::atomic<bool>& stop,
                                        std::string& strError);

    // "250 frames, no gaps", "200 frames, 1 finding".
    static std::string Summary(const Result& result);
    // A video's lines in a printed report: "Frames: 250   Length: 10.000 s
    // Usual rate: 25.000 frames a second", then "Timeline: no gaps" or the
    // count of findings and each; or why it could not be checked.
    static std::vector<std::string> ReportLines(const std::optional<Result>& result,
                                                const std::string& strError);

    // "00:01:02.345" (a minus sign before a time before the first frame).
    static std::string MediaTimeText(std::int64_t nUs);
    // "2.040 s".
    static std::string LengthText(std::int64_t nUs);
    // A long time, in ticks of a time base, in words: "53,375 days",
    // "26.5 hours", "3.000 s".
    static std::string JumpText(std::uint64_t nTicks, int nTimeBaseNum, int nTimeBaseDen);

  private:
    // A finding met while adding, placed among the frames by its time once
    // the runs are sorted.
    struct Pending {
        Finding finding;
        std::size_t nRun = 0;
        std::int64_t nPts = 0;
        // A reversal: how far the time went back, in ticks.
        std::uint64_t nBackBy = 0;
    };

    // Notes the packets outside the edit met since the last frame.
    void FlushOutside();
    // Ticks of the time base in microseconds, held within 64 bits.
    std::int64_t ToUs(std::int64_t nTicks) const;
    std::int64_t ToUs(std::uint64_t nTicks) const;
    // The finding of a reversal, or of a break where it goes back further
    // than the recording could hold.
    Finding BackFinding(Finding finding, std::uint64_t nBackBy) const;
    // The findings over the times, whichever holds them.
    template <typename Times> Result Judge(Times& arrPts);

    int m_nTimeBaseNum;
    int m_nTimeBaseDen;
    // The times: of an index, taken over whole; or of packets, as they come.
    std::vector<std::int64_t> m_arrIndexPts;
    std::deque<std::int64_t> m_arrPacketPts;
    // Where each run of packets' times begins (the first is 0).
    std::vector<std::size_t> m_arrRuns{0};
    std::vector<Pending> m_arrPending;
    std::int64_t m_nLastDts = CVideoPackets::kNoTime;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nRateNum = 0;
    int m_nRateDen = 0;
    // Packets outside the edit, gathered while they follow each other.
    int m_nOutside = 0;
    std::int64_t m_nOutsideFirst = 0;
    std::int64_t m_nOutsideLast = 0;
    int m_nNoTime = 0;
    // A step or reversal longer than this many ticks is a break (0: none
    // is, the usual step being unknown). Set by Judge.
    std::uint64_t m_nBreakTicks = 0;
};
