// What the "Go To Frame" dialog takes: frame numbers, media times, clock
// times through the reader the clock half gives, and what it refuses.

#include "frames/CFrameIndex.h"
#include "player/CGoToFrameDlg.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// 100 frames, 40 ms apart (time base 1/1000): 4 s.
CFrameIndex HundredFrames()
{
    std::vector<std::int64_t> arrPts(100);
    for (int i = 0; i < 100; ++i)
        arrPts[i] = 40 * i;
    return CFrameIndex(std::move(arrPts), {0, 50}, 1, 1000);
}

TEST(GoToFrameDialog, ReadsNumbersTimesAndClockTimes)
{
    const CFrameIndex index = HundredFrames();
    // The clock reader knows one clock time: 15:45:02.484 is 1.300 s in.
    const CGoToFrameDlg::ClockTimeReader clock = [](const QString& strText) -> std::optional<std::int64_t> {
        if (strText == QStringLiteral("2015-06-11 15:45:02.484"))
            return 1300;
        return std::nullopt;
    };
    struct Case {
        const char* strEntry;
        int nFrame; // -1: refused
    };
    for (const Case& c :
         {Case{"1", 0}, Case{"100", 99}, Case{" 42 ", 41}, Case{"0", -1}, Case{"101", -1},
          Case{"00:00:01.000", 25}, Case{"00:00:01.039", 25}, Case{"00:00:01.04", 26}, Case{"00:00:01.5", 37},
          Case{"00:00:03", 75}, Case{"00:00:03.999", 99}, Case{"00:00:04.000", -1}, Case{"00:61:00", -1},
          Case{"1:2", -1}, Case{"2015-06-11 15:45:02.484", 32}, Case{"2015-06-11 15:45:09.000", -1},
          Case{"", -1}, Case{"<b>7</b>", -1}}) {
        SCOPED_TRACE(c.strEntry);
        const CGoToFrameDlg::Target target =
            CGoToFrameDlg::ReadEntry(QString::fromUtf8(c.strEntry), index, clock);
        EXPECT_EQ(target.nFrame, c.nFrame);
        EXPECT_EQ(target.strError.isEmpty(), c.nFrame >= 0) << target.strError.toStdString();
    }
    // Without a clock reader, clock times are not taken and not offered.
    const auto target = CGoToFrameDlg::ReadEntry(QStringLiteral("2015-06-11 15:45:02.484"), index, {});
    EXPECT_EQ(target.nFrame, -1);
    EXPECT_EQ(target.strError, QStringLiteral("Enter a frame number or a media time (hh:mm:ss.mmm)."));
}

// A time of day is read as the clock time where the video has no such media
// time, and asks which is meant where it has both.
TEST(GoToFrameDialog, ATimeOfDayIsAClockTimeOrAsksWhichIsMeant)
{
    const CFrameIndex index = HundredFrames();
    // The recording's clock runs from 15:45:01.000; 00:00:02 of that day is
    // before it (nothing), 00:00:03 lies 23 hours later.
    const CGoToFrameDlg::ClockTimeReader clock = [](const QString& strText) -> std::optional<std::int64_t> {
        if (strText == QStringLiteral("15:45:02.484"))
            return 1484;
        if (strText == QStringLiteral("00:00:03"))
            return 30'539'000;
        return std::nullopt;
    };
    struct Case {
        const char* strEntry;
        int nFrame;      // the media time's frame, or the clock time's when only that one
        int nClockFrame; // the clock time's frame when the entry is both
    };
    for (const Case& c : {Case{"15:45:02.484", 37, -1}, Case{"00:00:03", 75, -1}, Case{"00:00:02", 50, -1},
                          Case{"15:45:09", -1, -1}}) {
        SCOPED_TRACE(c.strEntry);
        const CGoToFrameDlg::Target target = CGoToFrameDlg::ReadEntry(QString::fromUtf8(c.strEntry), index, clock);
        EXPECT_EQ(target.nFrame, c.nFrame);
        EXPECT_EQ(target.nClockFrame, c.nClockFrame);
    }

    // One entry that is both: the reviewer is asked, and the answer decides.
    const CGoToFrameDlg::ClockTimeReader both = [](const QString& strText) -> std::optional<std::int64_t> {
        return strText == QStringLiteral("00:00:01") ? std::optional<std::int64_t>(3000) : std::nullopt;
    };
    const CGoToFrameDlg::Target target = CGoToFrameDlg::ReadEntry(QStringLiteral("00:00:01"), index, both);
    EXPECT_EQ(target.nFrame, 25);
    EXPECT_EQ(target.nClockFrame, 75);

    class Answering : public CGoToFrameDlg {
      public:
        using CGoToFrameDlg::CGoToFrameDlg;
        std::optional<bool> m_bAnswer;
        int m_nAsked = 0;

      protected:
        std::optional<bool> AskWhichIsMeant(const QString&) override
        {
            ++m_nAsked;
            return m_bAnswer;
        }
    };
    for (const auto& [bAnswer, nChosen] : {std::pair{std::optional<bool>(true), 75},
                                           std::pair{std::optional<bool>(false), 25},
                                           std::pair{std::optional<bool>(), -1}}) {
        Answering dialog(index, both, 0);
        dialog.m_bAnswer = bAnswer;
        dialog.Entry()->setText(QStringLiteral("00:00:01"));
        dialog.accept();
        EXPECT_EQ(dialog.m_nAsked, 1);
        EXPECT_EQ(dialog.ChosenFrame(), bAnswer ? nChosen : -1);
        EXPECT_EQ(dialog.result(), bAnswer ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(GoToFrameDialog, KeepsAWrongEntryAndSaysWhy)
{
    const CFrameIndex index = HundredFrames();
    CGoToFrameDlg dialog(index, {}, 9);
    EXPECT_EQ(dialog.Entry()->text(), QStringLiteral("10"));
    dialog.Entry()->setText(QStringLiteral("250"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.ChosenFrame(), -1);
    bool bReasonShown = false;
    for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
        bReasonShown = bReasonShown ||
                       pLabel->text() == QStringLiteral("There is no frame 250: the frames are 1 to 100.");
    EXPECT_TRUE(bReasonShown);
    dialog.Entry()->setText(QStringLiteral("00:00:02.000"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenFrame(), 50);
}

} // namespace
